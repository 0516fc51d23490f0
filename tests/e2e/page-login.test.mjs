// Logging in and out through the page against the fixture database: pick
// lists, the refusals, a login with the donation dialog, the tab switcher, a
// logout that keeps the page as it was while the backend forgets the login,
// and the page's own administrator check.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { testDbEnv, sleep } from './harness.mjs';
import { AppPage } from './page.mjs';

const SCHOOL = 'SMP Negeri 2 Karangsari';
const ACTIVE_SEMESTER = '20251';
const SEMESTERS = [
  ['20251', '2025/2026 Ganjil'],
  ['20242', '2024/2025 Genap'],
  ['20241', '2024/2025 Ganjil'],
];

let app;

const count = (pattern) => (app.log().match(pattern) || []).length;

// How many students the real backend hands out for the active semester: none
// unless an administrator is logged in.
const studentCount = async () => {
  const list = await app.backend('GetMuridList', ACTIVE_SEMESTER);
  return Array.isArray(list) ? list.length : -1;
};

const fillLogin = (user, password, semesterId = ACTIVE_SEMESTER) => app.fillLogin(user, password, semesterId);

async function loginAs(user, password, semesterId) {
  await fillLogin(user, password, semesterId);
  await app.submitLogin();
  await app.waitForView('app');
}

before(async () => {
  const env = testDbEnv();
  assert.ok(env, 'SORVANTA_TEST_DB_ENV must name the env file of a running scripts/test-db cluster');
  app = await AppPage.start({ env });
});

after(async () => {
  await app?.stop();
});

// First, before anything moves the pointer into the window.
test('the backdrop asks for no frames while the pointer rests', async () => {
  const resting = await app.shell.framesRequested();
  await sleep(500);
  assert.equal(await app.shell.framesRequested(), resting);
});

test('the pick lists show the fixture school and preselect the active semester', async () => {
  const lists = await app.shell.loginLists();
  assert.deepEqual(
    { school: lists.sekolah.map(([, text, selected]) => [text, selected]), semesters: lists.semester, chosen: lists.chosen },
    { school: [[SCHOOL, true]], semesters: SEMESTERS, chosen: ACTIVE_SEMESTER },
  );
  assert.match(app.log(), new RegExp(`Semester aktif: ${ACTIVE_SEMESTER}\\n`));
  assert.equal(await studentCount(), 0, 'nobody is logged in yet');
});

test('a blank user id gets the warning toast and the backend is not asked', async () => {
  const sent = count(/Mengirim request DoLogin/g);
  const started = count(/\[INFO\] Proses login dimulai/g);
  await fillLogin('   ', 'apa saja');
  await app.submitLogin();
  assert.match(await app.toastShown(), /Peringatan[\s\S]*Harap isi nama pengguna dan kata sandi\./);
  assert.deepEqual(await app.shell.toastLook(), { warning: true, close: true, confirm: 'none' });
  await sleep(300);
  assert.equal(count(/Mengirim request DoLogin/g), sent);
  assert.equal(count(/\[INFO\] Proses login dimulai/g), started);
  await app.closeDialogs();
});

const REFUSALS = [
  ['a wrong password', 'admin', 'salah', 'Nama Pengguna atau Kata Sandi tidak sesuai!'],
  ['a teacher account', 'guru.ipa', 'GuruIpa6', 'Aplikasi ini hanya dapat diakses oleh akun Administrator.'],
  ['an inactive administrator', 'admin.lama', 'Lama777', 'Akun Anda tidak aktif. Silakan hubungi administrator sekolah.'],
];

for (const [name, user, password, message] of REFUSALS) {
  test(`${name} is refused in the status line and in the dialog`, async () => {
    await fillLogin(user, password);
    await app.submitLogin();
    const text = await app.dialog();
    const status = await app.shell.loginStatus();
    assert.deepEqual(status, ['text-center mb-3 fw-bold small text-danger', message]);
    assert.match(text, /Gagal Masuk/);
    assert.ok(text.includes(message), 'the dialog carries the same message');
    assert.deepEqual(await app.shownViews(), { login: true, app: false });
    await app.waitForLog(new RegExp(`\\[FRONTEND-WARN\\] Login gagal: ${message.replace(/[.!]/g, '\\$&')}`));
    assert.equal(await studentCount(), 0);
    const form = await app.shell.loginForm();
    assert.deepEqual([form.disabled, form.button], [false, 'Masuk Aplikasi']);
    await app.closeDialogs();
  });
}

test('logging in opens the application view with the session in the top bar and the donation dialog', async () => {
  await loginAs('admin', 'Rahasia#2025');
  assert.deepEqual(await app.topBar(), {
    school: SCHOOL,
    semester: '2025/2026 Ganjil',
    user: 'Administrator Sekolah',
    level: 'Admin',
  });
  const state = await app.pageState();
  assert.equal(state.semesterId, ACTIVE_SEMESTER);
  assert.equal(state.schoolName, SCHOOL);
  assert.ok((await studentCount()) > 0, 'the backend now hands out data');

  // The donation dialog cannot be closed during its countdown.
  await app.donationShown();
  const button = await app.shell.confirmButton();
  assert.match(button.text, /^Tutup \([1-5]\)$/);
  assert.equal(button.disabled, true);
  await app.page.keyboard.press('Escape');
  assert.ok(await app.shell.donationShown(), 'Escape does not close it');
  await app.shell.waitDonationClosable();
  await app.confirm();
  await app.dialogsGone();

  // Page entries travel as separate bridge calls, so the file may hold them
  // in another order than the page wrote them.
  for (const line of [
    "[FRONTEND-INFO] Mengirim request DoLogin untuk user 'admin'",
    "[FRONTEND-INFO] Respon DoLogin: type='success', message='Selamat datang, Administrator Sekolah'",
    '[FRONTEND-INFO] Login berhasil! Menyiapkan antarmuka aplikasi...',
    '[FRONTEND-INFO] Tampilan berhasil beralih ke App View!',
  ]) {
    assert.ok(app.log().includes(line), `missing log line: ${line}`);
  }
});

test('pointer moves over the application view neither move the picture nor ask for frames', async () => {
  const picture = () => app.shell.pictureTransform();
  const before = [await app.shell.framesRequested(), await picture()];
  await app.page.mouse.move(200, 200);
  await app.page.mouse.move(900, 500, { steps: 5 });
  await sleep(200);
  assert.deepEqual([await app.shell.framesRequested(), await picture()], before);
});

test('the side navigation holds nine entries, the history and the backups last', async () => {
  assert.deepEqual(await app.shell.navEntries(), [
    ['nav-dashboard', 'Dashboard', 'bx bxs-dashboard me-2'],
    ['nav-murid', 'Data Murid', 'bx bx-id-card me-2'],
    ['nav-guru', 'Data Guru', 'bx bx-user me-2'],
    ['nav-kelas', 'Wali Kelas', 'bx bx-group me-2'],
    ['nav-anggotakelas', 'Anggota Kelas', 'bx bx-user-pin me-2'],
    ['nav-pembelajaran', 'Pembelajaran', 'bx bx-book-reader me-2'],
    ['nav-tarikalamat', 'Tarik Alamat', 'bx bx-map-pin me-2'],
    ['nav-riwayat', 'Riwayat Perubahan', 'bx bx-history me-2'],
    ['nav-cadangan', 'Cadangan', 'bx bx-data me-2'],
  ]);
});

test('the tab switcher shows exactly the pane of the clicked button', async () => {
  for (const key of ['murid', 'guru', 'kelas', 'anggotakelas', 'pembelajaran', 'tarikalamat', 'riwayat', 'cadangan', 'dashboard', 'guru']) {
    await app.shell.clickNav(key);
    assert.deepEqual(await app.shell.navState(), { active: [`nav-${key}`], visible: [`pane-${key}`] });
  }
});

test('logging out asks first, keeps the page as it was and the backend forgets the login', async () => {
  const state = await app.pageState();
  assert.ok((await studentCount()) > 0);

  await app.shell.pressLogout();
  assert.match(await app.dialog(), /Konfirmasi Keluar[\s\S]*Apakah Anda yakin ingin keluar dari aplikasi\?/);
  assert.equal((await app.dialogParts()).confirm, 'Ya, Keluar');
  await app.cancel();
  assert.deepEqual(await app.shownViews(), { login: false, app: true }, 'Batal keeps the application view');

  await app.logout();
  assert.deepEqual(await app.shownViews(), { login: true, app: false });
  const form = await app.shell.loginForm();
  assert.deepEqual([form.user, form.password], ['admin', '']);
  assert.deepEqual(await app.pageState(), state);
  assert.deepEqual((await app.shell.navState()).active, ['nav-guru']);
  assert.equal(await studentCount(), 0, 'data operations are refused again');
});

test('a second login with another semester shows it in the top bar and keeps the open tab', async () => {
  await loginAs('kepsek', 'Kepsek55', '20242');
  await app.closeDonation();
  assert.deepEqual(await app.topBar(), {
    school: SCHOOL,
    semester: '2024/2025 Genap',
    user: 'Kepala Sekolah',
    level: 'admin',
  });
  assert.equal((await app.pageState()).semesterId, '20242');
  assert.deepEqual(await app.shell.navState(), { active: ['nav-guru'], visible: ['pane-guru'] });
  await app.logout();
  assert.equal(await studentCount(), 0);
});

// The backend and the page apply the same level rule, so a refusal by the
// page's own check needs an answer the fixture cannot give: the real login
// runs, and only the level of its answer is blanked on its way to the page.
test('a login the page refuses by level is also forgotten by the backend', async () => {
  await app.shell.withLevelBlanked(async () => {
    await fillLogin('admin', 'Rahasia#2025');
    await app.submitLogin();
    assert.match(await app.dialog(), /Akses Ditolak[\s\S]*Aplikasi ini hanya dapat diakses oleh akun Administrator\./);
    assert.deepEqual(await app.shownViews(), { login: true, app: false });
    assert.equal((await app.topBar()).level, 'Administrator');
    await app.waitForLog(/\[FRONTEND-WARN\] Login frontend ditolak: level '' bukan Admin/);
    assert.equal(await studentCount(), 0, 'the backend no longer holds the login');
    await sleep(1000);
    assert.equal(await app.shell.donationShown(), false, 'no donation dialog');
    await app.closeDialogs();
  });
});

// Last: it loads the page again. The student's fields are part of what the
// login view waits for; an answer that did not come is asked for again.
test('the login view waits for the student fields and asks again when they did not come', async () => {
  const failed = /\[FRONTEND-ERROR\] Gagal memuat dropdown login: uji: jawaban hilang/g;
  const loaded = /\[FRONTEND-INFO\] Data dropdown login selesai dimuat\./g;
  const before = { failed: count(failed), loaded: count(loaded) };
  await app.reloadLosingFirstAnswer('GetKolomMurid', 'uji: jawaban hilang');
  await app.waitForLog(new RegExp(`(?:${loaded.source}[\\s\\S]*){${before.loaded + 1}}`), 20000);
  assert.equal(count(failed), before.failed + 1);
  // The lists were filled only by the second asking, which brought the fields.
  const log = app.log();
  assert.ok(log.lastIndexOf('uji: jawaban hilang') < log.lastIndexOf('Data dropdown login selesai dimuat'));
  assert.ok((await app.studentFieldCount()) > 0, 'the student fields are there');
  assert.deepEqual(await app.schoolChoices(), [SCHOOL]);
});
