// The student tab in the real program against a copy of the fixture: the
// table with its filters and search, the edit dialog and the two bulk
// completions through their dialogs. The suite writes, so it owns its
// database and drops it afterwards.
import assert from 'node:assert/strict';
import { sleep } from './harness.mjs';
import { fixtureSuite } from './suite.mjs';

const JOKO = 'a1000000-0000-4000-8000-000000000011';
const ZAHRA = 'a1000000-0000-4000-8000-000000000001';

// GetMuridList("20251") of the fixture, in order.
const FIXTURE_ORDER = [
  'Bagas Prasetyo', 'Citra Dewi Anggraini', 'Dimas Saputra', 'Rafi Ardiansyah', 'Zahra Aulia Putri', 'ahmad rizki maulana',
  'Eka Nurhaliza', 'Fajar Ramadhan', 'Gita Permatasari', 'Hendra Kurniawan', 'indah sari wulandari',
  'Joko Susilo', 'Kartika Sari', 'Lukman Hakim', 'Maya Puspita', 'Nanda Pratiwi',
  'Oki Setiawan', 'Putri Rahmawati', 'Rangga Aditya', 'Salsabila Nur Fadilah', 'Teguh Wibowo',
  'Adi Nugroho', 'Umi Kalsum', 'Vina Oktaviani', 'Wahyu Hidayat', 'Yoga Pamungkas', 'Yusuf Maulana',
];

let app;
let murid;
const { test, sql } = fixtureSuite('murid', {
  async ready(started) {
    app = started;
    murid = app.murid;
    await murid.open();
  },
});

test('the table lists the active students with their class filter and count', async (t) => {
  assert.deepEqual(await murid.names(), FIXTURE_ORDER);
  assert.equal(await murid.count(), '27 Murid');
  assert.deepEqual(await murid.optionTexts('kelas'), ['-- Semua Kelas --', '7A', '7B', '8A', '8B', '9A']);

  const rows = await murid.rows();
  // Rafi Ardiansyah has no NIS, NISN, sex or complement row.
  assert.deepEqual(rows[3], ['4', 'Rafi Ardiansyah', '- / -', '-', '7A', 'Belum Diatur', 'Kosong', 'Kosong', 'Ubah']);
  // Bagas Prasetyo's status is only blanks.
  assert.deepEqual(rows[0], ['1', 'Bagas Prasetyo', '25003 / 0128450103', 'L', '7A', 'Belum Diatur', 'Kosong', 'Kosong', 'Ubah']);
  assert.deepEqual(rows[1].slice(3, 8), ['P', '7A', 'Anak Angkat', 'VII', 'Terisi']);
  assert.deepEqual(await murid.badgeClasses(2), [
    'badge badge-soft-danger',
    'badge badge-soft-success',
    'badge badge-soft-success',
    'badge badge-soft-success',
  ]);
});

test('filters and search, typed key by key', async (t) => {
  // Counts of the fixture: 8 students without a status, 7 without an
  // admitted grade, 13 without a parents' address (4 of them in 7A).
  const cases = [
    ['"7a" finds the students of class 7A', { search: '7a' }, FIXTURE_ORDER.slice(0, 6)],
    ['upper-case search inside names', { search: 'SARI' }, ['Gita Permatasari', 'indah sari wulandari', 'Kartika Sari']],
    ['search by NISN', { search: '0118450111' }, ['Joko Susilo']],
    ['class filter', { kelas: '8B' }, FIXTURE_ORDER.slice(16, 21)],
    ['no status', { kondisi: 'status_kosong' }, ['Bagas Prasetyo', 'Dimas Saputra', 'Rafi Ardiansyah', 'Eka Nurhaliza', 'indah sari wulandari', 'Nanda Pratiwi', 'Teguh Wibowo', 'Yusuf Maulana']],
    ['no admitted grade', { kondisi: 'diterima_kosong' }, ['Bagas Prasetyo', 'Dimas Saputra', 'Rafi Ardiansyah', 'ahmad rizki maulana', 'indah sari wulandari', 'Lukman Hakim', 'Teguh Wibowo']],
    ['no parents address, all classes', { kondisi: 'ortu_kosong' }, 13],
    ['no parents address in 7A', { kelas: '7A', kondisi: 'ortu_kosong' }, ['Bagas Prasetyo', 'Dimas Saputra', 'Rafi Ardiansyah', 'ahmad rizki maulana']],
    ['filters and search together', { kelas: '7A', kondisi: 'ortu_kosong', search: 'ra' }, ['Bagas Prasetyo', 'Dimas Saputra', 'Rafi Ardiansyah']],
  ];
  for (const [name, filters, expected] of cases) {
    await t.test(name, async () => {
      await murid.setFilters(filters);
      const shown = await murid.names();
      if (typeof expected === 'number') assert.equal(shown.length, expected);
      else assert.deepEqual(shown, expected);
      assert.equal(await murid.count(), `${shown.length} Murid`);
    });
  }
  await t.test('nothing found: one muted row and "0 Murid"', async () => {
    await murid.setFilters({ search: 'tidak ada yang begini' });
    assert.deepEqual(await murid.rows(), [['Tidak ada data murid yang cocok.']]);
    const cell = await murid.messageCell();
    assert.deepEqual([cell.colSpan, cell.className], [9, 'text-center py-4 text-muted']);
    assert.equal(await murid.count(), '0 Murid');
  });
  await t.test('the filters survive opening the tab again', async () => {
    await murid.setFilters({ kelas: '9A', kondisi: 'status_kosong' });
    await murid.open();
    assert.deepEqual(await murid.names(), ['Yusuf Maulana']);
    assert.equal(await murid.chosenText('kelas'), '9A');
  });
  await murid.setFilters();
});

test('Perbaiki Pelengkap asks with counts of the whole list and fills the gaps', async (t) => {
  await murid.setFilters({ kelas: '8A' });

  await murid.click('perbaiki');
  const text = await app.dialog();
  for (const line of [
    'Perbaiki Pelengkap Murid?',
    'Total murid aktif: 27',
    'Status Anak kosong: 8 (diisi Anak Kandung)',
    'Diterima di Kelas kosong: 7 (diisi VII)',
    'Data yang sudah terisi sebelumnya tidak akan tertimpa.',
  ]) {
    assert.ok(text.includes(line), `dialog lacks: ${line}`);
  }
  const parts = await app.dialogParts();
  assert.deepEqual(
    [parts.confirm, parts.cancel, parts.confirmStyled, parts.titleStyled, parts.icon],
    ['Ya, Perbaiki', 'Batal', true, true, 'question'],
  );

  // Cancelling sends nothing.
  await app.cancel();
  await sleep(300);
  assert.doesNotMatch(app.log(), /PerbaikiPelengkap semester=/);

  await murid.click('perbaiki');
  await app.dialog();
  await app.confirm();
  assert.match(await app.toast(), /Berhasil[\s\S]*Pelengkap diperbarui: Status Anak \(8 murid\) & Diterima di Kelas \(7 murid\)\./);
  await app.waitForLog(/PerbaikiPelengkap semester=20251 -> status=8, diterima=7/);
  assert.equal(await murid.disabled('perbaiki'), false);

  await murid.untilEveryStudent((m) => m.status_dalam_kel.trim() && m.diterima_kelas.trim());
  assert.equal(await murid.chosenText('kelas'), '8A');
  await murid.setFilters({ kondisi: 'status_kosong' });
  assert.equal(await murid.count(), '0 Murid');
  await murid.setFilters();
  const row = (await murid.rows()).find((cells) => cells[1] === 'Rafi Ardiansyah');
  assert.deepEqual(row.slice(5, 7), ['Anak Kandung', 'VII']);
});

test('Isi Alamat Ortu asks for the mode and copies the addresses', async (t) => {
  // 21 of the 27 students have an address of their own; 13 have no
  // parents' address.
  await murid.click('isiAlamat');
  const text = await app.dialog();
  for (const line of [
    'Isi Alamat Ortu',
    'Menyalin Alamat Siswa ke Alamat Ortu untuk murid aktif.',
    'Siap disalin: 21 murid · Alamat Ortu kosong: 13 murid.',
    '6 murid belum punya alamat siswa (bisa jalankan Tarik Alamat terlebih dahulu).',
    'Mode Pembaruan',
  ]) {
    assert.ok(text.includes(line), `dialog lacks: ${line}`);
  }
  assert.deepEqual(await murid.modeChoices(), [['swalModeOrtuKosong', 'kosong', true], ['swalModeOrtuSemua', 'semua', false]]);
  assert.equal((await app.dialogParts()).confirm, 'Salin Sekarang');

  await app.confirm();
  assert.match(await app.toast(), /Berhasil[\s\S]*untuk 10 murid aktif\./);
  await app.waitForLog(/IsiAlamatOrtu semester=20251 timpa=false -> 10 murid diperbarui/);
  await murid.waitCount('27 Murid');
  await murid.setFilters({ kondisi: 'ortu_kosong' });
  await murid.waitCount('3 Murid');
  await murid.setFilters();

  // The other choice overwrites every parents' address that has a source.
  sql(`UPDATE tabel_siswa_pelengkap SET alamat_ortu = 'Alamat lama' WHERE peserta_didik_id = '${ZAHRA}'`);
  await murid.click('isiAlamat');
  assert.ok((await app.dialog()).includes('Alamat Ortu kosong: 3 murid.'));
  await murid.chooseOverwrite();
  await app.confirm();
  assert.match(await app.toast(), /untuk 21 murid aktif\./);
  await app.waitForLog(/IsiAlamatOrtu semester=20251 timpa=true -> 21 murid diperbarui/);
  assert.equal(sql(`SELECT alamat_ortu FROM tabel_siswa_pelengkap WHERE peserta_didik_id = '${ZAHRA}'`), 'Jl. Melati No. 4, Karangsari');
});

test('editing a student saves every field and reloads the table in the same class', async (t) => {
  await murid.setFilters({ kelas: '8A' });
  await murid.openEdit(JOKO);
  assert.deepEqual(
    await murid.editValues(['id', 'nama', 'nisNisn', 'namaKelas', 'alamatSiswa', 'statusKel', 'anakKe', 'diterimaKelas', 'sekolahAsal']),
    [JOKO, 'Joko Susilo', '24011 / 0118450111', '8A', 'Jl. Pahlawan No. 21', 'Anak Kandung', '1', 'VII', 'SD Negeri 1 Karangsari'],
  );

  await murid.setValue('alamatSiswa', '  Jl. Baru No. 5  ');
  await murid.click('salinAlamat');
  assert.match(await app.toast(), /Disalin[\s\S]*Alamat siswa disalin ke Alamat Ortu\./);
  assert.equal(await murid.value('alamatOrtu'), 'Jl. Baru No. 5');
  await murid.select('statusKel', 'Anak Tiri');
  await murid.setValue('anakKe', '3');
  await murid.select('diterimaKelas', 'VIII');
  await murid.setValue('sekolahAsal', 'MI Baru');
  await murid.setValue('teleponOrtu', '0899');
  await murid.setValue('alamatWali', 'Jl. Wali');
  await murid.setValue('teleponWali', '');

  await murid.click('simpan');
  assert.match(await app.toast(), /Berhasil[\s\S]*Data murid berhasil diperbarui\./);
  await murid.dialogClosed('edit');
  assert.deepEqual(await murid.saveButton(), [false, 'Simpan Perubahan', true]);

  assert.equal(
    sql(`SELECT concat_ws('|', s.alamat_siswa, p.status_dalam_kel, p.anak_ke, p.diterima_kelas, p.sekolah_asal, p.alamat_ortu, p.telepon_ortu, p.alamat_wali, coalesce(p.telepon_wali, 'NULL'))
         FROM tabel_siswa s JOIN tabel_siswa_pelengkap p USING (peserta_didik_id) WHERE s.peserta_didik_id = '${JOKO}'`),
    'Jl. Baru No. 5|Anak Tiri|3|VIII|MI Baru|Jl. Baru No. 5|0899|Jl. Wali|NULL',
  );
  await app.until(() => murid.student(JOKO), (m) => m.status_dalam_kel === 'Anak Tiri');
  assert.equal(await murid.chosenText('kelas'), '8A');
  const row = (await murid.rows()).find((cells) => cells[1] === 'Joko Susilo');
  assert.deepEqual(row.slice(4, 8), ['8A', 'Anak Tiri', 'VIII', 'Terisi']);
  assert.equal((await murid.rows()).length, 5);
});

test('an out-of-range child order is held back by the form', async (t) => {
  const cases = [['1000'], ['-1'], ['1.5']];
  await murid.openEdit(JOKO);
  for (const [value] of cases) {
    await t.test(value, async () => {
      await murid.setValue('anakKe', value);
      await murid.click('simpan');
      await sleep(300);
      assert.equal((await murid.validity('anakKe')).valid, false);
      assert.ok(await murid.dialogOpen('edit'), 'the dialog stays open');
      assert.equal(sql(`SELECT anak_ke FROM tabel_siswa_pelengkap WHERE peserta_didik_id = '${JOKO}'`), '3');
    });
  }
  await murid.cancelDialog('edit');
});

test('a stored value the selects do not offer is shown and saved unchanged', async (t) => {
  sql(`UPDATE tabel_siswa_pelengkap SET status_dalam_kel = 'Anak Asuh', diterima_kelas = 'X' WHERE peserta_didik_id = '${JOKO}'`);
  await murid.open();
  await murid.openEdit(JOKO);
  const selects = () => murid.editSelects();
  assert.deepEqual(await selects(), [['Anak Asuh', 'Anak Asuh', 5], ['X', 'X', 5]]);
  await murid.setValue('teleponOrtu', '0811');
  await murid.click('simpan');
  assert.match(await app.toast(), /Berhasil/);
  await murid.dialogClosed('edit');
  assert.equal(
    sql(`SELECT concat_ws('|', status_dalam_kel, diterima_kelas, telepon_ortu) FROM tabel_siswa_pelengkap WHERE peserta_didik_id = '${JOKO}'`),
    'Anak Asuh|X|0811',
  );

  // The next opening, for a student with offered values, drops the extra options.
  await murid.setFilters({ kelas: '7A' });
  await murid.openEdit(ZAHRA);
  assert.deepEqual(await selects(), [['Anak Kandung', 'Anak Kandung', 4], ['VII', 'VII', 4]]);
  await murid.closeDialog('edit');
});

test('a refused save keeps the dialog open with its values', async (t) => {
  await murid.setFilters({ kelas: '7A' });
  await murid.openEdit(ZAHRA);
  // A text the backend refuses though the form lets it through: the
  // dialog's id no longer names a valid student.
  await murid.putValue('id', 'bukan-uuid');
  await murid.setValue('sekolahAsal', 'Tidak tersimpan');
  await murid.click('simpan');
  assert.match(await app.toast(), /Gagal[\s\S]*Gagal membaca data murid: /);
  assert.ok(await murid.dialogOpen('edit'));
  assert.equal(await murid.value('sekolahAsal'), 'Tidak tersimpan');
  assert.equal(await murid.disabled('simpan'), false);
  await murid.closeDialog('edit');
});

test('without the field list a save is refused by the page, and nothing is written', async () => {
  const stored = sql(`SELECT row_to_json(p)::text FROM tabel_siswa_pelengkap p WHERE peserta_didik_id = '${ZAHRA}'`);
  await murid.setFilters({ kelas: '7A' });
  await murid.openEdit(ZAHRA);
  await app.withoutStudentFields(async () => {
    await murid.click('simpan');
    assert.match(await app.toast(), /Gagal[\s\S]*Daftar kolom murid belum termuat; data tidak disimpan\./);
    assert.ok(await murid.dialogOpen('edit'));
    assert.equal(sql(`SELECT row_to_json(p)::text FROM tabel_siswa_pelengkap p WHERE peserta_didik_id = '${ZAHRA}'`), stored);
  });
  await murid.closeDialog('edit');
});

test('a save shows the row as the database now holds it, without loading the whole list', async (t) => {
  await murid.setFilters({ kelas: '8A' });
  await murid.openEdit(JOKO);
  await murid.setValue('alamatOrtu', '  Jl. Spasi No. 7  ');
  // Whether the table ever shows the loading row during the save.
  const watch = await murid.watchLoading();
  await murid.click('simpan');
  assert.match(await app.toast(), /Berhasil/);
  await murid.dialogClosed('edit');
  // The database trims what the dialog sent; the page shows the stored text.
  await app.until(() => murid.student(JOKO), (m) => m.alamat_ortu === 'Jl. Spasi No. 7');
  assert.equal(await watch.stop(), false);
  assert.equal((await murid.rows()).length, 5);
  await murid.openEdit(JOKO);
  assert.equal(await murid.value('alamatOrtu'), 'Jl. Spasi No. 7');
  await murid.closeDialog('edit');
});

test('a student moved to another class meanwhile: after the save the whole list is loaded', async (t) => {
  const [K8A, K8B] = ['ce000000-0000-4000-8000-20251000008a', 'ce000000-0000-4000-8000-20251000008b'];
  const move = (from, to) =>
    sql(`UPDATE tabel_anggotakelas SET rombongan_belajar_id = '${to}' WHERE peserta_didik_id = '${JOKO}' AND rombongan_belajar_id = '${from}'`);
  await murid.setFilters({ kelas: '8A' });
  await murid.openEdit(JOKO);
  move(K8A, K8B);
  try {
    await murid.click('simpan');
    assert.match(await app.toast(), /Berhasil/);
    await murid.dialogClosed('edit');
    await app.until(() => murid.names(), (list) => !list.includes('Joko Susilo'));
    await murid.setFilters({ kelas: '8B' });
    assert.deepEqual((await murid.rows()).find((cells) => cells[1] === 'Joko Susilo').slice(4, 5), ['8B']);
  } finally {
    move(K8B, K8A);
  }
  await murid.open();
});

test('a failed list call shows the error row and keeps the list and count', async (t) => {
  await murid.setFilters();
  const before = await murid.count();
  // A semester id that is not a text makes the bridge reject the call.
  assert.ok(await murid.openWithRejectedCall(), 'the student list is kept');
  const cell = await murid.messageCell();
  assert.deepEqual([cell.colSpan, cell.className], [9, 'text-center text-danger']);
  assert.match(cell.text, /^Gagal memuat data murid: \S/);
  assert.equal(await murid.count(), before);
});

test('a long list draws the rows in view and follows the scrolling', async (t) => {
  // 500 more students in 9A: "Siswa Banyak 001" to "500" sort between
  // Adi Nugroho and Umi Kalsum.
  sql(`INSERT INTO tabel_siswa (peserta_didik_id, nm_siswa, nis, jenis_kelamin)
       SELECT md5('banyak-' || i)::uuid, 'Siswa Banyak ' || lpad(i::text, 3, '0'), 'B' || i, 'P' FROM generate_series(1, 500) i`);
  sql(`INSERT INTO tabel_anggotakelas (anggota_rombel_id, peserta_didik_id, semester_id, rombongan_belajar_id, jenis_pendaftaran_id)
       SELECT md5('anggota-banyak-' || i)::uuid, md5('banyak-' || i)::uuid, '20251', 'ce000000-0000-4000-8000-20251000009a', 1 FROM generate_series(1, 500) i`);
  await murid.setFilters();
  await app.scrollTo('top');
  await murid.open();
  assert.equal(await murid.count(), '527 Murid');
  // The rows in view come first, the window around them a moment later,
  // and the rows in view stay the very same elements meanwhile.
  const top = await app.until(() => murid.rows(), (rows) => rows.length > 40);
  assert.ok(top.length < 100, `${top.length} rows drawn`);
  const widened = await murid.widening();
  assert.ok(widened.before < 30, `first draw: ${widened.before} rows`);
  assert.ok(widened.after > 40, `then: ${widened.after} rows`);
  assert.ok(widened.kept, 'the rows drawn first are kept');
  assert.equal(widened.name, 'Bagas Prasetyo');
  assert.deepEqual(top.slice(0, 2).map((cells) => cells.slice(0, 2)), [['1', 'Bagas Prasetyo'], ['2', 'Citra Dewi Anggraini']]);

  // At the bottom of the page the last students are drawn, in view.
  await app.scrollTo('bottom');
  await murid.waitLastRowInView(527);
  const bottom = await murid.rows();
  assert.deepEqual(bottom.at(-1).slice(0, 2), ['527', 'Yusuf Maulana']);
  const numbers = bottom.map((cells) => Number(cells[0]));
  assert.deepEqual(numbers, numbers.map((_, i) => numbers[0] + i), 'consecutive numbers');

  // The rows drawn work like any other: their edit button opens the dialog.
  await murid.openEdit('a1000000-0000-4000-8000-000000000025');
  assert.equal(await murid.value('nama'), 'Yusuf Maulana');
  await murid.closeDialog('edit');

  // While a search is typed the table keeps its height; once the window
  // has followed it is as tall as the students found.
  await murid.setFilters({ search: 'banyak' });
  assert.equal(await murid.count(), '500 Murid');
  await app.until(() => murid.rowsTall(), (rows) => rows === 500);

  // The search looks through the whole list, not only the rows drawn.
  await murid.setFilters({ search: 'banyak 007' });
  assert.deepEqual(await murid.names(), ['Siswa Banyak 007']);
  assert.equal(await murid.count(), '1 Murid');
  await murid.setFilters();
  assert.equal(await murid.count(), '527 Murid');
});
