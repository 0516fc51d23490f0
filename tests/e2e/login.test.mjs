// The login view's lookups, the administrator login and the session guard,
// called through the real bridge of the real program against the fixture.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { testDbEnv } from './harness.mjs';
import { AppPage } from './page.mjs';

const SCHOOL_ID = '5e000000-0000-4000-8000-000000000001';
const SCHOOL = 'SMP Negeri 2 Karangsari';

const env = testDbEnv();
let app;

// The student list of the active semester: empty unless an administrator is logged in.
const students = () => app.backend('GetMuridList', '20251');

const login = (user, password, semesterId = '20251') => app.backend('DoLogin', user, password, semesterId, SCHOOL_ID, SCHOOL);

before(async () => {
  assert.ok(env, 'SORVANTA_TEST_DB_ENV must name the env file of a running scripts/test-db cluster');
  app = await AppPage.start({ env });
});

after(async () => {
  await app?.stop();
});

test('start-up connects to the report-card database', async () => {
  // The start-up hook runs on a task of its own: its line may come a little later.
  const line = new RegExp(`\\[INFO\\] Koneksi ke PostgreSQL 127\\.0\\.0\\.1:${env.SORVANTA_RAPOR_PORT} sukses!`);
  await app.waitForLog(line);
});

test('the three lookups answer the fixture lists', async () => {
  const lists = await Promise.all([app.backend('GetSekolah'), app.backend('GetSemester'), app.backend('GetSemesterAktif')]);
  assert.deepEqual(lists, [
    [{ id: SCHOOL_ID, nama: SCHOOL }],
    [
      { id: '20251', nama: '2025/2026 Ganjil' },
      { id: '20242', nama: '2024/2025 Genap' },
      { id: '20241', nama: '2024/2025 Ganjil' },
    ],
    '20251',
  ]);
});

test('login, refusal and logout open and close the administrator session', async () => {
  assert.deepEqual(await students(), [], 'before any login');

  assert.deepEqual(await login('admin', 'Rahasia#2025'), {
    title: 'Berhasil Masuk',
    type: 'success',
    message: 'Selamat datang, Administrator Sekolah',
    user: 'Administrator Sekolah',
    level: 'Admin',
    semester_id: '20251',
  });
  assert.ok((await students()).length > 0, 'after a successful login the list is served');

  assert.deepEqual(await login('admin', 'salah'), {
    title: 'Gagal Masuk',
    type: 'error',
    message: 'Nama Pengguna atau Kata Sandi tidak sesuai!',
    user: '',
    level: '',
    semester_id: '',
  });
  assert.deepEqual(await students(), [], 'after a refused login');

  await login('admin', 'Rahasia#2025');
  assert.ok((await students()).length > 0);
  assert.equal(await app.backend('Logout'), undefined);
  assert.deepEqual(await students(), [], 'after logout');

  const log = app.log();
  assert.match(log, /\[INFO\] Login berhasil untuk: Administrator Sekolah \(Admin\)/);
  assert.match(log, /\[WARN\] Password tidak cocok untuk user: admin \(active: 1\)/);
  assert.doesNotMatch(log, /Rahasia#2025/);
});
