// The report-card readiness card on the dashboard in the real program: what
// it shows on the fixture, the examples, a repair made through the linked
// tab and through the re-alignment, and the card's count dropping after
// each. The suite writes, so it owns its database.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { testDbEnv, psql } from './harness.mjs';
import { AppPage } from './page.mjs';

const DB = `kesiapan_e2e_${process.pid}`;
let env;
let app;
let page;

const sql = (statement) => psql(env, DB, statement);

const summary = () => page.$eval('#badgeRingkasanKesiapan', (el) => el.textContent);
const rows = () =>
  page.$$eval('#listKesiapan .sv-kesiapan-row', (list) =>
    list.map((row) => [row.dataset.kode, row.querySelector('.badge').textContent]));
// Waits until the card shows an answer (not the checking line) and reads it.
const cardRead = () => app.until(summary, (text) => text.startsWith('Belum siap') || text === 'Siap cetak');

before(async () => {
  env = testDbEnv();
  if (!env) return;
  app = await AppPage.onFixtureCopy(env, DB);
  page = app.page;
});

after(() => app?.stop());

test('the card lists every problem of the fixture with its count', async (t) => {
  if (!env) return t.skip('no test database');
  assert.equal(await cardRead(), 'Belum siap: 5 harus diperbaiki, 5 peringatan');
  assert.deepEqual(await rows(), [
    ['pelengkap_tidak_ada', '4'],
    ['status_keluarga_kosong', '4'],
    ['diterima_kosong', '3'],
    ['alamat_ortu_kosong', '7'],
    ['alamat_siswa_kosong', '6'],
    ['kelas_ganda', '1'],
    ['rapor_tidak_ikut', '1'],
    ['wali_kelas_kosong', '1'],
    ['pengampu_kosong', '10'],
    ['nisn_ganda', '2'],
  ]);
  // The duplicate NISN can only be repaired at its source: no repair button.
  assert.equal(await page.$('#listKesiapan [data-kode="nisn_ganda"] [data-aksi="perbaiki"]'), null);
});

test('the examples open from the keyboard and name the students', async (t) => {
  if (!env) return t.skip('no test database');
  await page.focus('#listKesiapan [data-aksi="contoh"][data-kode="kelas_ganda"]');
  await page.keyboard.press('Enter');
  const text = await app.dialog();
  assert.match(text, /Murid di lebih dari satu kelas \(1\)/);
  assert.match(text, /Hendra Kurniawan\s+7B, 8A\s+Anggota 2 kelas reguler: 7B, 8A/);
  await app.confirm();
  await app.dialogsGone();
});

test('a homeroom teacher set through the linked tab drops the check', async (t) => {
  if (!env) return t.skip('no test database');
  await page.click('#listKesiapan [data-aksi="perbaiki"][data-kode="wali_kelas_kosong"]');
  await page.waitForFunction(() => document.getElementById('nav-kelas').classList.contains('active'));
  assert.equal(await app.value('#searchKelas'), 'belum diatur');
  const listed = await app.until(() => app.tableRows('#tbodyKelas'), (r) => r.length > 0 && r[0].length > 1);
  assert.ok(listed.some((cells) => cells[1] === '8B'), JSON.stringify(listed));
  assert.ok(listed.every((cells) => cells[4] === 'Belum Diatur'), 'only classes without a homeroom teacher');

  await app.openModal('modalEditWalas', () =>
    page.click('#tbodyKelas .btn-edit-walas[data-id="ce000000-0000-4000-8000-20251000008b"]'));
  await app.choose('#editWalasPTK', 'Drs. Suryanto, M.Pd.');
  await page.click('#btnSimpanWalas');
  assert.match(await app.toast(), /Berhasil/);
  await app.modalClosed('modalEditWalas');
  await app.backdropGone();

  await app.openTab('dashboard');
  assert.equal(await cardRead(), 'Belum siap: 4 harus diperbaiki, 5 peringatan');
  assert.equal((await rows()).find(([kode]) => kode === 'wali_kelas_kosong'), undefined);
});

test('the student tab opens with the condition filter of the check', async (t) => {
  if (!env) return t.skip('no test database');
  await page.click('#listKesiapan [data-aksi="perbaiki"][data-kode="diterima_kosong"]');
  await page.waitForFunction(() => document.getElementById('nav-murid').classList.contains('active'));
  await app.until(() => page.$eval('#badgeTotalMurid', (el) => el.textContent), (text) => text === '7 Murid');
  assert.equal(await app.value('#filterStatusMurid'), 'diterima_kosong');
  await app.openTab('dashboard');
});

test('re-aligning the report rows asks first, then the check is gone', async (t) => {
  if (!env) return t.skip('no test database');
  await cardRead();
  await page.click('#listKesiapan [data-aksi="selaraskan"]');
  assert.match(await app.dialog(), /Selaraskan Data Rapor\?[\s\S]*Data rapor 1 murid akan dipindahkan ke kelas murid masing-masing\./);
  await app.confirm();
  assert.match(await app.toast(), /Berhasil[\s\S]*diselaraskan/);
  await app.until(rows, (list) => !list.some(([kode]) => kode === 'rapor_tidak_ikut'));
  assert.equal(await summary(), 'Belum siap: 3 harus diperbaiki, 5 peringatan');
  assert.equal(
    sql("SELECT rombongan_belajar_id FROM tabel_nilai_formatif WHERE id_nilai_formatif = 'd2000000-0000-4000-8000-000000000101'"),
    'ce000000-0000-4000-8000-20251000007a',
  );
});
