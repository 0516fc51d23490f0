// The report-card readiness card on the dashboard in the real program: what
// it shows on the fixture, the examples, a repair made through the linked
// tab and through the re-alignment, and the card's count dropping after
// each. The suite writes, so it owns its database.
import assert from 'node:assert/strict';
import { fixtureSuite } from './suite.mjs';

let app;
let dashboard;
const { test, sql } = fixtureSuite('kesiapan', {
  async ready(started) {
    app = started;
    dashboard = app.dashboard;
  },
});

test('the card lists every problem of the fixture with its count', async (t) => {
  assert.equal(await dashboard.cardRead(), 'Belum siap: 5 harus diperbaiki, 5 peringatan');
  assert.deepEqual(await dashboard.checks(), [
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
  assert.equal(await dashboard.hasCheckButton('nisn_ganda', 'perbaiki'), false);
});

test('the examples open from the keyboard and name the students', async (t) => {
  await dashboard.pressCheckWithKeyboard('kelas_ganda', 'contoh');
  const text = await app.dialog();
  assert.match(text, /Murid di lebih dari satu kelas \(1\)/);
  assert.match(text, /Hendra Kurniawan\s+7B, 8A\s+Anggota 2 kelas reguler: 7B, 8A/);
  await app.confirm();
  await app.dialogsGone();
});

test('a homeroom teacher set through the linked tab drops the check', async (t) => {
  await dashboard.pressCheck('wali_kelas_kosong', 'perbaiki');
  await app.kelas.waitActive();
  assert.equal(await app.kelas.value('search'), 'belum diatur');
  const listed = await app.until(() => app.kelas.rows(), (r) => r.length > 0 && r[0].length > 1);
  assert.ok(listed.some((cells) => cells[1] === '8B'), JSON.stringify(listed));
  assert.ok(listed.every((cells) => cells[4] === 'Belum Diatur'), 'only classes without a homeroom teacher');

  await app.kelas.openEdit('ce000000-0000-4000-8000-20251000008b');
  await app.kelas.choose('guru', 'Drs. Suryanto, M.Pd.');
  await app.kelas.click('simpan');
  assert.match(await app.toast(), /Berhasil/);
  await app.kelas.dialogClosed('edit');

  await dashboard.open();
  assert.equal(await dashboard.cardRead(), 'Belum siap: 4 harus diperbaiki, 5 peringatan');
  assert.equal((await dashboard.checks()).find(([kode]) => kode === 'wali_kelas_kosong'), undefined);
});

test('the student tab opens with the condition filter of the check', async (t) => {
  await dashboard.pressCheck('diterima_kosong', 'perbaiki');
  await app.murid.waitActive();
  await app.until(() => app.murid.count(), (text) => text === '7 Murid');
  assert.equal(await app.murid.value('kondisi'), 'diterima_kosong');
  assert.equal(await app.murid.chosenText('kelas'), '-- Semua Kelas --');
  await dashboard.open();
});

test('the assignment tab opens searched for assignments without a teacher', async () => {
  await dashboard.pressCheck('pengampu_kosong', 'perbaiki');
  await app.pembelajaran.waitActive();
  assert.equal(await app.pembelajaran.value('search'), 'belum diatur');
  const listed = await app.until(() => app.pembelajaran.rows(), (r) => r.length > 0 && r[0].length > 1);
  assert.ok(listed.every((cells) => cells[3] === 'Belum Diatur'), JSON.stringify(listed));
  await dashboard.open();
});

test('re-aligning the report rows asks first, then the check is gone', async (t) => {
  await dashboard.cardRead();
  await dashboard.pressCheck(null, 'selaraskan');
  assert.match(await app.dialog(), /Selaraskan Data Rapor\?[\s\S]*Data rapor 1 murid akan dipindahkan ke kelas murid masing-masing\./);
  await app.confirm();
  assert.match(await app.toast(), /Berhasil[\s\S]*diselaraskan/);
  await app.until(() => dashboard.checks(), (list) => !list.some(([kode]) => kode === 'rapor_tidak_ikut'));
  assert.equal(await dashboard.summary(), 'Belum siap: 3 harus diperbaiki, 5 peringatan');
  assert.equal(
    sql("SELECT rombongan_belajar_id FROM tabel_nilai_formatif WHERE id_nilai_formatif = 'd2000000-0000-4000-8000-000000000101'"),
    'ce000000-0000-4000-8000-20251000007a',
  );
});
