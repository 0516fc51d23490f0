// The teacher tab in the real program against a copy of the fixture: the
// table and its search, the add dialog, the local-teacher dialog with its
// switches and deletes, and the dashboard's teacher figure after each write.
// The suite writes, so it owns its database and drops it afterwards.
import assert from 'node:assert/strict';
import { sleep } from './harness.mjs';
import { fixtureSuite } from './suite.mjs';

// GetGuruList("20251", false) of the fixture, as the table shows the names.
const FIXTURE_NAMES = [
  'Agus Firmansyah, S.Pd., Gr.',
  'Bambang Hermawan, S.Si.',
  'Dewi Sartika, S.Pd.',
  'Fitri Handayani, S.Pd.LOKAL',
  'Dra. Lestari Handayani',
  'Nur Aini, S.Ag.',
  'Rina Marlina, S.Pd.',
  'Siti NurjanahLOKAL',
  'Drs. Suryanto, M.Pd.',
];

let app;
let guru;
const { test, sql } = fixtureSuite('guru', {
  async ready(started) {
    app = started;
    guru = app.guru;
    await guru.open();
  },
});

// The toast shown, as [title, message] (its close button left out); it is closed.
const toast = async () => (await app.toast()).split('\n').filter((line) => line.trim() && line !== '×');

test('the table lists the teachers of the school year with their badges', async (t) => {
  assert.deepEqual(await guru.headings(), ['No', 'Nama Lengkap & Gelar', 'NIP', 'NUPTK', 'JK', 'Status']);
  assert.deepEqual(await guru.names(), FIXTURE_NAMES);
  const rows = await guru.rows();
  assert.deepEqual(rows[0], ['1', 'Agus Firmansyah, S.Pd., Gr.', '-', '5441768669130082', 'L', 'Dapodik']);
  assert.deepEqual(rows[2], ['3', 'Dewi Sartika, S.Pd.', '198706202010012015', '-', 'P', 'Dapodik']);
  assert.deepEqual(rows[3], ['4', 'Fitri Handayani, S.Pd.LOKAL', '-', '-', 'P', 'Aktif (Lokal)']);
  assert.deepEqual(await guru.badges(4), [
    ['badge badge-soft-info ms-2', 'LOKAL'],
    ['badge badge-soft-danger', 'P'],
    ['badge badge-soft-success', 'Aktif (Lokal)'],
  ]);
  assert.equal(await guru.statusIcon(4), 'bx bx-check-circle me-1');
  // Every row is as tall as the windowed table reckons.
  assert.deepEqual([...new Set(await guru.rowHeights())], [48]);

  const teachers = await app.teachers();
  assert.equal(teachers.length, 9);
  assert.equal(teachers.find((g) => g.nama === 'Suryanto').nama_lengkap, 'Drs. Suryanto, M.Pd.');
});

test('the search, typed key by key, looks in names with titles, NIP and NUPTK', async (t) => {
  const cases = [
    ['part of a name, any case', 'HANDAYANI', ['Fitri Handayani, S.Pd.LOKAL', 'Dra. Lestari Handayani']],
    ['a title', 'drs.', ['Drs. Suryanto, M.Pd.']],
    ['part of a NIP', '19870620', ['Dewi Sartika, S.Pd.']],
    ['part of a NUPTK', '2053763', ['Rina Marlina, S.Pd.']],
    ['blanks around the text', '  nur ', ['Nur Aini, S.Ag.', 'Siti NurjanahLOKAL']],
  ];
  for (const [name, text, expected] of cases) {
    await t.test(name, async () => {
      await guru.search(text);
      assert.deepEqual(await guru.names(), expected);
      assert.equal((await guru.rows())[0][0], '1');
    });
  }
  await t.test('nothing found: one muted row', async () => {
    await guru.search('tidak ada yang begini');
    assert.deepEqual(await guru.rows(), [['Tidak ada data guru.']]);
    const cell = await guru.messageCell();
    assert.deepEqual([cell.colSpan, cell.className], [6, 'text-center py-4 text-muted']);
  });
  await t.test('an empty search shows everyone again', async () => {
    await guru.search('');
    assert.deepEqual(await guru.names(), FIXTURE_NAMES);
  });
});

test('a new local teacher is pending: not listed until activated in the local-teacher dialog', async (t) => {
  assert.equal(await guru.dashboardFigure(), '5');
  await guru.openAdd();
  // The form starts empty with "Laki-laki" chosen.
  assert.deepEqual(await guru.addForm(), ['', true, 'Contoh: Budi Santoso']);
  await guru.fillAdd({ nama: '  Budi Santoso ', tanggal: '1990-02-03', jk: 'P' });
  await guru.saveAdd();
  assert.deepEqual(await toast(), ['Berhasil', 'Guru Budi Santoso berhasil ditambahkan secara lokal (status Pending).']);
  await guru.dialogClosed('tambah');
  assert.deepEqual(await guru.button('simpan'), { disabled: false, text: 'Simpan Guru Lokal' });
  assert.equal(
    sql(`SELECT concat_ws('|', nama, coalesce(nip, 'NULL'), jenis_kelamin, tempat_lahir, tanggal_lahir, jenis_ptk_id, status_keaktifan_id, soft_delete)
         FROM tabel_ptk WHERE nama = 'Budi Santoso'`),
    'Budi Santoso|NULL|P|Garut|1990-02-03|92|3|1',
  );
  await guru.open();
  assert.deepEqual(await guru.names(), FIXTURE_NAMES);

  // The next opening starts from an empty form again.
  await guru.openAdd();
  assert.deepEqual((await guru.addForm()).slice(0, 2), ['', true]);
  await guru.closeDialog('tambah');

  await guru.openLocal();
  await guru.untilLocal([
    ['Budi SantosoNIP: -', 'PendingAktifkan'],
    ['Fitri Handayani, S.Pd.NIP: -', 'AktifNonaktifkan'],
    ['Rudi HartonoNIP: 199105052022211002', 'PendingAktifkan'],
    ['Siti NurjanahNIP: -', 'AktifNonaktifkan'],
  ]);
  // An active teacher has no delete button, a pending one has.
  const deleteCells = (await guru.localRows()).map((cells) => cells[2]);
  assert.deepEqual(deleteCells, ['Hapus', '-', 'Hapus', '-']);

  await guru.pressLocal('Budi Santoso', 'toggle');
  await guru.untilLocal([
    ['Budi SantosoNIP: -', 'AktifNonaktifkan'],
    ['Fitri Handayani, S.Pd.NIP: -', 'AktifNonaktifkan'],
    ['Rudi HartonoNIP: 199105052022211002', 'PendingAktifkan'],
    ['Siti NurjanahNIP: -', 'AktifNonaktifkan'],
  ]);
  // The teacher table, the page's teacher list and the dashboard follow.
  await app.until(() => guru.names(), (shown) => shown.includes('Budi SantosoLOKAL'));
  await guru.dashboardFigure('6');
  assert.ok((await app.teachers()).some((g) => g.nama === 'Budi Santoso'));
  assert.equal(sql(`SELECT soft_delete FROM tabel_ptk WHERE nama = 'Budi Santoso'`), '0');
});

test('switching all local teachers twice: all active, then all pending', async (t) => {
  // Rudi Hartono is still pending.
  await guru.click('toggleAll');
  assert.deepEqual(await toast(), ['Berhasil', 'Seluruh guru lokal berhasil diaktifkan.']);
  await guru.untilLocal([
    ['Budi SantosoNIP: -', 'AktifNonaktifkan'],
    ['Fitri Handayani, S.Pd.NIP: -', 'AktifNonaktifkan'],
    ['Rudi HartonoNIP: 199105052022211002', 'AktifNonaktifkan'],
    ['Siti NurjanahNIP: -', 'AktifNonaktifkan'],
  ]);
  await app.until(() => guru.names(), (shown) => shown.includes('Rudi HartonoLOKAL'));
  await guru.dashboardFigure('7');
  assert.equal(await guru.disabled('toggleAll'), false);

  await guru.click('toggleAll');
  assert.deepEqual(await toast(), ['Berhasil', 'Seluruh guru lokal dikembalikan ke status Pending.']);
  await guru.untilLocal([
    ['Budi SantosoNIP: -', 'PendingAktifkan'],
    ['Fitri Handayani, S.Pd.NIP: -', 'PendingAktifkan'],
    ['Rudi HartonoNIP: 199105052022211002', 'PendingAktifkan'],
    ['Siti NurjanahNIP: -', 'PendingAktifkan'],
  ]);
  await app.until(() => guru.names(), (shown) => !shown.some((n) => n.endsWith('LOKAL')));
  await guru.dashboardFigure('3');
  assert.equal(sql('SELECT string_agg(DISTINCT soft_delete::text, \',\') FROM tabel_ptk WHERE status_keaktifan_id = 3'), '1');
});

test('deleting a pending teacher asks first and names it without titles', async (t) => {
  // Fitri Handayani has the back title "S.Pd.".
  await guru.pressLocal('Fitri Handayani', 'hapus');
  const text = await app.dialog();
  assert.ok(text.includes('Hapus Permanen?'), text);
  assert.ok(text.includes('Guru Fitri Handayani akan dihapus permanen dari database.'), text);
  const parts = await app.dialogParts();
  assert.deepEqual([parts.confirm, parts.confirmColor, parts.cancel, parts.icon], ['Ya, Hapus!', 'rgb(225, 29, 72)', 'Batal', 'warning']);
  // Cancelling deletes nothing.
  await app.cancel();
  await sleep(300);
  assert.equal(sql(`SELECT COUNT(*) FROM tabel_ptk WHERE nama = 'Fitri Handayani'`), '1');

  // The confirmation holds the keyboard focus over the open dialog: Enter confirms.
  await guru.pressLocal('Budi Santoso', 'hapus');
  await app.dialog();
  assert.equal((await app.dialogParts()).focused, true);
  await app.page.keyboard.press('Enter');
  assert.deepEqual(await toast(), ['Berhasil', 'Guru lokal berhasil dihapus permanen.']);
  await guru.untilLocal([
    ['Fitri Handayani, S.Pd.NIP: -', 'PendingAktifkan'],
    ['Rudi HartonoNIP: 199105052022211002', 'PendingAktifkan'],
    ['Siti NurjanahNIP: -', 'PendingAktifkan'],
  ]);
  assert.equal(sql(`SELECT COUNT(*) FROM tabel_ptk WHERE nama = 'Budi Santoso'`), '0');
  await guru.closeDialog('kelola');
});

test('refused adds show a "Gagal" toast and keep the dialog open with its values', async (t) => {
  const cases = [
    ['a teacher already there', { nama: 'Suryanto', tanggal: '1972-03-15' }, 'Guru Suryanto dengan tanggal lahir tersebut sudah ada di database.'],
    // Blanks pass the form's required check and are sent trimmed, as ''.
    ['a name of blanks', { nama: '   ', tanggal: '1990-01-01' }, 'Nama dan Tanggal Lahir wajib diisi!'],
  ];
  await guru.openAdd();
  for (const [name, values, message] of cases) {
    await t.test(name, async () => {
      await guru.fillAdd(values);
      await guru.saveAdd();
      assert.deepEqual(await toast(), ['Gagal', message]);
      assert.ok(await guru.dialogOpen('tambah'));
      assert.equal(await guru.value('nama'), values.nama);
      assert.deepEqual(await guru.button('simpan'), { disabled: false, text: 'Simpan Guru Lokal' });
    });
  }
  await t.test('an empty birth date is held back by the form', async () => {
    await guru.fillAdd({ nama: 'Budi Lagi', tanggal: '' });
    await guru.saveAdd();
    await sleep(300);
    assert.equal((await guru.validity('tanggalLahir')).valueMissing, true);
    assert.equal(sql(`SELECT COUNT(*) FROM tabel_ptk WHERE nama = 'Budi Lagi'`), '0');
  });
  await guru.closeDialog('tambah');
});

test('failed calls show an "Error" toast', async (t) => {
  await t.test('adding: the bridge refuses a semester id that is not a text', async () => {
    await guru.openAdd();
    await guru.fillAdd({ nama: 'Budi Gagal', tanggal: '1990-01-01' });
    await app.withRejectedSemester(async () => {
      await guru.saveAdd();
      assert.deepEqual(await toast(), ['Error', 'Gagal simpan guru: SimpanGuruLokal: argumen ke-6 harus berupa teks']);
    });
    assert.ok(await guru.dialogOpen('tambah'));
    await guru.closeDialog('tambah');
  });

  await t.test('deleting: a call that fails does not pass silently', async () => {
    await guru.openLocal();
    await guru.untilLocal([
      ['Fitri Handayani, S.Pd.NIP: -', 'PendingAktifkan'],
      ['Rudi HartonoNIP: 199105052022211002', 'PendingAktifkan'],
      ['Siti NurjanahNIP: -', 'PendingAktifkan'],
    ]);
    // A transport that fails this one call.
    await app.withFailingOperation('HapusGuruLokal', 'uji: panggilan gagal', async () => {
      await guru.pressLocal('Rudi Hartono', 'hapus');
      await app.dialog();
      await app.confirm();
      assert.deepEqual(await toast(), ['Error', 'uji: panggilan gagal']);
    });
    assert.equal(sql(`SELECT COUNT(*) FROM tabel_ptk WHERE nama = 'Rudi Hartono'`), '1');
    await guru.closeDialog('kelola');
  });
});

test('a failed list call shows the error row and keeps the teacher list', async () => {
  const before = await app.teachers();
  await guru.openWithRejectedCall();
  assert.deepEqual(await app.teachers(), before, 'the teacher list is kept');
  const cell = await guru.messageCell();
  assert.deepEqual([cell.colSpan, cell.className], [6, 'text-center text-danger']);
  assert.match(cell.text, /^Gagal memuat data: GetGuruList: argumen ke-1 harus berupa teks/);
  await guru.open();
  assert.equal((await guru.names()).length, 7);
});
