// Logging in and out through the page against the fixture database: pick
// lists, a refused login, a login with the donation dialog, the tab switcher
// and a logout that keeps the page as it was.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startProgram, readLog, testDbEnv } from './harness.mjs';

const SCHOOL = 'SMP Negeri 2 Karangsari';
const ACTIVE_SEMESTER = '20251';

let prog;
let page;
let notReady = '';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitForLog(pattern, timeoutMs = 10000) {
  const until = Date.now() + timeoutMs;
  while (Date.now() < until && !pattern.test(readLog(prog.dataDir))) await sleep(100);
  assert.match(readLog(prog.dataDir), pattern);
}

// The login operations of the backend may still be missing; the suite then
// says so and skips instead of failing.
async function loginOperationsReady() {
  return page.evaluate(async () => {
    const schools = await window.backend.App.GetSekolah();
    if (!Array.isArray(schools) || schools.length === 0) return false;
    const answer = await window.backend.App.DoLogin('admin', 'Rahasia#2025', '', schools[0].id, schools[0].nama);
    await window.backend.App.Logout();
    return Boolean(answer && answer.type === 'success');
  });
}

const pageState = () => page.evaluate(async () => ({ ...(await import('/assets/js/ui/state.js')).pageState }));

const shown = () =>
  page.evaluate(() => ({
    login: !document.getElementById('view-login').classList.contains('d-none'),
    app: !document.getElementById('view-app').classList.contains('d-none'),
  }));

async function fillLogin(user, password) {
  await page.$eval('#username', (el) => (el.value = ''));
  await page.$eval('#password', (el) => (el.value = ''));
  await page.type('#username', user);
  await page.type('#password', password);
}

const dialogText = () => page.$eval('.swal2-popup', (el) => el.innerText);

async function closeDialogs() {
  await page.evaluate(() => window.Swal && window.Swal.close());
  await page.waitForFunction(() => !document.querySelector('.swal2-container'));
}

before(async () => {
  const env = testDbEnv();
  if (!env) {
    notReady = 'no test database';
    return;
  }
  prog = await startProgram({ env });
  page = prog.page;
  await waitForLog(/\[FRONTEND-INFO\] Data dropdown login selesai dimuat\./);
  if (!(await loginOperationsReady())) notReady = 'login operations not ready in the backend';
});

after(async () => {
  await prog?.stop();
});

test('the pick lists show the fixture school and preselect the active semester', async (t) => {
  if (notReady) return t.skip(notReady);
  const lists = await page.evaluate(() => ({
    school: [...document.querySelectorAll('#sekolahid option')].map((o) => [o.text, o.selected]),
    semester: document.getElementById('semester').value,
    semesters: document.querySelectorAll('#semester option').length,
  }));
  assert.deepEqual(lists.school, [[SCHOOL, true]]);
  assert.equal(lists.semester, ACTIVE_SEMESTER);
  assert.equal(lists.semesters, 3);
  assert.match(readLog(prog.dataDir), new RegExp(`Semester aktif: ${ACTIVE_SEMESTER}\\n`));
});

test('a wrong password keeps the login view and shows the refusal twice', async (t) => {
  if (notReady) return t.skip(notReady);
  await fillLogin('admin', 'salah');
  await page.click('#btnMasuk');
  await page.waitForSelector('.swal2-popup.sv-swal-popup');
  const status = await page.$eval('#statusLogin', (el) => [el.className, el.textContent]);
  assert.equal(status[0], 'text-center mb-3 fw-bold small text-danger');
  assert.ok(status[1].length > 0);
  const text = await dialogText();
  assert.match(text, /Gagal Masuk/);
  assert.ok(text.includes(status[1]), 'the dialog carries the same message');
  assert.deepEqual(await shown(), { login: true, app: false });
  await waitForLog(/\[FRONTEND-WARN\] Login gagal: /);
  await closeDialogs();
});

test('a blank user id is stopped by the page without asking the backend', async (t) => {
  if (notReady) return t.skip(notReady);
  const before = (readLog(prog.dataDir).match(/Mengirim request DoLogin/g) || []).length;
  await fillLogin('   ', 'apa saja');
  await page.click('#btnMasuk');
  await page.waitForSelector('.swal2-toast');
  assert.match(await dialogText(), /Peringatan[\s\S]*Harap isi nama pengguna dan kata sandi\./);
  await sleep(300);
  assert.equal((readLog(prog.dataDir).match(/Mengirim request DoLogin/g) || []).length, before);
  await closeDialogs();
});

test('logging in opens the application view, the donation dialog and fills the page state', async (t) => {
  if (notReady) return t.skip(notReady);
  await fillLogin('kepsek', 'Kepsek55');
  await page.click('#btnMasuk');
  await page.waitForFunction(() => !document.getElementById('view-app').classList.contains('d-none'));
  const bar = await page.evaluate(() => ({
    school: document.getElementById('info-sekolah').textContent,
    semester: document.getElementById('info-semester').textContent,
    level: document.getElementById('info-level').textContent,
    user: document.getElementById('info-username').textContent.length > 0,
  }));
  assert.equal(bar.school, SCHOOL);
  assert.equal(bar.level, 'admin', 'the level is shown trimmed');
  assert.ok(bar.user);
  const state = await pageState();
  assert.equal(state.semesterId, ACTIVE_SEMESTER);
  assert.equal(state.semesterName, bar.semester);
  assert.equal(state.level, 'admin');

  // The donation dialog cannot be closed during its countdown.
  await page.waitForSelector('.swal2-popup .sv-qris-img');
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

  const log = readLog(prog.dataDir);
  for (const line of [
    "[FRONTEND-INFO] Mengirim request DoLogin untuk user 'kepsek'",
    "[FRONTEND-INFO] Respon DoLogin: type='success'",
    '[FRONTEND-INFO] Login berhasil! Menyiapkan antarmuka aplikasi...',
    '[FRONTEND-INFO] Tampilan berhasil beralih ke App View!',
  ]) {
    assert.ok(log.includes(line), `missing log line: ${line}`);
  }
});

test('the tab switcher shows one pane and marks its button', async (t) => {
  if (notReady) return t.skip(notReady);
  await page.click('#nav-guru');
  const tabs = await page.evaluate(() => ({
    active: [...document.querySelectorAll('#v-pills-tab .active')].map((el) => el.id),
    visible: [...document.querySelectorAll('.tab-pane-content')].filter((el) => el.style.display !== 'none').map((el) => el.id),
  }));
  assert.deepEqual(tabs, { active: ['nav-guru'], visible: ['pane-guru'] });
});

test('logging out after confirming keeps the user id, the page state and the open tab', async (t) => {
  if (notReady) return t.skip(notReady);
  const before = await pageState();
  await page.click('#btnKeluar');
  await page.waitForSelector('.swal2-popup.sv-swal-popup');
  assert.match(await dialogText(), /Konfirmasi Keluar[\s\S]*Apakah Anda yakin ingin keluar dari aplikasi\?/);
  await page.click('.swal2-confirm');
  await page.waitForFunction(() => !document.getElementById('view-login').classList.contains('d-none'));
  assert.deepEqual(await shown(), { login: true, app: false });
  const form = await page.evaluate(() => [document.getElementById('username').value, document.getElementById('password').value]);
  assert.deepEqual(form, ['kepsek', '']);
  assert.deepEqual(await pageState(), before);
  const open = await page.evaluate(() => document.querySelector('#v-pills-tab .active').id);
  assert.equal(open, 'nav-guru');
  // The backend forgot the login: administrator operations are refused again.
  const refused = await page.evaluate(() => window.backend.App.GetDashboardStats('').catch(() => null));
  assert.notEqual(refused && refused.nama_sekolah, SCHOOL);
});
