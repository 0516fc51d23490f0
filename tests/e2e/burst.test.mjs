// Two hundred calls from the page at once against a server with room for a
// hundred clients: every call answers the full list, the program never
// holds more connections than its limit, and afterwards it keeps only the
// few idle ones, so other clients can still connect.
import assert from 'node:assert/strict';
import { psql } from './harness.mjs';
import { fixtureSuite } from './suite.mjs';

const LIMIT = 4;
let app;
const { test, env, db } = fixtureSuite('burst', {
  extraEnv: { SORVANTA_RAPOR_POOL_MAX: String(LIMIT) },
  async ready(started) {
    app = started;
  },
});

const connections = () =>
  Number(psql(env, 'postgres', `SELECT COUNT(*) FROM pg_stat_activity WHERE datname = '${db}' AND backend_type = 'client backend'`));

test('a burst of 200 list calls is answered in full within the connection limit', async (t) => {
  let most = 0;
  let watching = true;
  const watch = (async () => {
    while (watching) {
      most = Math.max(most, connections());
      await new Promise((r) => setTimeout(r, 20));
    }
  })();
  const sizes = await app.page.evaluate(async () => {
    const calls = Array.from({ length: 200 }, () => window.backend.App.GetMuridList('20251'));
    return (await Promise.all(calls)).map((list) => list.length);
  });
  watching = false;
  await watch;
  assert.deepEqual([...new Set(sizes)], [27], 'every call answered the whole list');
  assert.ok(most <= LIMIT, `at most ${LIMIT} connections, saw ${most}`);

  // After the idle time the program keeps at most two connections.
  const deadline = Date.now() + 15000;
  while (connections() > 2 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 250));
  assert.ok(connections() <= 2, `${connections()} connections left open`);
});
