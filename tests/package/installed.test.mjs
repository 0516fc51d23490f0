// The installed program inside the clean root (tests/package/clean-root
// starts this with SORVANTA_BINARY naming the chroot launcher): a fresh
// user's first start makes the data folder, reaches the report-card
// database and fills the login view's pick lists.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { testDbEnv } from '../e2e/harness.mjs';
import { AppPage } from '../e2e/page.mjs';

const env = testDbEnv();
let app;

after(async () => {
  await app?.stop();
});

test('first start of the installed program reaches the login view with its lists filled', async () => {
  assert.ok(env, 'SORVANTA_TEST_DB_ENV must name the env file of a running scripts/test-db cluster');
  const home = fs.mkdtempSync(path.join(process.env.SORVANTA_HOME_BASE, 'home-'));
  const dataDir = path.join(home, '.local/share/sorvanta-wirantu-helper');
  assert.equal(fs.existsSync(dataDir), false);

  // No data folder is named: the launcher makes the default one.
  app = await AppPage.start({ env: { ...env, HOME: home }, unset: ['SORVANTA_DATA_DIR', 'XDG_DATA_HOME'], dataDir });

  assert.equal(fs.statSync(dataDir).mode & 0o777, 0o700, 'the data folder is the user\'s alone');
  assert.match(app.log(), new RegExp(`Koneksi ke PostgreSQL 127\\.0\\.0\\.1:${env.SORVANTA_RAPOR_PORT} sukses!`));
  const { schools, semesters } = await app.loginChoices();
  assert.ok(schools.includes('SMP Negeri 2 Karangsari'), schools.join(', '));
  assert.ok(semesters.includes('2025/2026 Ganjil'), semesters.join(', '));
});
