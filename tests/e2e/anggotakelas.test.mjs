// The class membership tab in the real program against a copy of the
// fixture: the class selects, the member table with its filter and server
// search, ticking across searches, the batch move with its confirmation, the
// move dialog, a refused move, and a new login with another semester. The
// suite writes, so it owns its database and drops it afterwards.
import assert from 'node:assert/strict';
import { sleep } from './harness.mjs';
import { fixtureSuite } from './suite.mjs';

const kelasId = (kode, semester = '20251') => `ce000000-0000-4000-8000-${semester}00000${kode}`;
const anggotaId = (nn, semester = '20251') => `a2000000-0000-4000-8000-${semester}00100${nn}`;

// The regular classes of 20251 as the selects show them.
const KELAS_20251 = ['7A (Tingkat 7)', '7B (Tingkat 7)', '8A (Tingkat 8)', '8B (Tingkat 8)', '9A (Tingkat 9)'];
// 7A of 20251 in the server's collation.
const MEMBERS_7A = ['ahmad rizki maulana', 'Bagas Prasetyo', 'Citra Dewi Anggraini', 'Dimas Saputra', 'Rafi Ardiansyah', 'Zahra Aulia Putri'];

let app;
let anggota;
const { test, sql } = fixtureSuite('anggota', {
  async ready(started) {
    app = started;
    anggota = app.anggotakelas;
    await anggota.open();
  },
});

const classOf = (id) => sql(`SELECT rombongan_belajar_id FROM tabel_anggotakelas WHERE anggota_rombel_id = '${id}'`);

test('opening the tab chooses the first regular class and lists its members', async (t) => {
  assert.deepEqual(await anggota.optionTexts('asal'), ['-- Pilih Kelas Asal --', ...KELAS_20251]);
  assert.deepEqual(await anggota.optionTexts('tujuan'), ['-- Pilih Kelas Tujuan --', ...KELAS_20251]);
  assert.equal(await anggota.chosenText('asal'), '7A (Tingkat 7)');
  assert.equal(await anggota.count(), '6 Murid');
  assert.equal(await anggota.text('selectedLabel'), '0\u00a0murid dipilih');
  assert.deepEqual(await anggota.button('pindah'), { disabled: true, text: 'Pindahkan (0 Murid)' });

  const rows = await anggota.rows();
  assert.deepEqual(rows.map((cells) => cells[4]), MEMBERS_7A);
  assert.deepEqual(rows[0], ['', '1', '25002', '0128450102', 'ahmad rizki maulana', 'L', '7A', 'Pindah']);
  // No NIS, NISN or sex: dashes, and the "P" badge.
  assert.deepEqual(rows[4], ['', '5', '-', '-', 'Rafi Ardiansyah', 'P', '7A', 'Pindah']);
  assert.deepEqual(await anggota.badgeClasses(5), ['badge badge-soft-danger', 'badge badge-soft-info']);

  await t.test('typing filters the rows, the count stays', async () => {
    for (const [typed, expected] of [['DIMAS', ['Dimas Saputra']], ['25003', ['Bagas Prasetyo']], ['0128450104', ['Citra Dewi Anggraini']]]) {
      await anggota.setValue('search', typed);
      assert.deepEqual(await anggota.names(), expected, typed);
      assert.equal(await anggota.count(), '6 Murid');
    }
    await anggota.setValue('search', 'tidak ada');
    assert.deepEqual(await anggota.rows(), [['Tidak ada data murid yang cocok.']]);
    // Enter with one character asks the server nothing.
    await anggota.searchServer('a');
    await sleep(300);
    assert.equal(await anggota.count(), '6 Murid');
    await anggota.setValue('search', '');
    assert.deepEqual(await anggota.names(), MEMBERS_7A);
  });

  await t.test('another source class lists its members', async () => {
    await anggota.choose('asal', '8A (Tingkat 8)');
    await anggota.waitText('count', '6 Murid');
    assert.ok((await anggota.names()).includes('Hendra Kurniawan')); // his second membership
    await anggota.choose('asal', '-- Pilih Kelas Asal --');
    assert.deepEqual(await anggota.rows(), [['Silakan pilih kelas terlebih dahulu untuk melihat daftar anggota murid.']]);
    assert.equal(await anggota.count(), '0 Murid');
    await anggota.choose('asal', '7A (Tingkat 7)');
    await anggota.membersShown(6);
  });
});

test('students ticked across a server search move together after confirmation', async (t) => {
  // Behind the program's back: a class renamed (the tab's class list keeps the old
  // name until a move) and one more student in the semester (the dashboard
  // counts 29 once it is loaded again).
  sql(`UPDATE tabel_kelas SET nm_kelas = '8B Baru' WHERE rombongan_belajar_id = '${kelasId('8b')}'`);
  sql(`INSERT INTO tabel_anggotakelas (anggota_rombel_id, peserta_didik_id, semester_id, rombongan_belajar_id)
       VALUES ('a2000000-0000-4000-8000-202510510029', 'a1000000-0000-4000-8000-000000000029', '20251', '${kelasId('51')}')`);
  await anggota.open();
  assert.ok((await anggota.optionTexts('tujuan')).includes('8B (Tingkat 8)'));
  assert.equal(await app.dashboard.text('siswa'), '28');

  await anggota.tick(anggotaId('03'));
  await anggota.tick(anggotaId('04'));
  assert.equal(await anggota.selectedCount(), '2');
  assert.deepEqual(await anggota.button('pindah'), { disabled: true, text: 'Pindahkan (2 Murid)' });

  await anggota.searchServer('sari');
  await anggota.waitText('count', '3 Murid Ditemukan');
  assert.deepEqual((await anggota.rows()).map((c) => `${c[4]}|${c[6]}`), ['Gita Permatasari|7B', 'indah sari wulandari|7B', 'Kartika Sari|8A']);
  await anggota.tick(anggotaId('12'));
  assert.equal(await anggota.selectedCount(), '3');

  // A search that finds nothing leaves list and badge alone.
  await anggota.searchServer('tidak ada yang begini');
  await sleep(300);
  assert.equal(await anggota.count(), '3 Murid Ditemukan');
  await anggota.setValue('search', '');
  assert.equal((await anggota.rows()).length, 3);

  // Without a target the button stays off; with one it names the count.
  await anggota.choose('tujuan', '9A (Tingkat 9)');
  assert.deepEqual(await anggota.button('pindah'), { disabled: false, text: 'Pindahkan (3 Murid)' });

  await anggota.click('pindah');
  const dialog = await app.dialog();
  assert.match(dialog, /Konfirmasi Pindah Kelas[\s\S]*Apakah Anda yakin ingin memindahkan 3 murid ke 9A\?/);
  const parts = await app.dialogParts();
  assert.deepEqual([parts.confirm, parts.cancel, parts.icon], ['Ya, Pindahkan!', 'Batal', 'warning']);
  await app.cancel();
  await sleep(300);
  assert.doesNotMatch(app.log(), /Berhasil memindahkan/);
  assert.equal(await anggota.selectedCount(), '3');

  await anggota.click('pindah');
  await app.dialog();
  await app.confirm();
  assert.match(await app.toast(), /Berhasil[\s\S]*Berhasil memindahkan 3 murid ke 9A\./);
  await app.waitForLog(new RegExp(`\\[INFO\\] Berhasil memindahkan 3 murid ke 9A \\(rombel: ${kelasId('9a')}\\)`));
  for (const nn of ['03', '04', '12']) assert.equal(classOf(anggotaId(nn)), kelasId('9a'), nn);

  // The source class is loaded again, the selection is gone, the class
  // lists come from a fresh class list, the dashboard from fresh figures.
  await anggota.waitText('count', '4 Murid');
  assert.equal(await anggota.chosenText('asal'), '7A (Tingkat 7)');
  assert.deepEqual(await anggota.names(), ['ahmad rizki maulana', 'Dimas Saputra', 'Rafi Ardiansyah', 'Zahra Aulia Putri']);
  assert.equal(await anggota.selectedCount(), '0');
  assert.deepEqual(await anggota.ticked(), []);
  assert.deepEqual(await anggota.button('pindah'), { disabled: true, text: 'Pindahkan (0 Murid)' });
  assert.equal(await anggota.chosenText('tujuan'), '-- Pilih Kelas Tujuan --');
  assert.ok((await anggota.optionTexts('tujuan')).includes('8B Baru (Tingkat 8)'));
  await app.dashboard.waitFigure('siswa', '29');
});

test('the move dialog offers the other classes and moves one student with her report rows', async (t) => {
  await anggota.openMove(anggotaId('01'));
  assert.deepEqual(
    await anggota.values(['idPindah', 'namaPindah', 'asalPindah']),
    [anggotaId('01'), 'Zahra Aulia Putri', '7A'],
  );
  assert.deepEqual(await anggota.optionTexts('tujuanPindah'), [
    '-- Pilih Kelas Tujuan --', '7B (Tingkat 7)', '8A (Tingkat 8)', '8B Baru (Tingkat 8)', '9A (Tingkat 9)',
  ]);

  await anggota.click('simpanPindah');
  assert.match(await app.toast(), /Peringatan[\s\S]*Pilih kelas tujuan terlebih dahulu\./);
  assert.equal(await anggota.dialogOpen('pindah'), true);

  await anggota.choose('tujuanPindah', '7B (Tingkat 7)');
  await anggota.click('simpanPindah');
  assert.match(await app.toast(), /Berhasil[\s\S]*Berhasil memindahkan 1 murid ke 7B\./);
  await anggota.dialogClosed('pindah');
  assert.deepEqual(
    await anggota.saveButtonParts('simpanPindah'),
    [false, 'Simpan Perubahan', true],
  );
  assert.equal(classOf(anggotaId('01')), kelasId('7b'));
  // Her formative marks (one was already on 7B) and descriptions followed.
  assert.equal(
    sql(`SELECT string_agg(DISTINCT rombongan_belajar_id::text, ',') FROM (
           SELECT rombongan_belajar_id FROM tabel_nilai_formatif WHERE peserta_didik_id = 'a1000000-0000-4000-8000-000000000001'
           UNION ALL SELECT rombongan_belajar_id FROM tabel_ptspas WHERE anggota_rombel_id = '${anggotaId('01')}') r`),
    kelasId('7b'),
  );
  await anggota.waitText('count', '3 Murid');
});

test('a refused move says why and keeps the selection', async (t) => {
  sql(`CREATE FUNCTION uji_tolak() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'uji: ditolak'; END $$;
       CREATE TRIGGER uji BEFORE UPDATE ON tabel_ptspas FOR EACH ROW EXECUTE FUNCTION uji_tolak()`);
  try {
    await anggota.tick(anggotaId('02'));
    await anggota.choose('tujuan', '8A (Tingkat 8)');
    await anggota.click('pindah');
    await app.dialog();
    await app.confirm();
    assert.match(await app.toast(), /Gagal[\s\S]*Gagal menyimpan perubahan ke database: uji: ditolak/);
    assert.equal(classOf(anggotaId('02')), kelasId('7a'));
    assert.equal(await anggota.selectedCount(), '1');
    assert.deepEqual(await anggota.ticked(), [anggotaId('02')]);
    await anggota.waitDisabled('pindah', false);
    assert.deepEqual(await anggota.button('pindah'), { disabled: false, text: 'Pindahkan (1 Murid)' });
  } finally {
    sql('DROP TRIGGER uji ON tabel_ptspas');
  }
});

test('a new login with another semester rebuilds the class selects', async (t) => {
  await app.logout();
  await app.login({ semesterId: '20242' });
  await anggota.open();
  const values = await anggota.optionValues('asal');
  assert.deepEqual(values, ['', ...['7a', '7b', '8a', '8b', '9a'].map((kode) => kelasId(kode, '20242'))]);
  assert.deepEqual(await anggota.optionTexts('tujuan'), ['-- Pilih Kelas Tujuan --', ...KELAS_20251]);
  assert.equal(await anggota.count(), '5 Murid');
  assert.deepEqual(await anggota.names(), ['Joko Susilo', 'Kartika Sari', 'Lukman Hakim', 'Maya Puspita', 'Nanda Pratiwi']);
  assert.equal(await anggota.selectedCount(), '0');
});
