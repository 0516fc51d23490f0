import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  NETWORK,
  createParticle,
  easeToward,
  moveParticle,
  networkLines,
  parallaxTarget,
  parallaxTransform,
  requestedFrames,
  spotlightVisibility,
  startParallax,
  startPlexus,
} from '../../frontend/assets/js/ui/backdrop.js';

test('parallax target moves against the pointer', async (t) => {
  const cases = [
    ['window centre', 640, 400, { x: 0, y: 0 }],
    ['top left corner', 0, 0, { x: 12.5, y: 12.5 }],
    ['bottom right corner', 1280, 800, { x: -12.5, y: -12.5 }],
    ['three quarters across, top', 960, 0, { x: -6.25, y: 12.5 }],
  ];
  for (const [name, x, y, expected] of cases) {
    await t.test(name, () => assert.deepEqual(parallaxTarget(x, y, 1280, 800), expected));
  }
});

test('easing and transform text', () => {
  assert.equal(easeToward(0, 10), 0.8);
  assert.equal(easeToward(10, 10), 10);
  assert.equal(parallaxTransform(0.8, -1.234), 'translate(0.80px, -1.23px) scale(1.06)');
});

test('a new particle', () => {
  const values = [0, 0.999999, 0, 0.999999, 0.5];
  let i = 0;
  const p = createParticle(1280, 800, () => values[i++]);
  assert.equal(p.x, 0);
  assert.ok(Math.abs(p.y - 800) < 0.01);
  assert.equal(p.vx, -0.25);
  assert.ok(Math.abs(p.vy - 0.25) < 1e-5);
  assert.equal(p.radius, 0.5 * 1.8 + 1.2);
  assert.equal(p.visibility, 0);
});

test('spotlight visibility', async (t) => {
  const cases = [
    ['on the pointer', 0, 1, 1],
    ['half way, half faded in', 110, 0.5, 0.25],
    ['at the radius', 220, 1, 0],
    ['beyond the radius', 300, 1, 0],
  ];
  for (const [name, d, intensity, expected] of cases) {
    await t.test(name, () => assert.equal(spotlightVisibility(d, intensity), expected));
  }
});

test('moving a particle', async (t) => {
  await t.test('bounces at the edge without clamping', () => {
    const p = { x: 0.1, y: 50, vx: -0.2, vy: 0.1, radius: 2, visibility: 0 };
    moveParticle(p, 100, 100, { x: null, y: null }, 1);
    assert.ok(Math.abs(p.x - -0.1) < 1e-9);
    assert.equal(p.vx, 0.2);
    assert.equal(p.vy, 0.1);
  });
  await t.test('lights up near the pointer, dark without one or at low intensity', () => {
    const p = { x: 100, y: 100, vx: 0, vy: 0, radius: 2, visibility: 0 };
    moveParticle(p, 500, 500, { x: 100, y: 210 }, 1);
    assert.equal(p.visibility, 0.5);
    moveParticle(p, 500, 500, { x: null, y: null }, 1);
    assert.equal(p.visibility, 0);
    moveParticle(p, 500, 500, { x: 100, y: 100 }, 0.01);
    assert.equal(p.visibility, 0);
  });
});

test('lines among visible particles and to the pointer', () => {
  const a = { x: 0, y: 0, visibility: 0.8 };
  const b = { x: 65, y: 0, visibility: 0.4 };
  const far = { x: 300, y: 0, visibility: 0.9 };
  const dark = { x: 10, y: 0, visibility: 0 };
  const pointer = { x: 0, y: 70 };
  const lines = networkLines([a, dark, b, far], pointer, 1);
  assert.deepEqual(lines, [
    { x1: 0, y1: 0, x2: 65, y2: 0, width: 0.9, alpha: '0.200' },
    { x1: 0, y1: 0, x2: 0, y2: 70, width: 1, alpha: '0.350' },
    { x1: 65, y1: 0, x2: 0, y2: 70, width: 1, alpha: (((1 - Math.hypot(65, 70) / 140) * 0.7).toFixed(3)) },
  ]);
  assert.deepEqual(networkLines([a, b], pointer, 0.01), []);
});

// A stand-in window and document: frames run only when the test says so.
function fakePage({ loginHidden = false } = {}) {
  const listeners = {};
  const frames = [];
  const classes = new Set(loginHidden ? ['d-none'] : ['d-flex']);
  const ctx = { calls: 0 };
  for (const m of ['clearRect', 'beginPath', 'arc', 'fill', 'moveTo', 'lineTo', 'stroke']) {
    ctx[m] = () => { ctx.calls += 1; };
  }
  const elements = {
    'view-login': { classList: { contains: (c) => classes.has(c) } },
    'login-parallax-bg': { style: {} },
    'login-plexus-canvas': { width: 0, height: 0, getContext: () => ctx },
  };
  const on = (target) => (name, fn) => { (listeners[`${target}:${name}`] ||= []).push(fn); };
  const observers = [];
  const changed = () => observers.forEach((fn) => fn([]));
  const win = {
    MutationObserver: class {
      constructor(fn) { this.fn = fn; }
      observe() { observers.push(this.fn); }
    },
    innerWidth: 1280,
    innerHeight: 800,
    addEventListener: on('window'),
    requestAnimationFrame: (fn) => frames.push(fn),
  };
  const doc = {
    getElementById: (id) => elements[id] || null,
    documentElement: { addEventListener: on('document') },
  };
  return {
    win,
    doc,
    ctx,
    elements,
    pending: () => frames.length,
    hideLogin: () => { classes.delete('d-flex'); classes.add('d-none'); changed(); },
    showLogin: () => { classes.delete('d-none'); classes.add('d-flex'); changed(); },
    emit: (key, event = {}) => (listeners[key] || []).forEach((fn) => fn(event)),
    runFrames(limit = 1000) {
      let ran = 0;
      while (frames.length && ran < limit) {
        frames.shift()();
        ran += 1;
      }
      return ran;
    },
  };
}

test('network loop', async (t) => {
  await t.test('at rest: one set-up frame, nothing drawn, no further frames', () => {
    const page = fakePage();
    const before = requestedFrames();
    startPlexus(page.win, page.doc);
    assert.equal(requestedFrames() - before, 1);
    assert.equal(page.runFrames(), 1);
    assert.equal(page.pending(), 0);
    assert.equal(page.ctx.calls, 1); // only the clear
    assert.equal(page.elements['login-plexus-canvas'].width, 1280);
    assert.equal(page.elements['login-plexus-canvas'].height, 800);
  });

  await t.test('a pointer move keeps at most one frame pending; leaving fades the loop out', () => {
    const page = fakePage();
    startPlexus(page.win, page.doc);
    page.runFrames();
    page.emit('window:mousemove', { clientX: 640, clientY: 400 });
    page.emit('window:mousemove', { clientX: 650, clientY: 410 });
    assert.equal(page.pending(), 1);
    page.runFrames(30);
    assert.equal(page.pending(), 1, 'keeps running while the pointer is in the window');
    page.emit('document:mouseleave');
    const ran = page.runFrames();
    assert.ok(ran > 10 && ran < 100, `fades out over frames (${ran})`);
    assert.equal(page.pending(), 0);
  });

  await t.test('a resize replaces the particles and requests nothing', () => {
    const page = fakePage();
    startPlexus(page.win, page.doc);
    page.runFrames();
    const before = requestedFrames();
    page.win.innerWidth = 1024;
    page.win.innerHeight = 650;
    page.emit('window:resize');
    assert.equal(requestedFrames(), before);
    assert.equal(page.elements['login-plexus-canvas'].width, 1024);
  });

  await t.test('with the application view shown, moves request no frames', () => {
    const page = fakePage();
    startPlexus(page.win, page.doc);
    startParallax(page.win, page.doc);
    page.runFrames();
    page.hideLogin();
    const before = requestedFrames();
    page.emit('window:mousemove', { clientX: 10, clientY: 10 });
    assert.equal(requestedFrames(), before);
    assert.equal(page.elements['login-parallax-bg'].style.transform, undefined);
  });

  await t.test('the canvas is emptied while the login view is hidden and sized again when shown', () => {
    const page = fakePage();
    const canvas = page.elements['login-plexus-canvas'];
    startPlexus(page.win, page.doc);
    page.runFrames();
    page.hideLogin();
    assert.deepEqual([canvas.width, canvas.height], [0, 0]);
    page.win.innerWidth = 1024;
    page.emit('window:resize');
    assert.equal(canvas.width, 0, 'a resize while hidden keeps it empty');
    const before = requestedFrames();
    page.showLogin();
    assert.deepEqual([canvas.width, canvas.height], [1024, 800]);
    assert.equal(requestedFrames() - before, 1);
    assert.equal(page.runFrames(), 1);
    assert.equal(page.pending(), 0);
  });

  await t.test('a running loop stops when the login view is hidden', () => {
    const page = fakePage();
    startPlexus(page.win, page.doc);
    page.emit('window:mousemove', { clientX: 10, clientY: 10 });
    page.runFrames(5);
    page.hideLogin();
    assert.equal(page.runFrames(), 1);
    assert.equal(page.pending(), 0);
  });
});

test('parallax loop eases to the target and stops', () => {
  const page = fakePage();
  startParallax(page.win, page.doc);
  assert.equal(page.pending(), 0, 'nothing at rest');
  page.emit('window:mousemove', { clientX: 0, clientY: 800 });
  page.emit('window:mousemove', { clientX: 0, clientY: 800 });
  assert.equal(page.pending(), 1);
  page.runFrames(1);
  assert.equal(page.elements['login-parallax-bg'].style.transform, 'translate(1.00px, -1.00px) scale(1.06)');
  const ran = page.runFrames();
  assert.ok(ran > 50 && ran < 200, `settles within a few seconds of frames (${ran})`);
  assert.equal(page.pending(), 0);
  const transform = page.elements['login-parallax-bg'].style.transform;
  const [, x, y] = transform.match(/translate\((\S+)px, (\S+)px\)/);
  assert.ok(Math.abs(Number(x) - 12.5) < 0.06 && Math.abs(Number(y) + 12.5) < 0.06, transform);
});

test('network settings', () => {
  assert.equal(NETWORK.particles, 400);
  assert.equal(NETWORK.color, '96, 165, 250');
});
