// The operation bridge and the activity log through the real program.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { freePort, sleep, startProgram, tempDir, VERSION } from './harness.mjs';
import { AppPage } from './page.mjs';

let app;

before(async () => {
  // No database here: the report-card settings point at a closed port.
  app = await AppPage.start({ env: { SORVANTA_RAPOR_PORT: String(await freePort()) } });
});

after(async () => {
  await app?.stop();
});

test('GetAppInfo answers exactly the version and the page shows it', async () => {
  assert.deepEqual(await app.backend('GetAppInfo'), { version: VERSION });
  await app.shell.waitVersion(VERSION);
});

test('a call with a wrong argument count or type is rejected and does not run', async () => {
  const cases = [
    ['one argument too few', ['INFO']],
    ['a number for a text', ['INFO', 5]],
    ['an object for a text', [{ level: 'INFO' }, 'tidak boleh tercatat']],
  ];
  for (const [name, args] of cases) {
    const outcome = await app.page.evaluate(async (a) => {
      try {
        await window.backend.App.LogFrontend(...a);
        return { resolved: true };
      } catch (e) {
        return { resolved: false, message: String(e && e.message) };
      }
    }, args);
    assert.equal(outcome.resolved, false, name);
    assert.ok(outcome.message.length > 0, `${name}: rejection carries a text`);
  }
  const wrongInt = await app.page.evaluate(() => window.backend.App.UjiTunda('5').then(() => 'ran', (e) => 'rejected'));
  assert.equal(wrongInt, 'rejected');
  assert.doesNotMatch(app.log(), /tidak boleh tercatat/);
});

test('the test-only echo operation and echo object exist only in test runs', async () => {
  const echoed = await app.page.evaluate(async () => ({
    text: await window.backend.App.UjiGema('gema "x"'),
    object: typeof window.backend.echo?.echo,
  }));
  assert.deepEqual(echoed, { text: 'gema "x"', object: 'function' });

  const shipped = new AppPage(await startProgram({ env: { SORVANTA_TEST_OPS: '', SORVANTA_RAPOR_PORT: String(await freePort()) } }));
  try {
    const offered = await shipped.page.evaluate(() => ({
      keys: Object.keys(window.backend).sort(),
      testOps: ['UjiGema', 'UjiTunda', 'UjiKejadian'].filter((name) => name in window.backend.App),
    }));
    assert.deepEqual(offered, { keys: ['App', 'events'], testOps: [] });
  } finally {
    await shipped.stop();
  }
});

test('a slow call does not hold up a fast one', async () => {
  const order = await app.page.evaluate(async () => {
    const done = [];
    const slow = window.backend.App.UjiTunda(3000).then(() => done.push('slow'));
    const fast = window.backend.App.GetAppInfo().then(() => done.push('fast'));
    await Promise.all([slow, fast]);
    return done;
  });
  assert.deepEqual(order, ['fast', 'slow']);
});

test('events reach listeners while the call is pending and maxDeliveries is honoured', async () => {
  const r = await app.page.evaluate(async () => {
    const limited = [];
    const unlimited = [];
    const beforeReply = [];
    let replied = false;
    window.backend.events.on('uji-progress', (p) => limited.push(p.ke), 2);
    const off = window.backend.events.on('uji-progress', (p) => { unlimited.push(p.ke); if (!replied) beforeReply.push(p.ke); }, -1);
    const removed = [];
    const offLater = window.backend.events.on('uji-progress', (p) => removed.push(p.ke), -1);
    let firstSeen = false;
    window.backend.events.on('uji-progress', () => { if (!firstSeen) { firstSeen = true; offLater(); } }, 1);
    const n = await window.backend.App.UjiKejadian('uji-progress', 5, 150);
    replied = true;
    off();
    return { n, limited, unlimited, beforeReply, removed };
  });
  assert.equal(r.n, 5);
  assert.deepEqual(r.limited, [1, 2]);
  assert.deepEqual(r.unlimited, [1, 2, 3, 4, 5]);
  assert.ok(r.beforeReply.length >= 4, `events arrived while pending: ${r.beforeReply}`);
  assert.ok(r.removed.length <= 1, 'unsubscribe stops deliveries');
});

test('the page never stays away from the built-in page', async (t) => {
  // about:blank and about:srcdoc are moved to without asking the navigation
  // guard; the window then loads its own page again.
  const targets = ['https://example.invalid/', 'about:blank', 'about:srcdoc', 'about:blank#x', 'data:text/html,hai', 'sorvanta://lain/'];
  for (const target of targets) {
    await t.test(target, async () => {
      await app.page.evaluate((to) => { setTimeout(() => { location.href = to; }, 10); }, target);
      await sleep(1000);
      await app.page.waitForFunction(() => location.href === 'sorvanta://app/' && !!window.backend, { timeout: 10000 });
      assert.equal(app.page.url(), 'sorvanta://app/');
      assert.deepEqual(await app.backend('GetAppInfo'), { version: VERSION });
    });
  }
});

test('the page reaches nothing outside its own scheme: no file, no socket, no server', async (t) => {
  // A listener on loopback counts every connection the page might make.
  const connections = [];
  const server = net.createServer((socket) => {
    connections.push(socket.remotePort);
    socket.destroy();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const port = server.address().port;
  t.after(() => server.close());
  const file = (url) => fetch(url).then((r) => r.text());
  const attempts = {
    'fetch of a file': [file, 'file:///etc/passwd'],
    'fetch of the data folder': [file, `file://${app.dataDir}/app.log`],
    'XMLHttpRequest of a file': [
      (url) => new Promise((resolve, reject) => {
        const x = new XMLHttpRequest();
        x.onload = () => resolve(x.responseText);
        x.onerror = () => reject(new Error('refused'));
        x.open('GET', url);
        x.send();
      }),
      'file:///etc/passwd',
    ],
    'fetch of a local server': [file, `http://127.0.0.1:${port}/`],
    'WebSocket to a local server': [
      (url) => new Promise((resolve, reject) => {
        const w = new WebSocket(url);
        w.onopen = () => { w.send('x'); resolve('open'); };
        w.onerror = () => reject(new Error('refused'));
      }),
      `ws://127.0.0.1:${port}/`,
    ],
    'image from a local server': [
      (url) => new Promise((resolve, reject) => {
        const i = new Image();
        i.onload = () => resolve('loaded');
        i.onerror = () => reject(new Error('refused'));
        i.src = url;
      }),
      `http://127.0.0.1:${port}/x.png`,
    ],
    'a script of its own text': [
      (text) => new Promise((resolve, reject) => {
        const s = document.createElement('script');
        s.textContent = text;
        document.head.append(s);
        setTimeout(() => (window.__inline ? resolve('ran') : reject(new Error('refused'))), 200);
      }),
      'window.__inline = 1',
    ],
    // Text run as code later by the page itself (the debugger's own
    // evaluation is allowed what the page is not).
    'code from text': [
      (text) => new Promise((resolve, reject) => {
        setTimeout(text, 0);
        setTimeout(() => (window.__fromText ? resolve('ran') : reject(new Error('refused'))), 200);
      }),
      'window.__fromText = 1',
    ],
  };
  for (const [name, [attempt, argument]] of Object.entries(attempts)) {
    await t.test(name, async () => {
      // Run as the page's own code: an expression the debugger evaluates
      // is held to the page's policy in what it asks for.
      const outcome = await app.page.evaluate(
        `Promise.race([
          Promise.resolve().then(() => (${attempt})(${JSON.stringify(argument)}))
            .then((v) => 'reached: ' + String(v).slice(0, 40), (e) => 'refused: ' + (e && e.message)),
          new Promise((resolve) => setTimeout(() => resolve('refused: no answer'), 3000)),
        ])`,
      );
      assert.match(outcome, /^refused/);
    });
  }
  await sleep(300);
  assert.deepEqual(connections, [], 'no connection reached the listener');
  // The page's own files still load, the spreadsheet library among them.
  assert.equal(await app.page.evaluate(() => import('/assets/js/vendor/jszip.min.js').then(() => typeof JSZip)), 'function');
});

test('a page log entry lands in app.log as a FRONTEND- line', async () => {
  await app.backend('LogFrontend', 'INFO', 'Login berhasil! Menyiapkan antarmuka aplikasi...');
  assert.match(app.log(),
    /^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] \[FRONTEND-INFO\] Login berhasil! Menyiapkan antarmuka aplikasi\.\.\.$/m);
  assert.match(app.prog.stdout(), /\[FRONTEND-INFO\] Login berhasil! Menyiapkan antarmuka aplikasi\.\.\./);
});

test('start-up writes the banner and reports the missing database', async () => {
  const log = app.log();
  assert.match(log, /\[INFO\] === Memulai Sorvanta Wirantu Helper 2025\.2 ===/);
  assert.match(log, /\[WARN\] DB Ping Warning: /);
});

test('with the data folder absent nothing is created', async () => {
  const parent = tempDir();
  const absent = path.join(parent, 'tidak-ada');
  // Without a folder there is no log to wait on: the bridge itself is ready.
  const other = new AppPage(await startProgram({ dataDir: absent, env: { SORVANTA_RAPOR_PORT: String(await freePort()) } }));
  try {
    await other.backend('LogFrontend', 'INFO', 'uji folder');
    assert.match(other.prog.stdout(), /\[FRONTEND-INFO\] uji folder/);
  } finally {
    await other.stop();
  }
  assert.equal(fs.existsSync(absent), false);
  assert.deepEqual(fs.readdirSync(parent), []);
});

test('a settings file others may read is named in the log and on standard error', async () => {
  const folder = tempDir();
  const file = path.join(folder, 'sorvanta.conf');
  fs.writeFileSync(file, 'SORVANTA_RAPOR_PASSWORD=rahasia\n', { mode: 0o644 });
  fs.chmodSync(file, 0o644);
  const other = await AppPage.start({ dataDir: folder, env: { SORVANTA_RAPOR_PORT: String(await freePort()) } });
  try {
    await other.waitForLog(/\[WARN\] Berkas pengaturan ".*sorvanta\.conf" dapat dibaca atau diubah pengguna lain \(mode 0644\); .*chmod 600/);
    assert.match(other.prog.stderr(), /WARNING: Berkas pengaturan .*sorvanta\.conf.*\(mode 0644\)/);
    assert.doesNotMatch(other.log(), /rahasia/);
  } finally {
    await other.stop();
  }
});
