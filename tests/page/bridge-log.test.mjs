import { afterEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { callApp, waitForBridge } from '../../frontend/assets/js/ui/bridge.js';
import { pageLog, rejectionLine, scriptErrorLine } from '../../frontend/assets/js/ui/log.js';

afterEach(() => {
  delete globalThis.backend;
});

test('waiting for the bridge', async (t) => {
  const cases = [
    ['present at once: no wait', 0, 0, true],
    ['appears at the third test', 3, 3, true],
    ['never appears: gives up after the 51st test', Infinity, 51, false],
  ];
  for (const [name, appearsAt, expectedWaits, expectedResult] of cases) {
    await t.test(name, async () => {
      const waits = [];
      const result = await waitForBridge({
        ready: () => waits.length >= appearsAt,
        wait: async (ms) => void waits.push(ms),
      });
      assert.equal(result, expectedResult);
      assert.equal(waits.length, expectedWaits);
      assert.ok(waits.every((ms) => ms === 50));
    });
  }
});

test('callApp passes arguments and rejects without the operation', async () => {
  globalThis.backend = { App: { DoLogin: async (...args) => args } };
  assert.deepEqual(await callApp('DoLogin', 'u', 'p', '20251', 'S1', 'SMP'), ['u', 'p', '20251', 'S1', 'SMP']);
  await assert.rejects(callApp('GetSekolah'), /GetSekolah/);
  delete globalThis.backend;
  await assert.rejects(callApp('GetAppInfo'), /GetAppInfo/);
});

test('page log', async (t) => {
  const quiet = t.mock.method(console, 'log', () => {});
  await t.test('writes the console line and forwards the entry', () => {
    const sent = [];
    globalThis.backend = { App: { LogFrontend: (level, message) => { sent.push([level, message]); return Promise.resolve(); } } };
    pageLog('INFO', 'Login berhasil! Menyiapkan antarmuka aplikasi...');
    assert.deepEqual(sent, [['INFO', 'Login berhasil! Menyiapkan antarmuka aplikasi...']]);
    assert.equal(quiet.mock.calls.at(-1).arguments[0], '[INFO] Login berhasil! Menyiapkan antarmuka aplikasi...');
  });
  await t.test('never fails towards the caller', async () => {
    const failures = [
      () => { throw new Error('at once'); },
      () => Promise.reject(new Error('later')),
    ];
    for (const LogFrontend of failures) {
      globalThis.backend = { App: { LogFrontend } };
      assert.doesNotThrow(() => pageLog('ERROR', 'x'));
    }
    // A rejected forward is handled, so nothing surfaces as unhandled.
    await new Promise((resolve) => setImmediate(resolve));
  });
  await t.test('works without the bridge', () => {
    assert.doesNotThrow(() => pageLog('WARN', 'x'));
  });
});

test('error hook lines', () => {
  assert.equal(
    scriptErrorLine({ message: 'x is not defined', filename: 'app://local/assets/js/main.js', lineno: 12, colno: 5 }),
    'JS Error: x is not defined at app://local/assets/js/main.js:12:5',
  );
  assert.equal(rejectionLine({ reason: 'boom' }), 'Unhandled Promise Rejection: boom');
  assert.equal(rejectionLine({ reason: new TypeError('bad') }), 'Unhandled Promise Rejection: TypeError: bad');
});
