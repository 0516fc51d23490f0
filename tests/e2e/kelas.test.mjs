// The homeroom tab in the real program against a copy of the fixture: the
// class table and its search, and setting a homeroom teacher through the
// dialog with its pick list from the teacher list. The suite writes, so it
// owns its database and drops it afterwards.
import assert from 'node:assert/strict';
import { sleep } from './harness.mjs';
import { fixtureSuite } from './suite.mjs';

const kelasId = (code) => `ce000000-0000-4000-8000-2025100000${code}`;
const guruId = (tt) => `b1000000-0000-4000-8000-0000000000${tt}`;

// The teacher list of 20251 (no pending local teachers), by name.
const TEACHERS = [
  'Agus Firmansyah, S.Pd., Gr.', 'Bambang Hermawan, S.Si.', 'Dewi Sartika, S.Pd.', 'Fitri Handayani, S.Pd.',
  'Dra. Lestari Handayani', 'Nur Aini, S.Ag.', 'Rina Marlina, S.Pd.', 'Siti Nurjanah', 'Drs. Suryanto, M.Pd.',
];
const PILIH = '-- Pilih Guru --';

let app;
let kelas;
const { test, sql } = fixtureSuite('kelas', {
  async ready(started) {
    app = started;
    kelas = app.kelas;
    await app.until(() => app.teachers(), (list) => list.length === TEACHERS.length);
    await kelas.open();
  },
});

const walas = (code) => sql(`SELECT COALESCE(ptk_id::text, 'NULL') FROM tabel_kelas WHERE rombongan_belajar_id = '${kelasId(code)}'`);
const openEdit = (code) => kelas.openEdit(kelasId(code));

test('the class table lists the classes with kind, homeroom teacher and members', async (t) => {
  assert.deepEqual(await kelas.rows(), [
    ['1', '7A', 'Reguler', '7', 'Drs. Suryanto, M.Pd.', '6 Murid', 'Ubah'],
    ['2', '7B', 'Reguler', '7', 'Rina Marlina, S.Pd.', '5 Murid', 'Ubah'],
    ['3', '8A', 'Reguler', '8', 'Agus Firmansyah, S.Pd., Gr.', '6 Murid', 'Ubah'],
    ['4', '8B', 'Reguler', '8', 'Belum Diatur', '5 Murid', 'Ubah'],
    ['5', '9A', 'Reguler', '9', 'Dra. Lestari Handayani', '6 Murid', 'Ubah'],
    ['6', 'Pramuka', 'Ekstrakurikuler', '7', 'Fitri Handayani, S.Pd.', '2 Murid', 'Ubah'],
    ['7', 'Pengayaan Matematika', 'Ekstrakurikuler', '9', 'Belum Diatur', '0 Murid', 'Ubah'],
  ]);
  assert.equal((await kelas.heldList()).length, 7);
  assert.deepEqual(await kelas.badgeClasses(4), ['badge bg-primary', 'badge badge-soft-danger', 'badge badge-soft-neutral']);
  assert.deepEqual(await kelas.badgeClasses(6), ['badge bg-info', 'badge badge-soft-neutral']);
  assert.ok(await kelas.unsetIcon(4));
  // Every row is as tall as the windowed table expects.
  const heights = await kelas.rowHeights();
  assert.deepEqual(heights, heights.map(() => 48));
});

test('the search looks in name, curriculum and homeroom teacher, key by key', async (t) => {
  const cases = [
    ['the curriculum, which no column shows', 'merdeka', ['7A', '7B', '8A', '8B', '9A', 'Pengayaan Matematika']],
    ['a class name in capitals', 'PRAM', ['Pramuka']],
    ['a homeroom teacher', 'handayani', ['9A', 'Pramuka']],
    ['"Belum Diatur"', 'belum', ['8B', 'Pengayaan Matematika']],
    ['blanks around the text', '  7b ', ['7B']],
  ];
  for (const [name, text, expected] of cases) {
    await t.test(name, async () => {
      await kelas.search(text);
      assert.deepEqual(await kelas.names(), expected);
    });
  }
  await t.test('nothing found: one muted row', async () => {
    await kelas.search('tidak ada');
    assert.deepEqual(await kelas.rows(), [['Tidak ada data rombongan belajar.']]);
  });
  await kelas.search('');
  assert.equal((await kelas.names()).length, 7);
});

test('setting a homeroom teacher through the dialog', async (t) => {
  await t.test('the pick list is the teacher list, with the current teacher chosen', async () => {
    await openEdit('7a');
    assert.deepEqual(await kelas.editFields(), [kelasId('7a'), '7A', 'Reguler']);
    assert.deepEqual(await kelas.optionTexts('guru'), [PILIH, ...TEACHERS]);
    assert.equal(await kelas.chosenText('guru'), 'Drs. Suryanto, M.Pd.');
    await kelas.closeDialog('edit');

    await openEdit('51');
    assert.deepEqual(await kelas.editFields(), [kelasId('51'), 'Pramuka', 'Ekstrakurikuler']);
    assert.equal(await kelas.chosenText('guru'), 'Fitri Handayani, S.Pd.');
    await kelas.closeDialog('edit');
  });

  await t.test('without a choice the required select blocks saving', async () => {
    await openEdit('8b');
    assert.equal(await kelas.chosenText('guru'), PILIH);
    await kelas.click('simpan');
    await sleep(300);
    assert.equal((await kelas.validity('guru')).valueMissing, true);
    assert.ok(await kelas.dialogOpen('edit'), 'the dialog stays open');
    assert.equal(walas('8b'), 'NULL');
  });

  await t.test('a chosen teacher is saved and the table reloads', async () => {
    await kelas.choose('guru', 'Siti Nurjanah');
    await kelas.click('simpan');
    assert.match(await app.toast(), /Berhasil[\s\S]*Wali kelas berhasil diperbarui\./);
    await kelas.dialogClosed('edit');
    assert.equal(walas('8b'), guruId('13'));
    assert.deepEqual(await kelas.button('simpan'), { disabled: false, text: 'Simpan Perubahan' });
    const row = await app.until(() => kelas.rows(), (rows) => rows[3]?.[4] === 'Siti Nurjanah');
    assert.deepEqual(row[3], ['4', '8B', 'Reguler', '8', 'Siti Nurjanah', '5 Murid', 'Ubah']);
  });

  await t.test('a teacher who is not in the teacher list opens with "-- Pilih Guru --"', async () => {
    // Rudi Hartono is a pending local teacher, left out of the teacher list.
    sql(`UPDATE tabel_kelas SET ptk_id = '${guruId('12')}' WHERE rombongan_belajar_id = '${kelasId('9a')}'`);
    await kelas.open();
    assert.equal((await kelas.rows())[4][4], 'Rudi Hartono');
    await openEdit('9a');
    assert.equal(await kelas.chosenText('guru'), PILIH);
    await kelas.closeDialog('edit');
  });
});

test('a refused save shows the backend message and keeps the dialog open', async (t) => {
  await openEdit('7b');
  // An id the backend refuses, though the form lets it through.
  await kelas.putValue('id', 'bukan-uuid');
  await kelas.choose('guru', 'Nur Aini, S.Ag.');
  await kelas.click('simpan');
  assert.match(await app.toast(), /Gagal[\s\S]*Gagal update wali kelas: invalid input syntax for type uuid: "bukan-uuid"/);
  assert.ok(await kelas.dialogOpen('edit'));
  assert.deepEqual(await kelas.button('simpan'), { disabled: false, text: 'Simpan Perubahan' });
  assert.equal(walas('7b'), guruId('02'));
  await kelas.closeDialog('edit');
});

test('a failed list call shows the error row', async (t) => {
  // A semester id that is not a text makes the bridge reject the call.
  assert.ok(await kelas.openWithRejectedCall(), 'the class list is kept');
  const cell = await kelas.messageCell();
  assert.deepEqual([cell.colSpan, cell.className], [7, 'text-center text-danger']);
  assert.match(cell.text, /^Gagal memuat data kelas: \S/);
  await kelas.open();
  assert.equal((await kelas.names()).length, 7);
});
