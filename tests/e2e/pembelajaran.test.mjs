// The assignment tab in the real program against a copy of the fixture: the
// table, its subject and class filters and the search, and setting and
// clearing a subject teacher through the dialog. The suite writes, so it owns
// its database and drops it afterwards.
import assert from 'node:assert/strict';
import { fixtureSuite } from './suite.mjs';

const pemId = (code, nn) => `b4000000-0000-4000-8000-20251${code}000${nn}`;
const guruId = (tt) => `b1000000-0000-4000-8000-0000000000${tt}`;

const TEACHERS = [
  'Agus Firmansyah, S.Pd., Gr.', 'Bambang Hermawan, S.Si.', 'Dewi Sartika, S.Pd.', 'Fitri Handayani, S.Pd.',
  'Dra. Lestari Handayani', 'Nur Aini, S.Ag.', 'Rina Marlina, S.Pd.', 'Siti Nurjanah', 'Drs. Suryanto, M.Pd.',
];
const KOSONGKAN = '-- Kosongkan (Belum Ada Guru) --';

// The twelve subjects of every 20251 class, in character-code order.
const MAPEL = [
  'Bahasa Indonesia', 'Bahasa Inggris', 'Bahasa dan Sastra Sunda', 'Ilmu Pengetahuan Alam (IPA)',
  'Ilmu Pengetahuan Sosial (IPS)', 'Informatika', 'Matematika', 'Pendidikan Agama Islam dan Budi Pekerti',
  'Pendidikan Jasmani, Olahraga, dan Kesehatan (PJOK)', 'Pendidikan Pancasila', 'Prakarya', 'Seni Budaya',
];

let app;
let pem;
const { test, sql } = fixtureSuite('pembelajaran', {
  async ready(started) {
    app = started;
    pem = app.pembelajaran;
    await app.until(() => app.teachers(), (list) => list.length === TEACHERS.length);
    await pem.open();
  },
});

const stored = (id) =>
  sql(`SELECT COALESCE(ptk_terdaftar_id::text, 'NULL') || '|' || status_di_kurikulum FROM tabel_pembelajaran WHERE pembelajaran_id = '${id}'`);
const registrations = (tt) =>
  sql(`SELECT string_agg(ptk_terdaftar_id::text, ',') FROM tabel_ptk_terdaftar WHERE ptk_id = '${guruId(tt)}' AND tahun_ajaran_id = '2025'`);

test('the table lists every assignment by class and subject rank', async (t) => {
  const rows = await pem.rows();
  assert.equal(rows.length, 60);
  assert.deepEqual(rows.slice(0, 12), [
    ['1', 'Pendidikan Agama Islam dan Budi Pekerti', '7A', 'Nur Aini, S.Ag.', 'Ubah Guru'],
    ['2', 'Pendidikan Pancasila', '7A', 'Agus Firmansyah, S.Pd., Gr.', 'Ubah Guru'],
    ['3', 'Bahasa Indonesia', '7A', 'Rina Marlina, S.Pd.', 'Ubah Guru'],
    ['4', 'Matematika', '7A', 'Drs. Suryanto, M.Pd.', 'Ubah Guru'],
    ['5', 'Ilmu Pengetahuan Alam (IPA)', '7A', 'Bambang Hermawan, S.Si.', 'Ubah Guru'],
    ['6', 'Ilmu Pengetahuan Sosial (IPS)', '7A', 'Fitri Handayani, S.Pd.', 'Ubah Guru'],
    ['7', 'Bahasa Inggris', '7A', 'Dewi Sartika, S.Pd.', 'Ubah Guru'],
    ['8', 'Seni Budaya', '7A', 'Dra. Lestari Handayani', 'Ubah Guru'],
    ['9', 'Pendidikan Jasmani, Olahraga, dan Kesehatan (PJOK)', '7A', 'Siti Nurjanah', 'Ubah Guru'],
    ['10', 'Informatika', '7A', 'Belum Diatur', 'Ubah Guru'],
    ['11', 'Prakarya', '7A', 'Rina Marlina, S.Pd.', 'Ubah Guru'],
    ['12', 'Bahasa dan Sastra Sunda', '7A', 'Belum Diatur', 'Ubah Guru'],
  ]);
  assert.deepEqual(rows.map((cells) => cells[2]).filter((k, i, all) => all.indexOf(k) === i), ['7A', '7B', '8A', '8B', '9A']);
  assert.deepEqual(await pem.optionTexts('mapel'), ['-- Semua Mata Pelajaran --', ...MAPEL]);
  assert.deepEqual(await pem.optionTexts('kelas'), ['-- Semua Rombel --', '7A', '7B', '8A', '8B', '9A']);
  assert.deepEqual(await pem.badgeClasses(10), ['badge bg-primary', 'badge badge-soft-danger']);
  const heights = await pem.rowHeights();
  assert.deepEqual(heights, heights.map(() => 48));
});

test('subject and class filters and the search, together', async (t) => {
  const cases = [
    ['subject and class', { mapel: 'Matematika', kelas: '8A' }, [['1', 'Matematika', '8A', 'Drs. Suryanto, M.Pd.', 'Ubah Guru']]],
    ['subject alone', { mapel: 'Informatika' }, ['7A', '7B', '8A', '8B', '9A'].map((k, i) => [String(i + 1), 'Informatika', k, 'Belum Diatur', 'Ubah Guru'])],
    ['class and a teacher searched', { kelas: '7B', search: 'rina' }, [
      ['1', 'Bahasa Indonesia', '7B', 'Rina Marlina, S.Pd.', 'Ubah Guru'],
      ['2', 'Prakarya', '7B', 'Rina Marlina, S.Pd.', 'Ubah Guru'],
    ]],
    ['a subject searched in capitals', { kelas: '9A', search: 'SUNDA' }, [['1', 'Bahasa dan Sastra Sunda', '9A', 'Belum Diatur', 'Ubah Guru']]],
    ['the three together find nothing', { mapel: 'Matematika', kelas: '7A', search: 'rina' }, [['Tidak ada data pembelajaran.']]],
  ];
  for (const [name, filters, expected] of cases) {
    await t.test(name, async () => {
      await pem.setFilters(filters);
      assert.deepEqual(await pem.rows(), expected);
    });
  }
  await t.test('a search for a class name', async () => {
    await pem.setFilters({ search: '8b' });
    const rows = await pem.rows();
    assert.equal(rows.length, 12);
    assert.ok(rows.every((cells) => cells[2] === '8B'));
  });
  await pem.setFilters();
  assert.equal((await pem.rows()).length, 60);
});

test('setting and clearing a subject teacher through the dialog', async (t) => {
  await t.test('a teacher without a registration of the year', async () => {
    await pem.setFilters({ kelas: '8B' });
    await pem.openEdit(pemId('8b', '10'));
    assert.deepEqual(await pem.editFields(), [pemId('8b', '10'), 'Informatika', 'Kelas 8B']);
    assert.deepEqual(await pem.optionTexts('guru'), [KOSONGKAN, ...TEACHERS]);
    assert.equal(await pem.chosenText('guru'), KOSONGKAN);
    await pem.choose('guru', 'Dra. Lestari Handayani');
    await pem.click('simpan');
    assert.match(await app.toast(), /Berhasil[\s\S]*Guru pengampu mata pelajaran berhasil diperbarui\./);
    await pem.dialogClosed('edit');
    assert.deepEqual(await pem.button('simpan'), { disabled: false, text: 'Simpan Perubahan' });

    // One new registration, used by the assignment.
    const id = registrations('06');
    assert.match(id, /^[0-9a-f-]{36}$/);
    assert.equal(stored(pemId('8b', '10')), `${id}|1`);
    // The reload shows the whole list again, filters back on "all".
    const rows = await app.until(() => pem.rows(), (r) => r.length === 60 && r[45][3] === 'Dra. Lestari Handayani');
    assert.deepEqual(rows[45], ['46', 'Informatika', '8B', 'Dra. Lestari Handayani', 'Ubah Guru']);
    assert.deepEqual([await pem.value('mapel'), await pem.value('kelas')], ['', '']);
  });

  await t.test('the current teacher is chosen; "Kosongkan" clears it', async () => {
    await pem.openEdit(pemId('8b', '04'));
    assert.equal(await pem.chosenText('guru'), 'Drs. Suryanto, M.Pd.');
    await pem.choose('guru', KOSONGKAN);
    await pem.click('simpan');
    assert.match(await app.toast(), /Berhasil/);
    await pem.dialogClosed('edit');
    assert.equal(stored(pemId('8b', '04')), 'NULL|1');
    const rows = await app.until(() => pem.rows(), (r) => r.length === 60 && r[39][3] === 'Belum Diatur');
    assert.deepEqual(rows[39], ['40', 'Matematika', '8B', 'Belum Diatur', 'Ubah Guru']);
  });
});

test('a teacher who cannot be registered: the "Gagal" toast, nothing cleared', async (t) => {
  // Siti Nurjanah is registered for 2024 only; without a school row no 2025
  // registration can be made.
  sql('CREATE TABLE sekolah_simpan AS SELECT * FROM tabel_sekolah; DELETE FROM tabel_sekolah');
  try {
    await pem.openEdit(pemId('9a', '04'));
    await pem.choose('guru', 'Siti Nurjanah');
    await pem.click('simpan');
    assert.match(await app.toast(), /Gagal[\s\S]*Gagal mendaftarkan guru: data sekolah tidak ditemukan\./);
    assert.ok(await pem.dialogOpen('edit'), 'the dialog stays open');
    assert.deepEqual(await pem.button('simpan'), { disabled: false, text: 'Simpan Perubahan' });
    assert.equal(stored(pemId('9a', '04')), 'b3000000-0000-4000-8000-202500000001|1');
    assert.equal(registrations('13'), '');
    await pem.closeDialog('edit');
  } finally {
    sql('INSERT INTO tabel_sekolah SELECT * FROM sekolah_simpan; DROP TABLE sekolah_simpan');
  }
});
