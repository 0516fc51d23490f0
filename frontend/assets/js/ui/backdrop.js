// The login view's moving backdrop: a picture that drifts against the pointer
// (parallax) and a network of dots that lights up around the pointer. Both
// loops ask for animation frames only while something moves and only while
// the login view is visible, so a resting page costs nothing.

export const PARALLAX_STRENGTH = 25;
export const EASING = 0.08;
export const PARALLAX_SETTLED = 0.05;
export const PARALLAX_SCALE = 1.06;

export const NETWORK = Object.freeze({
  particles: 400,
  linkDistance: 130,
  spotlightRadius: 220,
  pointerLinks: true,
  pointerLinkDistance: 140,
  speed: 0.25,
  fadeSpeed: 0.08,
  color: '96, 165, 250',
});
export const INTENSITY_FLOOR = 0.01;

// Every animation frame either loop asks for is counted, so tests can tell
// that a resting page requests none.
let framesRequested = 0;

export function requestedFrames() {
  return framesRequested;
}

function requestFrame(win, callback) {
  framesRequested += 1;
  return win.requestAnimationFrame(callback);
}

// ---- Pure rules -----------------------------------------------------------

// Where the picture heads for a pointer at (x, y) in a w × h window: against
// the pointer, at most half the strength each way, (0, 0) at the centre.
export function parallaxTarget(x, y, w, h, strength = PARALLAX_STRENGTH) {
  return { x: (0.5 - x / w) * strength, y: (0.5 - y / h) * strength };
}

export function easeToward(current, target, factor = EASING) {
  return current + (target - current) * factor;
}

export function parallaxTransform(x, y) {
  return `translate(${x.toFixed(2)}px, ${y.toFixed(2)}px) scale(${PARALLAX_SCALE})`;
}

export function parallaxSettled(current, target) {
  return Math.abs(target.x - current.x) <= PARALLAX_SETTLED && Math.abs(target.y - current.y) <= PARALLAX_SETTLED;
}

export function createParticle(width, height, random = Math.random) {
  return {
    x: random() * width,
    y: random() * height,
    vx: (random() - 0.5) * NETWORK.speed * 2,
    vy: (random() - 0.5) * NETWORK.speed * 2,
    radius: random() * 1.8 + 1.2,
    visibility: 0,
  };
}

export function createParticles(width, height, random = Math.random) {
  return Array.from({ length: NETWORK.particles }, () => createParticle(width, height, random));
}

// How visible a particle at distance d from the pointer is.
export function spotlightVisibility(d, intensity) {
  return d < NETWORK.spotlightRadius ? (1 - d / NETWORK.spotlightRadius) * intensity : 0;
}

// One frame of a particle: drift, bounce off the edges (without clamping),
// then take its visibility from the pointer's spotlight.
export function moveParticle(p, width, height, pointer, intensity) {
  p.x += p.vx;
  p.y += p.vy;
  if (p.x < 0 || p.x > width) p.vx = -p.vx;
  if (p.y < 0 || p.y > height) p.vy = -p.vy;
  if (pointer.x !== null && intensity > INTENSITY_FLOOR) {
    p.visibility = spotlightVisibility(Math.hypot(p.x - pointer.x, p.y - pointer.y), intensity);
  } else {
    p.visibility = 0;
  }
}

export function linkAlpha(d, visibilityA, visibilityB) {
  return ((1 - d / NETWORK.linkDistance) * Math.min(visibilityA, visibilityB)).toFixed(3);
}

export function pointerLinkAlpha(d, intensity) {
  return ((1 - d / NETWORK.pointerLinkDistance) * intensity * 0.7).toFixed(3);
}

// The lines of one frame, in drawing order, as plain records.
export function networkLines(particles, pointer, intensity) {
  const lines = [];
  if (intensity <= INTENSITY_FLOOR) return lines;
  const visible = particles.filter((p) => p.visibility > 0);
  for (let i = 0; i < visible.length; i++) {
    const a = visible[i];
    for (let j = i + 1; j < visible.length; j++) {
      const b = visible[j];
      const d = Math.hypot(a.x - b.x, a.y - b.y);
      if (d < NETWORK.linkDistance) {
        lines.push({ x1: a.x, y1: a.y, x2: b.x, y2: b.y, width: 0.9, alpha: linkAlpha(d, a.visibility, b.visibility) });
      }
    }
    if (NETWORK.pointerLinks && pointer.x !== null) {
      const d = Math.hypot(a.x - pointer.x, a.y - pointer.y);
      if (d < NETWORK.pointerLinkDistance) {
        lines.push({ x1: a.x, y1: a.y, x2: pointer.x, y2: pointer.y, width: 1, alpha: pointerLinkAlpha(d, intensity) });
      }
    }
  }
  return lines;
}

// ---- Page wiring ----------------------------------------------------------

const hidden = (view) => view.classList.contains('d-none');

export function startParallax(win = window, doc = document) {
  const layer = doc.getElementById('login-parallax-bg');
  const view = doc.getElementById('view-login');
  if (!layer || !view) return;

  const target = { x: 0, y: 0 };
  const current = { x: 0, y: 0 };
  let animating = false;

  const frame = () => {
    if (hidden(view)) {
      animating = false;
      return;
    }
    current.x = easeToward(current.x, target.x);
    current.y = easeToward(current.y, target.y);
    layer.style.transform = parallaxTransform(current.x, current.y);
    if (parallaxSettled(current, target)) animating = false;
    else requestFrame(win, frame);
  };

  win.addEventListener('mousemove', (event) => {
    if (hidden(view)) return;
    Object.assign(target, parallaxTarget(event.clientX, event.clientY, win.innerWidth, win.innerHeight));
    if (!animating) {
      animating = true;
      requestFrame(win, frame);
    }
  });
}

export function startPlexus(win = window, doc = document) {
  const canvas = doc.getElementById('login-plexus-canvas');
  const view = doc.getElementById('view-login');
  if (!canvas || !view) return;
  const ctx = canvas.getContext('2d');
  if (!ctx) return;

  const pointer = { x: null, y: null, active: false };
  let intensity = 0;
  let particles = [];
  let pending = null;

  const resize = () => {
    canvas.width = win.innerWidth;
    canvas.height = win.innerHeight;
    particles = createParticles(canvas.width, canvas.height);
  };

  const draw = () => {
    for (const p of particles) {
      if (p.visibility === 0) continue;
      ctx.beginPath();
      ctx.arc(p.x, p.y, p.radius, 0, Math.PI * 2);
      ctx.fillStyle = `rgba(${NETWORK.color}, ${p.visibility})`;
      ctx.fill();
    }
    for (const line of networkLines(particles, pointer, intensity)) {
      ctx.beginPath();
      ctx.moveTo(line.x1, line.y1);
      ctx.lineTo(line.x2, line.y2);
      ctx.lineWidth = line.width;
      ctx.strokeStyle = `rgba(${NETWORK.color}, ${line.alpha})`;
      ctx.stroke();
    }
  };

  const frame = () => {
    pending = null;
    if (hidden(view)) return;
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    intensity = easeToward(intensity, pointer.active ? 1 : 0, NETWORK.fadeSpeed);
    for (const p of particles) moveParticle(p, canvas.width, canvas.height, pointer, intensity);
    draw();
    if (intensity < INTENSITY_FLOOR && !pointer.active) return;
    pending = requestFrame(win, frame);
  };

  const leave = () => {
    pointer.active = false;
    pointer.x = null;
    pointer.y = null;
  };

  // The canvas's pixels, a window's worth, are given back while the login
  // view is hidden and made again when it is shown.
  const release = () => {
    canvas.width = 0;
    canvas.height = 0;
    particles = [];
  };
  const follow = () => {
    if (hidden(view)) {
      if (canvas.width) release();
    } else if (!canvas.width) {
      resize();
      if (pending === null) pending = requestFrame(win, frame);
    }
  };

  resize();
  pending = requestFrame(win, frame);

  win.addEventListener('resize', () => {
    if (!hidden(view)) resize();
  });
  new win.MutationObserver(follow).observe(view, { attributes: true, attributeFilter: ['class'] });
  win.addEventListener('mousemove', (event) => {
    if (hidden(view)) return;
    pointer.x = event.clientX;
    pointer.y = event.clientY;
    pointer.active = true;
    if (pending === null) pending = requestFrame(win, frame);
  });
  // The pointer leaving the window: mouseleave on the document element, or a
  // mouseout with nowhere to go, whichever the engine delivers.
  doc.documentElement.addEventListener('mouseleave', leave);
  win.addEventListener('mouseout', (event) => {
    if (!event.relatedTarget) leave();
  });
}

export function startBackdrop(win = window, doc = document) {
  startParallax(win, doc);
  startPlexus(win, doc);
}
