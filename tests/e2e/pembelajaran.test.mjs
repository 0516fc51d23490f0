// The assignment tab in the real program against a copy of the fixture: the
// table, its subject and class filters and the search, and setting and
// clearing a subject teacher through the dialog. The suite writes, so it owns
// its database and drops it afterwards.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { testDbEnv, psql } from './harness.mjs';
import { AppPage } from './page.mjs';

const DB = `pembelajaran_e2e_${process.pid}`;
const pemId = (code, nn) => `b4000000-0000-4000-8000-20251${code}000${nn}`;
const guruId = (tt) => `b1000000-0000-4000-8000-0000000000${tt}`;

const CACHE = [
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

let env;
let app;
let page;

const sql = (statement) => psql(env, DB, statement);

const tableRows = () => app.tableRows('#tbodyPem');
// The navigation entry is clicked where it is, so no backdrop may cover it.
const openTab = async () => {
  await app.backdropGone();
  await app.openTab('pembelajaran');
};

async function setFilters({ mapel = '-- Semua Mata Pelajaran --', kelas = '-- Semua Rombel --', search = '' } = {}) {
  await app.choose('#filterMapel', mapel);
  await app.choose('#filterKelas', kelas);
  await app.setValue('#searchPem', search);
}

async function openEdit(id) {
  await app.backdropGone();
  await app.openModal('modalEditPembelajaran', () => page.click(`#tbodyPem .btn-edit-pem[data-id="${id}"]`));
}
const dialogFields = () =>
  page.evaluate(() => [
    document.getElementById('editPemID').value,
    document.getElementById('editPemMapel').textContent,
    document.getElementById('editPemKelas').textContent,
  ]);
const stored = (id) =>
  sql(`SELECT COALESCE(ptk_terdaftar_id::text, 'NULL') || '|' || status_di_kurikulum FROM tabel_pembelajaran WHERE pembelajaran_id = '${id}'`);
const registrations = (tt) =>
  sql(`SELECT string_agg(ptk_terdaftar_id::text, ',') FROM tabel_ptk_terdaftar WHERE ptk_id = '${guruId(tt)}' AND tahun_ajaran_id = '2025'`);

before(async () => {
  env = testDbEnv();
  if (!env) return;
  app = await AppPage.onFixtureCopy(env, DB);
  page = app.page;
  await app.until(() => app.pageState(), (s) => s.guruCache.length === CACHE.length);
  await openTab();
});

after(() => app?.stop());

test('the table lists every assignment by class and subject rank', async (t) => {
  if (!env) return t.skip('no test database');
  const rows = await tableRows();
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
  assert.deepEqual(await app.optionTexts('#filterMapel'), ['-- Semua Mata Pelajaran --', ...MAPEL]);
  assert.deepEqual(await app.optionTexts('#filterKelas'), ['-- Semua Rombel --', '7A', '7B', '8A', '8B', '9A']);
  assert.deepEqual(
    await page.$$eval('#tbodyPem tr:nth-child(10) .badge', (b) => b.map((x) => x.className)),
    ['badge bg-primary', 'badge badge-soft-danger'],
  );
  const heights = await page.$$eval('#tbodyPem tr', (r) => r.map((tr) => tr.getBoundingClientRect().height));
  assert.deepEqual(heights, heights.map(() => 48));
});

test('subject and class filters and the search, together', async (t) => {
  if (!env) return t.skip('no test database');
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
      await setFilters(filters);
      assert.deepEqual(await tableRows(), expected);
    });
  }
  await t.test('a search for a class name', async () => {
    await setFilters({ search: '8b' });
    const rows = await tableRows();
    assert.equal(rows.length, 12);
    assert.ok(rows.every((cells) => cells[2] === '8B'));
  });
  await setFilters();
  assert.equal((await tableRows()).length, 60);
});

test('setting and clearing a subject teacher through the dialog', async (t) => {
  if (!env) return t.skip('no test database');
  await t.test('a teacher without a registration of the year', async () => {
    await setFilters({ kelas: '8B' });
    await openEdit(pemId('8b', '10'));
    assert.deepEqual(await dialogFields(), [pemId('8b', '10'), 'Informatika', 'Kelas 8B']);
    assert.deepEqual(await app.optionTexts('#editPemPTK'), [KOSONGKAN, ...CACHE]);
    assert.equal(await app.chosenText('#editPemPTK'), KOSONGKAN);
    await app.choose('#editPemPTK', 'Dra. Lestari Handayani');
    await page.click('#btnSimpanPem');
    assert.match(await app.toast(), /Berhasil[\s\S]*Guru pengampu mata pelajaran berhasil diperbarui\./);
    await app.modalClosed('modalEditPembelajaran');
    assert.deepEqual(await app.button('#btnSimpanPem'), { disabled: false, text: 'Simpan Perubahan' });

    // One new registration, used by the assignment.
    const id = registrations('06');
    assert.match(id, /^[0-9a-f-]{36}$/);
    assert.equal(stored(pemId('8b', '10')), `${id}|1`);
    // The reload shows the whole list again, filters back on "all".
    const rows = await app.until(tableRows, (r) => r.length === 60 && r[45][3] === 'Dra. Lestari Handayani');
    assert.deepEqual(rows[45], ['46', 'Informatika', '8B', 'Dra. Lestari Handayani', 'Ubah Guru']);
    assert.deepEqual([await app.value('#filterMapel'), await app.value('#filterKelas')], ['', '']);
  });

  await t.test('the current teacher is chosen; "Kosongkan" clears it', async () => {
    await openEdit(pemId('8b', '04'));
    assert.equal(await app.chosenText('#editPemPTK'), 'Drs. Suryanto, M.Pd.');
    await app.choose('#editPemPTK', KOSONGKAN);
    await page.click('#btnSimpanPem');
    assert.match(await app.toast(), /Berhasil/);
    await app.modalClosed('modalEditPembelajaran');
    assert.equal(stored(pemId('8b', '04')), 'NULL|1');
    const rows = await app.until(tableRows, (r) => r.length === 60 && r[39][3] === 'Belum Diatur');
    assert.deepEqual(rows[39], ['40', 'Matematika', '8B', 'Belum Diatur', 'Ubah Guru']);
  });
});

test('a teacher who cannot be registered: the "Gagal" toast, nothing cleared', async (t) => {
  if (!env) return t.skip('no test database');
  // Siti Nurjanah is registered for 2024 only; without a school row no 2025
  // registration can be made.
  sql('CREATE TABLE sekolah_simpan AS SELECT * FROM tabel_sekolah; DELETE FROM tabel_sekolah');
  try {
    await openEdit(pemId('9a', '04'));
    await app.choose('#editPemPTK', 'Siti Nurjanah');
    await page.click('#btnSimpanPem');
    assert.match(await app.toast(), /Gagal[\s\S]*Gagal mendaftarkan guru: data sekolah tidak ditemukan\./);
    assert.ok(await app.modalOpen('modalEditPembelajaran'), 'the dialog stays open');
    assert.deepEqual(await app.button('#btnSimpanPem'), { disabled: false, text: 'Simpan Perubahan' });
    assert.equal(stored(pemId('9a', '04')), 'b3000000-0000-4000-8000-202500000001|1');
    assert.equal(registrations('13'), '');
    await app.closeModal('modalEditPembelajaran');
  } finally {
    sql('INSERT INTO tabel_sekolah SELECT * FROM sekolah_simpan; DROP TABLE sekolah_simpan');
  }
});
