// The class membership tab in the real program against a copy of the
// fixture: the class selects, the member table with its filter and server
// search, ticking across searches, the batch move with its confirmation, the
// move dialog, a refused move, and a new login with another semester. The
// suite writes, so it owns its database and drops it afterwards.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { testDbEnv, psql, sleep } from './harness.mjs';
import { AppPage } from './page.mjs';

const DB = `anggota_e2e_${process.pid}`;

const kelasId = (kode, semester = '20251') => `ce000000-0000-4000-8000-${semester}00000${kode}`;
const anggotaId = (nn, semester = '20251') => `a2000000-0000-4000-8000-${semester}00100${nn}`;

// The regular classes of 20251 as the selects show them.
const KELAS_20251 = ['7A (Tingkat 7)', '7B (Tingkat 7)', '8A (Tingkat 8)', '8B (Tingkat 8)', '9A (Tingkat 9)'];
// 7A of 20251 in the server's collation.
const MEMBERS_7A = ['ahmad rizki maulana', 'Bagas Prasetyo', 'Citra Dewi Anggraini', 'Dimas Saputra', 'Rafi Ardiansyah', 'Zahra Aulia Putri'];

let env;
let app;
let page;

const sql = (statement) => psql(env, DB, statement);
const kelasOf = (anggota) => sql(`SELECT rombongan_belajar_id FROM tabel_anggotakelas WHERE anggota_rombel_id = '${anggota}'`);

// ---- The tab's own reads and actions -------------------------------------------

const openTab = () => app.openTab('anggotakelas');
const text = (selector) => page.$eval(selector, (el) => el.textContent.trim());
const badge = () => text('#badgeTotalAnggota');
const selectedCount = () => text('#selectedCount');
const tableRows = () => app.tableRows('#tbodyAnggota');
const names = async () => (await tableRows()).map((cells) => cells[4]);
const batchButton = () => app.button('#btnPindahBatch');
const tick = (anggota) => page.click(`#tbodyAnggota .check-anggota[value="${anggota}"]`);
const ticked = () => page.$$eval('#tbodyAnggota .check-anggota:checked', (boxes) => boxes.map((b) => b.value));

async function searchServer(keyword) {
  await app.setValue('#searchAnggota', keyword);
  await page.focus('#searchAnggota');
  await page.keyboard.press('Enter');
}

// Waits until the member table shows `count` rows of members (no message row).
const membersShown = (count) =>
  page.waitForFunction((n) => document.querySelectorAll('#tbodyAnggota .check-anggota').length === n, {}, count);

const openMoveDialog = (anggota) =>
  app.openModal('modalPindahSiswa', () => page.click(`#tbodyAnggota .btn-pindah-anggota[data-id="${anggota}"]`));

// ---- Suite ------------------------------------------------------------------

before(async () => {
  env = testDbEnv();
  if (!env) return;
  app = await AppPage.onFixtureCopy(env, DB);
  page = app.page;
  await openTab();
});

after(() => app?.stop());

test('opening the tab chooses the first regular class and lists its members', async (t) => {
  if (!env) return t.skip('no test database');
  assert.deepEqual(await app.optionTexts('#filterAnggotaKelas'), ['-- Pilih Kelas Asal --', ...KELAS_20251]);
  assert.deepEqual(await app.optionTexts('#selectTargetKelasBatch'), ['-- Pilih Kelas Tujuan --', ...KELAS_20251]);
  assert.equal(await app.chosenText('#filterAnggotaKelas'), '7A (Tingkat 7)');
  assert.equal(await badge(), '6 Murid');
  assert.equal(await text('#labelSelectedAnggota'), '0\u00a0murid dipilih');
  assert.deepEqual(await batchButton(), { disabled: true, text: 'Pindahkan (0 Murid)' });

  const rows = await tableRows();
  assert.deepEqual(rows.map((cells) => cells[4]), MEMBERS_7A);
  assert.deepEqual(rows[0], ['', '1', '25002', '0128450102', 'ahmad rizki maulana', 'L', '7A', 'Pindah']);
  // No NIS, NISN or sex: dashes, and the "P" badge.
  assert.deepEqual(rows[4], ['', '5', '-', '-', 'Rafi Ardiansyah', 'P', '7A', 'Pindah']);
  const badges = await page.$$eval('#tbodyAnggota tr:nth-child(5) .badge', (b) => b.map((x) => x.className));
  assert.deepEqual(badges, ['badge badge-soft-danger', 'badge badge-soft-info']);

  await t.test('typing filters the rows, the count stays', async () => {
    for (const [typed, expected] of [['DIMAS', ['Dimas Saputra']], ['25003', ['Bagas Prasetyo']], ['0128450104', ['Citra Dewi Anggraini']]]) {
      await app.setValue('#searchAnggota', typed);
      assert.deepEqual(await names(), expected, typed);
      assert.equal(await badge(), '6 Murid');
    }
    await app.setValue('#searchAnggota', 'tidak ada');
    assert.deepEqual(await tableRows(), [['Tidak ada data murid yang cocok.']]);
    // Enter with one character asks the server nothing.
    await searchServer('a');
    await sleep(300);
    assert.equal(await badge(), '6 Murid');
    await app.setValue('#searchAnggota', '');
    assert.deepEqual(await names(), MEMBERS_7A);
  });

  await t.test('another source class lists its members', async () => {
    await app.choose('#filterAnggotaKelas', '8A (Tingkat 8)');
    await page.waitForFunction(() => document.getElementById('badgeTotalAnggota').textContent === '6 Murid');
    assert.ok((await names()).includes('Hendra Kurniawan')); // his second membership
    await app.choose('#filterAnggotaKelas', '-- Pilih Kelas Asal --');
    assert.deepEqual(await tableRows(), [['Silakan pilih kelas terlebih dahulu untuk melihat daftar anggota murid.']]);
    assert.equal(await badge(), '0 Murid');
    await app.choose('#filterAnggotaKelas', '7A (Tingkat 7)');
    await membersShown(6);
  });
});

test('students ticked across a server search move together after confirmation', async (t) => {
  if (!env) return t.skip('no test database');
  // Behind the program's back: a class renamed (the cache keeps the old
  // name until a move) and one more student in the semester (the dashboard
  // counts 29 once it is loaded again).
  sql(`UPDATE tabel_kelas SET nm_kelas = '8B Baru' WHERE rombongan_belajar_id = '${kelasId('8b')}'`);
  sql(`INSERT INTO tabel_anggotakelas (anggota_rombel_id, peserta_didik_id, semester_id, rombongan_belajar_id)
       VALUES ('a2000000-0000-4000-8000-202510510029', 'a1000000-0000-4000-8000-000000000029', '20251', '${kelasId('51')}')`);
  await openTab();
  assert.ok((await app.optionTexts('#selectTargetKelasBatch')).includes('8B (Tingkat 8)'));
  assert.equal(await text('#stat-siswa'), '28');

  await tick(anggotaId('03'));
  await tick(anggotaId('04'));
  assert.equal(await selectedCount(), '2');
  assert.deepEqual(await batchButton(), { disabled: true, text: 'Pindahkan (2 Murid)' });

  await searchServer('sari');
  await page.waitForFunction(() => document.getElementById('badgeTotalAnggota').textContent === '3 Murid Ditemukan');
  assert.deepEqual((await tableRows()).map((c) => `${c[4]}|${c[6]}`), ['Gita Permatasari|7B', 'indah sari wulandari|7B', 'Kartika Sari|8A']);
  await tick(anggotaId('12'));
  assert.equal(await selectedCount(), '3');

  // A search that finds nothing leaves list and badge alone.
  await searchServer('tidak ada yang begini');
  await sleep(300);
  assert.equal(await badge(), '3 Murid Ditemukan');
  await app.setValue('#searchAnggota', '');
  assert.equal((await tableRows()).length, 3);

  // Without a target the button stays off; with one it names the count.
  await app.choose('#selectTargetKelasBatch', '9A (Tingkat 9)');
  assert.deepEqual(await batchButton(), { disabled: false, text: 'Pindahkan (3 Murid)' });

  await page.click('#btnPindahBatch');
  const dialog = await app.dialog();
  assert.match(dialog, /Konfirmasi Pindah Kelas[\s\S]*Apakah Anda yakin ingin memindahkan 3 murid ke 9A\?/);
  assert.deepEqual(
    await page.evaluate(() => [
      document.querySelector('.swal2-confirm').textContent,
      document.querySelector('.swal2-cancel').textContent,
      !!document.querySelector('.swal2-icon.swal2-warning.swal2-icon-show'),
    ]),
    ['Ya, Pindahkan!', 'Batal', true],
  );
  await app.cancel();
  await sleep(300);
  assert.doesNotMatch(app.log(), /Berhasil memindahkan/);
  assert.equal(await selectedCount(), '3');

  await page.click('#btnPindahBatch');
  await app.dialog();
  await app.confirm();
  assert.match(await app.toast(), /Berhasil[\s\S]*Berhasil memindahkan 3 murid ke 9A\./);
  await app.waitForLog(new RegExp(`\\[INFO\\] Berhasil memindahkan 3 murid ke 9A \\(rombel: ${kelasId('9a')}\\)`));
  for (const nn of ['03', '04', '12']) assert.equal(kelasOf(anggotaId(nn)), kelasId('9a'), nn);

  // The source class is loaded again, the selection is gone, the class
  // lists come from a fresh class list, the dashboard from fresh figures.
  await page.waitForFunction(() => document.getElementById('badgeTotalAnggota').textContent === '4 Murid');
  assert.equal(await app.chosenText('#filterAnggotaKelas'), '7A (Tingkat 7)');
  assert.deepEqual(await names(), ['ahmad rizki maulana', 'Dimas Saputra', 'Rafi Ardiansyah', 'Zahra Aulia Putri']);
  assert.equal(await selectedCount(), '0');
  assert.deepEqual(await ticked(), []);
  assert.deepEqual(await batchButton(), { disabled: true, text: 'Pindahkan (0 Murid)' });
  assert.equal(await app.chosenText('#selectTargetKelasBatch'), '-- Pilih Kelas Tujuan --');
  assert.ok((await app.optionTexts('#selectTargetKelasBatch')).includes('8B Baru (Tingkat 8)'));
  await page.waitForFunction(() => document.getElementById('stat-siswa').textContent === '29');
});

test('the move dialog offers the other classes and moves one student with her report rows', async (t) => {
  if (!env) return t.skip('no test database');
  await openMoveDialog(anggotaId('01'));
  assert.deepEqual(
    await page.evaluate(() => ['pindahAnggotaRombelId', 'pindahNamaSiswa', 'pindahKelasAsal'].map((id) => document.getElementById(id).value)),
    [anggotaId('01'), 'Zahra Aulia Putri', '7A'],
  );
  assert.deepEqual(await app.optionTexts('#pindahSelectKelasTujuan'), [
    '-- Pilih Kelas Tujuan --', '7B (Tingkat 7)', '8A (Tingkat 8)', '8B Baru (Tingkat 8)', '9A (Tingkat 9)',
  ]);

  await page.click('#btnSimpanPindahSingle');
  assert.match(await app.toast(), /Peringatan[\s\S]*Pilih kelas tujuan terlebih dahulu\./);
  assert.equal(await app.modalOpen('modalPindahSiswa'), true);

  await app.choose('#pindahSelectKelasTujuan', '7B (Tingkat 7)');
  await page.click('#btnSimpanPindahSingle');
  assert.match(await app.toast(), /Berhasil[\s\S]*Berhasil memindahkan 1 murid ke 7B\./);
  await app.modalClosed('modalPindahSiswa');
  assert.deepEqual(
    await page.$eval('#btnSimpanPindahSingle', (b) => [b.disabled, b.textContent.trim(), !!b.querySelector('i.bx-check')]),
    [false, 'Simpan Perubahan', true],
  );
  assert.equal(kelasOf(anggotaId('01')), kelasId('7b'));
  // Her formative marks (one was already on 7B) and descriptions followed.
  assert.equal(
    sql(`SELECT string_agg(DISTINCT rombongan_belajar_id::text, ',') FROM (
           SELECT rombongan_belajar_id FROM tabel_nilai_formatif WHERE peserta_didik_id = 'a1000000-0000-4000-8000-000000000001'
           UNION ALL SELECT rombongan_belajar_id FROM tabel_ptspas WHERE anggota_rombel_id = '${anggotaId('01')}') r`),
    kelasId('7b'),
  );
  await page.waitForFunction(() => document.getElementById('badgeTotalAnggota').textContent === '3 Murid');
});

test('a refused move says why and keeps the selection', async (t) => {
  if (!env) return t.skip('no test database');
  sql(`CREATE FUNCTION uji_tolak() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'uji: ditolak'; END $$;
       CREATE TRIGGER uji BEFORE UPDATE ON tabel_ptspas FOR EACH ROW EXECUTE FUNCTION uji_tolak()`);
  try {
    await tick(anggotaId('02'));
    await app.choose('#selectTargetKelasBatch', '8A (Tingkat 8)');
    await page.click('#btnPindahBatch');
    await app.dialog();
    await app.confirm();
    assert.match(await app.toast(), /Gagal[\s\S]*Gagal menyimpan perubahan ke database: uji: ditolak/);
    assert.equal(kelasOf(anggotaId('02')), kelasId('7a'));
    assert.equal(await selectedCount(), '1');
    assert.deepEqual(await ticked(), [anggotaId('02')]);
    await page.waitForFunction(() => !document.getElementById('btnPindahBatch').disabled);
    assert.deepEqual(await batchButton(), { disabled: false, text: 'Pindahkan (1 Murid)' });
  } finally {
    sql('DROP TRIGGER uji ON tabel_ptspas');
  }
});

test('a new login with another semester rebuilds the class selects', async (t) => {
  if (!env) return t.skip('no test database');
  await app.logout();
  await app.login({ semesterId: '20242' });
  await openTab();
  const values = await page.$$eval('#filterAnggotaKelas option', (options) => options.map((o) => o.value));
  assert.deepEqual(values, ['', ...['7a', '7b', '8a', '8b', '9a'].map((kode) => kelasId(kode, '20242'))]);
  assert.deepEqual(await app.optionTexts('#selectTargetKelasBatch'), ['-- Pilih Kelas Tujuan --', ...KELAS_20251]);
  assert.equal(await badge(), '5 Murid');
  assert.deepEqual(await names(), ['Joko Susilo', 'Kartika Sari', 'Lukman Hakim', 'Maya Puspita', 'Nanda Pratiwi']);
  assert.equal(await selectedCount(), '0');
});
