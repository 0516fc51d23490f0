// Logging in and out through the page against the fixture database: pick
// lists, the refusals, a login with the donation dialog, the tab switcher, a
// logout that keeps the page as it was while the backend forgets the login,
// and the page's own administrator check.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startProgram, readLog, testDbEnv, sleep, waitForLog, dialogReady } from './harness.mjs';

const SCHOOL = 'SMP Negeri 2 Karangsari';
const ACTIVE_SEMESTER = '20251';
const SEMESTERS = [
  ['20251', '2025/2026 Ganjil'],
  ['20242', '2024/2025 Genap'],
  ['20241', '2024/2025 Ganjil'],
];

let prog;
let page;

const count = (pattern) => (readLog(prog.dataDir).match(pattern) || []).length;

const pageState = () => page.evaluate(async () => ({ ...(await import('/assets/js/ui/state.js')).pageState }));

const framesRequested = () =>
  page.evaluate(async () => (await import('/assets/js/ui/backdrop.js')).requestedFrames());

// How many students the real backend hands out for the active semester: none
// unless an administrator is logged in.
const studentCount = () =>
  page.evaluate(async (id) => {
    const list = await window.backend.App.GetMuridList(id);
    return Array.isArray(list) ? list.length : -1;
  }, ACTIVE_SEMESTER);

const shown = () =>
  page.evaluate(() => ({
    login: !document.getElementById('view-login').classList.contains('d-none'),
    app: !document.getElementById('view-app').classList.contains('d-none'),
  }));

const topBar = () =>
  page.evaluate(() => ({
    school: document.getElementById('info-sekolah').textContent,
    semester: document.getElementById('info-semester').textContent,
    user: document.getElementById('info-username').textContent,
    level: document.getElementById('info-level').textContent,
  }));

async function fillLogin(user, password, semesterId = ACTIVE_SEMESTER) {
  await page.$eval('#username', (el) => (el.value = ''));
  await page.$eval('#password', (el) => (el.value = ''));
  await page.type('#username', user);
  await page.type('#password', password);
  await page.select('#semester', semesterId);
}

const dialogText = () => page.$eval('.swal2-popup', (el) => el.innerText);

async function closeDialogs() {
  await page.evaluate(() => window.Swal && window.Swal.close());
  await page.waitForFunction(() => !document.querySelector('.swal2-container'));
}

async function loginAs(user, password, semesterId) {
  await fillLogin(user, password, semesterId);
  await page.click('#btnMasuk');
  await page.waitForFunction(() => !document.getElementById('view-app').classList.contains('d-none'));
}

async function logoutConfirmed() {
  await page.click('#btnKeluar');
  await dialogReady(page, '.swal2-popup.sv-swal-popup');
  await page.click('.swal2-confirm');
  await page.waitForFunction(() => !document.getElementById('view-login').classList.contains('d-none'));
  await page.waitForFunction(() => !document.querySelector('.swal2-container'));
}

before(async () => {
  const env = testDbEnv();
  assert.ok(env, 'SORVANTA_TEST_DB_ENV must name the env file of a running scripts/test-db cluster');
  prog = await startProgram({ env });
  page = prog.page;
  await waitForLog(prog.dataDir, /\[FRONTEND-INFO\] Data dropdown login selesai dimuat\./);
});

after(async () => {
  await prog?.stop();
});

// First, before anything moves the pointer into the window.
test('the backdrop asks for no frames while the pointer rests', async () => {
  const resting = await framesRequested();
  await sleep(500);
  assert.equal(await framesRequested(), resting);
});

test('the pick lists show the fixture school and preselect the active semester', async () => {
  const lists = await page.evaluate(() => ({
    school: [...document.querySelectorAll('#sekolahid option')].map((o) => [o.text, o.selected]),
    semesters: [...document.querySelectorAll('#semester option')].map((o) => [o.value, o.text]),
    chosen: document.getElementById('semester').value,
  }));
  assert.deepEqual(lists, { school: [[SCHOOL, true]], semesters: SEMESTERS, chosen: ACTIVE_SEMESTER });
  assert.match(readLog(prog.dataDir), new RegExp(`Semester aktif: ${ACTIVE_SEMESTER}\\n`));
  assert.equal(await studentCount(), 0, 'nobody is logged in yet');
});

test('a blank user id gets the warning toast and the backend is not asked', async () => {
  const sent = count(/Mengirim request DoLogin/g);
  const started = count(/\[INFO\] Proses login dimulai/g);
  await fillLogin('   ', 'apa saja');
  await page.click('#btnMasuk');
  await page.waitForSelector('.swal2-toast');
  assert.match(await dialogText(), /Peringatan[\s\S]*Harap isi nama pengguna dan kata sandi\./);
  const toast = await page.$eval('.swal2-popup', (el) => ({
    warning: !!el.querySelector('.swal2-icon-warning, .swal2-icon.swal2-warning'),
    close: !!el.querySelector('.swal2-close'),
    confirm: getComputedStyle(el.querySelector('.swal2-confirm')).display,
  }));
  assert.deepEqual(toast, { warning: true, close: true, confirm: 'none' });
  await sleep(300);
  assert.equal(count(/Mengirim request DoLogin/g), sent);
  assert.equal(count(/\[INFO\] Proses login dimulai/g), started);
  await closeDialogs();
});

const REFUSALS = [
  ['a wrong password', 'admin', 'salah', 'Nama Pengguna atau Kata Sandi tidak sesuai!'],
  ['a teacher account', 'guru.ipa', 'GuruIpa6', 'Aplikasi ini hanya dapat diakses oleh akun Administrator.'],
  ['an inactive administrator', 'admin.lama', 'Lama777', 'Akun Anda tidak aktif. Silakan hubungi administrator sekolah.'],
];

for (const [name, user, password, message] of REFUSALS) {
  test(`${name} is refused in the status line and in the dialog`, async () => {
    await fillLogin(user, password);
    await page.click('#btnMasuk');
    await page.waitForSelector('.swal2-popup.sv-swal-popup');
    const status = await page.$eval('#statusLogin', (el) => [el.className, el.textContent]);
    assert.deepEqual(status, ['text-center mb-3 fw-bold small text-danger', message]);
    const text = await dialogText();
    assert.match(text, /Gagal Masuk/);
    assert.ok(text.includes(message), 'the dialog carries the same message');
    assert.deepEqual(await shown(), { login: true, app: false });
    await waitForLog(prog.dataDir, new RegExp(`\\[FRONTEND-WARN\\] Login gagal: ${message.replace(/[.!]/g, '\\$&')}`));
    assert.equal(await studentCount(), 0);
    assert.equal(await page.$eval('#btnMasuk', (el) => [el.disabled, el.textContent].join('|')), 'false|Masuk Aplikasi');
    await closeDialogs();
  });
}

test('logging in opens the application view with the session in the top bar and the donation dialog', async () => {
  await loginAs('admin', 'Rahasia#2025');
  assert.deepEqual(await topBar(), {
    school: SCHOOL,
    semester: '2025/2026 Ganjil',
    user: 'Administrator Sekolah',
    level: 'Admin',
  });
  const state = await pageState();
  assert.equal(state.semesterId, ACTIVE_SEMESTER);
  assert.equal(state.schoolName, SCHOOL);
  assert.ok((await studentCount()) > 0, 'the backend now hands out data');

  // The donation dialog cannot be closed during its countdown.
  await dialogReady(page, '.swal2-popup .sv-qris-img');
  const button = await page.$eval('.swal2-confirm', (el) => [el.textContent, el.disabled]);
  assert.match(button[0], /^Tutup \([1-5]\)$/);
  assert.equal(button[1], true);
  await page.keyboard.press('Escape');
  assert.ok(await page.$('.swal2-popup .sv-qris-img'), 'Escape does not close it');
  await page.waitForFunction(
    () => {
      const el = document.querySelector('.swal2-confirm');
      return el && !el.disabled && el.textContent === 'Tutup';
    },
    { timeout: 15000 },
  );
  await page.click('.swal2-confirm');
  await page.waitForFunction(() => !document.querySelector('.swal2-container'));

  // Page entries travel as separate bridge calls, so the file may hold them
  // in another order than the page wrote them.
  for (const line of [
    "[FRONTEND-INFO] Mengirim request DoLogin untuk user 'admin'",
    "[FRONTEND-INFO] Respon DoLogin: type='success', message='Selamat datang, Administrator Sekolah'",
    '[FRONTEND-INFO] Login berhasil! Menyiapkan antarmuka aplikasi...',
    '[FRONTEND-INFO] Tampilan berhasil beralih ke App View!',
  ]) {
    assert.ok(readLog(prog.dataDir).includes(line), `missing log line: ${line}`);
  }
});

test('pointer moves over the application view neither move the picture nor ask for frames', async () => {
  const picture = () => page.$eval('#login-parallax-bg', (el) => el.style.transform);
  const before = [await framesRequested(), await picture()];
  await page.mouse.move(200, 200);
  await page.mouse.move(900, 500, { steps: 5 });
  await sleep(200);
  assert.deepEqual([await framesRequested(), await picture()], before);
});

test('the tab switcher shows exactly the pane of the clicked button', async () => {
  for (const key of ['murid', 'guru', 'kelas', 'anggotakelas', 'pembelajaran', 'tarikalamat', 'dashboard', 'guru']) {
    await page.click(`#nav-${key}`);
    const tabs = await page.evaluate(() => ({
      active: [...document.querySelectorAll('#v-pills-tab .active')].map((el) => el.id),
      visible: [...document.querySelectorAll('.tab-pane-content')]
        .filter((el) => getComputedStyle(el).display !== 'none')
        .map((el) => el.id),
    }));
    assert.deepEqual(tabs, { active: [`nav-${key}`], visible: [`pane-${key}`] });
  }
});

test('logging out asks first, keeps the page as it was and the backend forgets the login', async () => {
  const state = await pageState();
  assert.ok((await studentCount()) > 0);

  await page.click('#btnKeluar');
  await dialogReady(page, '.swal2-popup.sv-swal-popup');
  assert.match(await dialogText(), /Konfirmasi Keluar[\s\S]*Apakah Anda yakin ingin keluar dari aplikasi\?/);
  assert.equal(await page.$eval('.swal2-confirm', (el) => el.textContent), 'Ya, Keluar');
  await page.click('.swal2-cancel');
  await page.waitForFunction(() => !document.querySelector('.swal2-container'));
  assert.deepEqual(await shown(), { login: false, app: true }, 'Batal keeps the application view');

  await logoutConfirmed();
  assert.deepEqual(await shown(), { login: true, app: false });
  const form = await page.evaluate(() => [document.getElementById('username').value, document.getElementById('password').value]);
  assert.deepEqual(form, ['admin', '']);
  assert.deepEqual(await pageState(), state);
  assert.equal(await page.evaluate(() => document.querySelector('#v-pills-tab .active').id), 'nav-guru');
  assert.equal(await studentCount(), 0, 'data operations are refused again');
});

test('a second login with another semester shows it in the top bar and keeps the open tab', async () => {
  await loginAs('kepsek', 'Kepsek55', '20242');
  await page.waitForSelector('.swal2-popup .sv-qris-img');
  await closeDialogs();
  assert.deepEqual(await topBar(), {
    school: SCHOOL,
    semester: '2024/2025 Genap',
    user: 'Kepala Sekolah',
    level: 'admin',
  });
  assert.equal((await pageState()).semesterId, '20242');
  const tab = await page.evaluate(() => [
    document.querySelector('#v-pills-tab .active').id,
    getComputedStyle(document.getElementById('pane-guru')).display,
  ]);
  assert.deepEqual(tab, ['nav-guru', 'block']);
  await logoutConfirmed();
  assert.equal(await studentCount(), 0);
});

// The backend and the page apply the same level rule, so a refusal by the
// page's own check needs an answer the fixture cannot give: the real login
// runs, and only the level of its answer is blanked on its way to the page.
test('a login the page refuses by level is also forgotten by the backend', async () => {
  await page.evaluate(() => {
    const real = window.backend;
    window.__realBackend = real;
    const App = {
      ...real.App,
      DoLogin: async (...args) => ({ ...(await real.App.DoLogin(...args)), level: '' }),
    };
    window.backend = { ...real, App };
  });
  try {
    await fillLogin('admin', 'Rahasia#2025');
    await page.click('#btnMasuk');
    await page.waitForSelector('.swal2-popup.sv-swal-popup');
    assert.match(await dialogText(), /Akses Ditolak[\s\S]*Aplikasi ini hanya dapat diakses oleh akun Administrator\./);
    assert.deepEqual(await shown(), { login: true, app: false });
    assert.equal((await topBar()).level, 'Administrator');
    await waitForLog(prog.dataDir, /\[FRONTEND-WARN\] Login frontend ditolak: level '' bukan Admin/);
    assert.equal(await studentCount(), 0, 'the backend no longer holds the login');
    await sleep(1000);
    assert.equal(await page.$('.swal2-popup .sv-qris-img'), null, 'no donation dialog');
    await closeDialogs();
  } finally {
    await page.evaluate(() => {
      window.backend = window.__realBackend;
    });
  }
});
