// A new installation whose settings file holds a wrong password: the login
// view says why it cannot connect, the settings dialog tests and saves the
// right password, the lists fill and the login works without a restart,
// and a restart connects with what was stored. Also: a server that comes up
// later, and the password kept in a real Secret Service.
import { test, before, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { freePort, tempDir, testDbEnv } from './harness.mjs';
import { AppPage } from './page.mjs';

const SCHOOL = 'SMP Negeri 2 Karangsari';
const NO_SCHOOL = '(Tidak ada sekolah)';
const REASON_LOGIN = 'Nama pengguna atau kata sandi database salah.';
const REASON_SERVER = 'Server database tidak berjalan, atau host/port salah.';

const env = testDbEnv();
let app;

// The report-card values come only from the settings file; the Dapodik
// password from the environment (the dialog shows it cannot be changed).
const REPORT_CARD_VARIABLES = ['HOST', 'PORT', 'USER', 'PASSWORD', 'DBNAME'].map((k) => `SORVANTA_RAPOR_${k}`);
const DAPODIK_VARIABLES = ['HOST', 'PORT', 'USER', 'DBNAME'].map((k) => `SORVANTA_DAPODIK_${k}`);
const UNSET = [...REPORT_CARD_VARIABLES, ...DAPODIK_VARIABLES, 'PGPASSWORD', 'PGPASSFILE', 'PGHOST', 'PGPORT', 'PGUSER'];
const programEnv = () => ({ SORVANTA_DAPODIK_PASSWORD: env.SORVANTA_DAPODIK_PASSWORD });

function writeSettings(dataDir, { port = env.SORVANTA_RAPOR_PORT, password }) {
  const lines = [
    '# Dipasang oleh operator sekolah',
    'SORVANTA_RAPOR_HOST=127.0.0.1',
    `SORVANTA_RAPOR_PORT=${port}`,
    'SORVANTA_RAPOR_USER=postgres',
    'SORVANTA_RAPOR_DBNAME=dbraporkemdikbud25',
    'SORVANTA_DAPODIK_HOST=127.0.0.1',
    `SORVANTA_DAPODIK_PORT=${env.SORVANTA_DAPODIK_PORT}`,
    'SORVANTA_DAPODIK_USER=dapodik_user',
    'SORVANTA_DAPODIK_DBNAME=pendataan',
    'KUNCI_LAIN=tetap di sini',
  ];
  if (password !== undefined) lines.push(`SORVANTA_RAPOR_PASSWORD=${password}`);
  const file = path.join(dataDir, 'sorvanta.conf');
  fs.writeFileSync(file, `${lines.join('\n')}\n`, { mode: 0o600 });
  return file;
}

// A toast's text: its title, then its message (the close button's × may come first).
function assertToast(text, title, message) {
  const lines = text.split('\n').filter((line) => line !== '×');
  assert.deepEqual(lines, [title, message]);
}

const start = (dataDir, options = {}) => AppPage.start({ env: programEnv(), unset: UNSET, dataDir, ...options });

before(() => {
  assert.ok(env, 'SORVANTA_TEST_DB_ENV must name the env file of a running scripts/test-db cluster');
});

// A failed test leaves no program behind.
afterEach(async () => {
  await app?.stop();
  app = null;
});

test('a wrong password is fixed in the dialog and the login works without a restart', async () => {
  const dataDir = tempDir();
  const file = writeSettings(dataDir, { password: 'sandi-lama-keliru' });
  app = await start(dataDir);

  const notice = await app.waitForConnectionNotice(true);
  assert.equal(notice.reason, REASON_LOGIN);
  assert.match(notice.server, /password authentication failed for user "postgres"/);
  assert.deepEqual(await app.schoolChoices(), [NO_SCHOOL]);

  await app.openConnectionSettings('notice');
  assert.deepEqual(await app.connectionField('rapor', 'host'), { value: '127.0.0.1', disabled: false, placeholder: '', problem: '', fromEnvironment: '' });
  assert.equal((await app.connectionField('rapor', 'port')).value, env.SORVANTA_RAPOR_PORT);
  assert.deepEqual(await app.connectionField('rapor', 'password'), { value: '', disabled: false, placeholder: 'tersimpan', problem: '', fromEnvironment: '' });
  assert.deepEqual(await app.connectionField('dapodik', 'password'), {
    value: '',
    disabled: true,
    placeholder: 'dari variabel lingkungan',
    problem: '',
    fromEnvironment: 'SORVANTA_DAPODIK_PASSWORD',
  });
  assert.equal(await app.environmentNote('rapor'), '');
  assert.equal(
    await app.environmentNote('dapodik'),
    'Isian bertanda "lingkungan" diatur oleh variabel lingkungan (SORVANTA_DAPODIK_PASSWORD) dan tidak dapat diubah di sini.',
  );
  assert.match(await app.storageNotice(), /^Penyimpanan kredensial sistem tidak tersedia: kata sandi disimpan di berkas pengaturan/);

  // The stored (wrong) password is what an empty field tests.
  let result = await app.testConnection('rapor');
  assert.equal(result.kind, 'danger');
  assert.equal(result.text, REASON_LOGIN);
  assert.match(result.detail, /password authentication failed/);

  // The dialog refuses what the backend would refuse, without a call.
  await app.fillConnection('rapor', { port: '70000', host: '  ' });
  assert.equal(await app.testConnection('rapor'), null);
  assert.equal((await app.connectionField('rapor', 'port')).problem, 'Port harus berupa angka 1 sampai 65535.');
  assert.equal((await app.connectionField('rapor', 'host')).problem, 'Host tidak boleh kosong.');
  // The stored password belongs to the server it was stored for.
  assert.equal((await app.connectionField('rapor', 'password')).placeholder, 'isi untuk server ini');
  await app.fillConnection('rapor', { host: '127.0.0.1', port: env.SORVANTA_RAPOR_PORT });
  assert.equal((await app.connectionField('rapor', 'password')).placeholder, 'tersimpan');

  await app.fillConnection('rapor', { password: env.SORVANTA_RAPOR_PASSWORD });
  result = await app.testConnection('rapor');
  assert.equal(result.kind, 'success', JSON.stringify(result));
  assert.match(result.text, /^Terhubung ke server PostgreSQL 15\.\d+\. Encoding database: UTF8\. Ditemukan 1 sekolah dan 3 semester\.$/);
  assert.equal((await app.connectionField('rapor', 'port')).problem, '');

  // The Dapodik section is tested with its password from the environment.
  result = await app.testConnection('dapodik');
  assert.equal(result.kind, 'success', JSON.stringify(result));
  assert.match(result.text, /Ditemukan 28 data alamat peserta didik\.$/);

  assertToast(
    await app.saveConnection('rapor'),
    'Berhasil',
    'Pengaturan koneksi Database Wirantu disimpan. Kata sandi disimpan di berkas pengaturan yang hanya dapat dibaca pemilik akun, karena penyimpanan kredensial sistem tidak tersedia.',
  );
  // The field is emptied again and says a password is stored.
  await app.until(() => app.connectionField('rapor', 'password'), (f) => f.value === '' && f.placeholder === 'tersimpan');
  await app.closeConnectionSettings();

  await app.waitForConnectionNotice(false);
  await app.until(() => app.schoolChoices(), (list) => list[0] === SCHOOL);
  await app.login();
  assert.deepEqual(await app.shownViews(), { login: false, app: true });

  // The file kept its comment and unknown key, holds the new password, and
  // only its owner may read it.
  const text = fs.readFileSync(file, 'utf8');
  assert.match(text, /^# Dipasang oleh operator sekolah\n/);
  assert.match(text, /\nKUNCI_LAIN=tetap di sini\n/);
  assert.ok(text.includes(`\nSORVANTA_RAPOR_PASSWORD=${env.SORVANTA_RAPOR_PASSWORD}\n`));
  assert.ok(!text.includes('sandi-lama-keliru'));
  assert.equal(fs.statSync(file).mode & 0o777, 0o600);
  const log = app.log();
  assert.match(log, /\[INFO\] Pengaturan koneksi Database Wirantu disimpan: 127\.0\.0\.1:/);
  assert.ok(!log.includes(env.SORVANTA_RAPOR_PASSWORD), 'no password in the log');

  // A restart connects with what was stored.
  await app.stop();
  app = await start(dataDir);
  await app.until(() => app.schoolChoices(), (list) => list[0] === SCHOOL);
  assert.equal((await app.connectionNotice()).shown, false);
  await app.login();
  await app.stop();
  app = null;
  fs.rmSync(dataDir, { recursive: true, force: true });
});

// A stand-in for a server that starts later: a loopback port that refuses
// connections until it starts passing them on to the test cluster.
function relay(targetPort) {
  const server = net.createServer((client) => {
    const upstream = net.connect(targetPort, '127.0.0.1');
    client.pipe(upstream).pipe(client);
    const close = () => { client.destroy(); upstream.destroy(); };
    client.on('error', close);
    upstream.on('error', close);
  });
  return {
    listen: (port) => new Promise((resolve) => server.listen(port, '127.0.0.1', resolve)),
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

test('a server that comes up later fills the lists by itself', async () => {
  const dataDir = tempDir();
  const port = await freePort();
  writeSettings(dataDir, { port, password: env.SORVANTA_RAPOR_PASSWORD });
  app = await start(dataDir);
  const notice = await app.waitForConnectionNotice(true);
  assert.equal(notice.reason, REASON_SERVER);
  assert.match(notice.server, /Connection refused/);
  assert.deepEqual(await app.schoolChoices(), [NO_SCHOOL]);

  const server = relay(Number(env.SORVANTA_RAPOR_PORT));
  await server.listen(port);
  try {
    await app.waitForConnectionNotice(false);
    await app.until(() => app.schoolChoices(), (list) => list[0] === SCHOOL);
    await app.login();
    // The settings can be reached from the application view too.
    await app.openConnectionSettings('app');
    assert.equal((await app.connectionField('rapor', 'port')).value, String(port));
    await app.closeConnectionSettings();
  } finally {
    await app.stop();
    app = null;
    await server.close();
  }
  fs.rmSync(dataDir, { recursive: true, force: true });
});

test('with a Secret Service the password is kept there, not in the file', async () => {
  const dataDir = tempDir();
  const home = tempDir('sorvanta-keyring-');
  const file = writeSettings(dataDir, {});
  app = await start(dataDir, { secretService: home });
  const notice = await app.waitForConnectionNotice(true);
  assert.equal(notice.reason, REASON_LOGIN, 'no password yet');

  await app.openConnectionSettings('login');
  assert.equal(await app.storageNotice(), 'Kata sandi disimpan di penyimpanan kredensial sistem operasi.');
  assert.equal((await app.connectionField('rapor', 'password')).placeholder, 'belum ada');
  await app.fillConnection('rapor', { password: env.SORVANTA_RAPOR_PASSWORD });
  assertToast(
    await app.saveConnection('rapor'),
    'Berhasil',
    'Pengaturan koneksi Database Wirantu disimpan. Kata sandi disimpan di penyimpanan kredensial sistem.',
  );
  await app.closeConnectionSettings();
  await app.waitForConnectionNotice(false);
  assert.ok(!fs.readFileSync(file, 'utf8').includes('PASSWORD'), 'the password is not in the settings file');
  assert.ok(fs.readdirSync(path.join(home, '.local/share/keyrings')).length > 0);

  // A new session bus and keyring daemon on the same keyrings: the stored
  // password is read back from the Secret Service.
  await app.stop();
  app = await start(dataDir, { secretService: home });
  await app.until(() => app.schoolChoices(), (list) => list[0] === SCHOOL);
  await app.login();
  await app.stop();
  app = null;
  fs.rmSync(dataDir, { recursive: true, force: true });
  fs.rmSync(home, { recursive: true, force: true });
});
