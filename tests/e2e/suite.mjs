// How an end-to-end suite on the test database opens: its own copy of the
// report-card fixture (database `<name>_e2e_<pid>`, dropped afterwards), the
// program on it, logged in as the administrator unless `login` is false, and
// `ready(app)` run once before the first test; `template` names another
// template than the fixture's (its copy in another encoding). Without a test database
// (SORVANTA_TEST_DB_ENV unset) every test of the suite is skipped.
//
//   let app;
//   const { test, sql } = fixtureSuite('guru', { ready: async (started) => { app = started; await app.guru.open(); } });
import { after, before, test as nodeTest } from 'node:test';
import { dropFixtureCopy, makeFixtureCopy, psql, testDbEnv } from './harness.mjs';
import { AppPage } from './page.mjs';

export const NO_DATABASE = 'no test database';

export function fixtureSuite(name, { login = true, extraEnv = {}, template, ready = async () => {} } = {}) {
  const env = testDbEnv();
  const db = `${name}_e2e_${process.pid}`;
  let app = null;

  // Starts the program on the copy (again, after restart: on `dataDir`).
  async function start(dataDir) {
    app = await AppPage.start({ env: { ...env, SORVANTA_RAPOR_DBNAME: db, ...extraEnv }, dataDir });
    if (login) await app.login();
    return app;
  }

  before(async () => {
    if (!env) return;
    makeFixtureCopy(env, db, template);
    await ready(await start());
  });

  after(async () => {
    await app?.stop();
    if (env) dropFixtureCopy(env, db);
  });

  return {
    env,
    db,
    // A test of the suite; skipped without a test database.
    test: (title, fn) => nodeTest(title, { skip: env ? false : NO_DATABASE }, fn),
    // Runs one statement on the suite's copy and answers its output.
    sql: (statement) => psql(env, db, statement),
    // The settings of a second program on the same copy.
    programEnv: (more = {}) => ({ ...env, SORVANTA_RAPOR_DBNAME: db, ...more }),
    // Stops the program, runs `between(dataDir)` and starts it again on the
    // same data folder; answers the new program.
    async restart(between = () => {}) {
      const dataDir = app.dataDir;
      await app.stop();
      app = null;
      await between(dataDir);
      return start(dataDir);
    },
  };
}
