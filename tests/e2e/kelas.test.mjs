// The homeroom tab in the real program against a copy of the fixture: the
// class table and its search, and setting a homeroom teacher through the
// dialog with its pick list from the teacher cache. The suite writes, so it
// owns its database and drops it afterwards.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { testDbEnv, psql, sleep } from './harness.mjs';
import { AppPage } from './page.mjs';

const DB = `kelas_e2e_${process.pid}`;
const kelasId = (code) => `ce000000-0000-4000-8000-2025100000${code}`;
const guruId = (tt) => `b1000000-0000-4000-8000-0000000000${tt}`;

// The teacher cache of 20251 (no pending local teachers), by name.
const CACHE = [
  'Agus Firmansyah, S.Pd., Gr.', 'Bambang Hermawan, S.Si.', 'Dewi Sartika, S.Pd.', 'Fitri Handayani, S.Pd.',
  'Dra. Lestari Handayani', 'Nur Aini, S.Ag.', 'Rina Marlina, S.Pd.', 'Siti Nurjanah', 'Drs. Suryanto, M.Pd.',
];
const PILIH = '-- Pilih Guru --';

let env;
let app;
let page;

const sql = (statement) => psql(env, DB, statement);

const tableRows = () => app.tableRows('#tbodyKelas');
const names = async () => (await tableRows()).map((cells) => cells[1]);
// The navigation entry is clicked where it is, so no backdrop may cover it.
const openTab = async () => {
  await app.backdropGone();
  await app.openTab('kelas');
};
const search = (text) => app.setValue('#searchKelas', text);
async function openEdit(code) {
  await app.backdropGone();
  await app.openModal('modalEditWalas', () => page.click(`#tbodyKelas .btn-edit-walas[data-id="${kelasId(code)}"]`));
}
const dialogFields = () =>
  page.evaluate(() => ['editRombelID', 'editRombelNama', 'editRombelJenis'].map((id) => {
    const el = document.getElementById(id);
    return id === 'editRombelID' ? el.value : el.textContent;
  }));
const walas = (code) => sql(`SELECT COALESCE(ptk_id::text, 'NULL') FROM tabel_kelas WHERE rombongan_belajar_id = '${kelasId(code)}'`);

before(async () => {
  env = testDbEnv();
  if (!env) return;
  app = await AppPage.onFixtureCopy(env, DB);
  page = app.page;
  await app.until(() => app.pageState(), (s) => s.guruCache.length === CACHE.length);
  await openTab();
});

after(() => app?.stop());

test('the class table lists the classes with kind, homeroom teacher and members', async (t) => {
  if (!env) return t.skip('no test database');
  assert.deepEqual(await tableRows(), [
    ['1', '7A', 'Reguler', '7', 'Drs. Suryanto, M.Pd.', '6 Murid', 'Ubah'],
    ['2', '7B', 'Reguler', '7', 'Rina Marlina, S.Pd.', '5 Murid', 'Ubah'],
    ['3', '8A', 'Reguler', '8', 'Agus Firmansyah, S.Pd., Gr.', '6 Murid', 'Ubah'],
    ['4', '8B', 'Reguler', '8', 'Belum Diatur', '5 Murid', 'Ubah'],
    ['5', '9A', 'Reguler', '9', 'Dra. Lestari Handayani', '6 Murid', 'Ubah'],
    ['6', 'Pramuka', 'Ekstrakurikuler', '7', 'Fitri Handayani, S.Pd.', '2 Murid', 'Ubah'],
    ['7', 'Pengayaan Matematika', 'Ekstrakurikuler', '9', 'Belum Diatur', '0 Murid', 'Ubah'],
  ]);
  assert.equal((await app.pageState()).kelasList.length, 7);
  const classes = (row) => page.$$eval(`#tbodyKelas tr:nth-child(${row}) .badge`, (b) => b.map((x) => x.className));
  assert.deepEqual(await classes(4), ['badge bg-primary', 'badge badge-soft-danger', 'badge badge-soft-neutral']);
  assert.deepEqual(await classes(6), ['badge bg-info', 'badge badge-soft-neutral']);
  assert.ok(await page.$('#tbodyKelas tr:nth-child(4) .badge-soft-danger i.bx-error-circle'));
  // Every row is as tall as the windowed table expects.
  const heights = await page.$$eval('#tbodyKelas tr', (rows) => rows.map((tr) => tr.getBoundingClientRect().height));
  assert.deepEqual(heights, heights.map(() => 48));
});

test('the search looks in name, curriculum and homeroom teacher, key by key', async (t) => {
  if (!env) return t.skip('no test database');
  const cases = [
    ['the curriculum, which no column shows', 'merdeka', ['7A', '7B', '8A', '8B', '9A', 'Pengayaan Matematika']],
    ['a class name in capitals', 'PRAM', ['Pramuka']],
    ['a homeroom teacher', 'handayani', ['9A', 'Pramuka']],
    ['"Belum Diatur"', 'belum', ['8B', 'Pengayaan Matematika']],
    ['blanks around the text', '  7b ', ['7B']],
  ];
  for (const [name, text, expected] of cases) {
    await t.test(name, async () => {
      await search(text);
      assert.deepEqual(await names(), expected);
    });
  }
  await t.test('nothing found: one muted row', async () => {
    await search('tidak ada');
    assert.deepEqual(await tableRows(), [['Tidak ada data rombongan belajar.']]);
  });
  await search('');
  assert.equal((await names()).length, 7);
});

test('setting a homeroom teacher through the dialog', async (t) => {
  if (!env) return t.skip('no test database');
  await t.test('the pick list is the teacher cache, with the current teacher chosen', async () => {
    await openEdit('7a');
    assert.deepEqual(await dialogFields(), [kelasId('7a'), '7A', 'Reguler']);
    assert.deepEqual(await app.optionTexts('#editWalasPTK'), [PILIH, ...CACHE]);
    assert.equal(await app.chosenText('#editWalasPTK'), 'Drs. Suryanto, M.Pd.');
    await app.closeModal('modalEditWalas');

    await openEdit('51');
    assert.deepEqual(await dialogFields(), [kelasId('51'), 'Pramuka', 'Ekstrakurikuler']);
    assert.equal(await app.chosenText('#editWalasPTK'), 'Fitri Handayani, S.Pd.');
    await app.closeModal('modalEditWalas');
  });

  await t.test('without a choice the required select blocks saving', async () => {
    await openEdit('8b');
    assert.equal(await app.chosenText('#editWalasPTK'), PILIH);
    await page.click('#btnSimpanWalas');
    await sleep(300);
    assert.equal(await page.$eval('#editWalasPTK', (s) => s.validity.valueMissing), true);
    assert.ok(await app.modalOpen('modalEditWalas'), 'the dialog stays open');
    assert.equal(walas('8b'), 'NULL');
  });

  await t.test('a chosen teacher is saved and the table reloads', async () => {
    await app.choose('#editWalasPTK', 'Siti Nurjanah');
    await page.click('#btnSimpanWalas');
    assert.match(await app.toast(), /Berhasil[\s\S]*Wali kelas berhasil diperbarui\./);
    await app.modalClosed('modalEditWalas');
    assert.equal(walas('8b'), guruId('13'));
    assert.deepEqual(await app.button('#btnSimpanWalas'), { disabled: false, text: 'Simpan Perubahan' });
    const row = await app.until(tableRows, (rows) => rows[3]?.[4] === 'Siti Nurjanah');
    assert.deepEqual(row[3], ['4', '8B', 'Reguler', '8', 'Siti Nurjanah', '5 Murid', 'Ubah']);
  });

  await t.test('a teacher who is not in the cache opens with "-- Pilih Guru --"', async () => {
    // Rudi Hartono is a pending local teacher, left out of the cache.
    sql(`UPDATE tabel_kelas SET ptk_id = '${guruId('12')}' WHERE rombongan_belajar_id = '${kelasId('9a')}'`);
    await openTab();
    assert.equal((await tableRows())[4][4], 'Rudi Hartono');
    await openEdit('9a');
    assert.equal(await app.chosenText('#editWalasPTK'), PILIH);
    await app.closeModal('modalEditWalas');
  });
});

test('a refused save shows the backend message and keeps the dialog open', async (t) => {
  if (!env) return t.skip('no test database');
  await openEdit('7b');
  // An id the backend refuses, though the form lets it through.
  await page.$eval('#editRombelID', (el) => (el.value = 'bukan-uuid'));
  await app.choose('#editWalasPTK', 'Nur Aini, S.Ag.');
  await page.click('#btnSimpanWalas');
  assert.match(await app.toast(), /Gagal[\s\S]*Gagal update wali kelas: invalid input syntax for type uuid: "bukan-uuid"/);
  assert.ok(await app.modalOpen('modalEditWalas'));
  assert.deepEqual(await app.button('#btnSimpanWalas'), { disabled: false, text: 'Simpan Perubahan' });
  assert.equal(walas('7b'), guruId('02'));
  await app.closeModal('modalEditWalas');
});

test('a failed list call shows the error row', async (t) => {
  if (!env) return t.skip('no test database');
  // A semester id that is not a text makes the bridge reject the call.
  await app.openTabWithRejectedCall('kelas', 'tbodyKelas', 'kelasList');
  const cell = await page.$eval('#tbodyKelas td', (td) => [td.colSpan, td.className, td.textContent]);
  assert.deepEqual(cell.slice(0, 2), [7, 'text-center text-danger']);
  assert.match(cell[2], /^Gagal memuat data kelas: \S/);
  await openTab();
  assert.equal((await names()).length, 7);
});
