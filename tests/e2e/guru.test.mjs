// The teacher tab in the real program against a copy of the fixture: the
// table and its search, the add dialog, the local-teacher dialog with its
// switches and deletes, and the dashboard's teacher figure after each write.
// The suite writes, so it owns its database and drops it afterwards.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { testDbEnv, psql, sleep } from './harness.mjs';
import { AppPage } from './page.mjs';

const DB = `guru_e2e_${process.pid}`;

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

let env;
let app;
let page;

const sql = (statement) => psql(env, DB, statement);

// The toast shown, as [title, message] (its close button left out); it is closed.
const toast = async () => (await app.toast()).split('\n').filter((line) => line.trim() && line !== '×');

// ---- The tab's own reads and actions -------------------------------------------

const tableRows = () => app.tableRows('#tbodyGuru');
const names = async () => (await tableRows()).map((cells) => cells[1]);
const openTab = () => app.openTab('guru');
const search = (text) => app.setValue('#searchGuru', text);
const dashboardGuru = () => page.$eval('#stat-guru', (el) => el.textContent);
const untilDashboardGuru = (figure) => page.waitForFunction((f) => document.getElementById('stat-guru').textContent === f, {}, figure);

const openTambah = () => app.openModal('modalTambahGuru', () => page.click('#btnBukaModalTambahGuru'));
async function fillTambah({ nama, nip = '', tempat = 'Garut', tanggal, jk }) {
  await app.setValue('#namaGuruBaru', nama);
  await app.setValue('#nipGuruBaru', nip);
  await app.setValue('#tempatLahirGuruBaru', tempat);
  await page.$eval('#tanggalLahirGuruBaru', (el, value) => (el.value = value), tanggal);
  if (jk) await page.click(jk === 'P' ? '#jkP' : '#jkL');
}

const openKelola = () => app.openModal('modalKelolaLokal', () => page.click('#btnBukaModalKelolaLokal'));
const kelolaRows = () => app.tableRows('#tbodyKelolaLokal');
// The local-teacher dialog's rows once it shows `wanted` (a list of [name, status] pairs).
const untilKelola = (wanted) =>
  app.until(
    async () => (await kelolaRows()).map((cells) => [cells[0], cells[1]]),
    (rows) => JSON.stringify(rows) === JSON.stringify(wanted),
  );
const kelolaButton = (nama, selector) =>
  page.evaluateHandle((n, sel) => {
    const row = [...document.querySelectorAll('#tbodyKelolaLokal tr')].find((tr) => tr.cells[0].textContent.startsWith(n));
    return row && row.querySelector(sel);
  }, nama, selector);

// ---- Suite ------------------------------------------------------------------

before(async () => {
  env = testDbEnv();
  if (!env) return;
  app = await AppPage.onFixtureCopy(env, DB);
  page = app.page;
  await openTab();
});

after(() => app?.stop());

test('the table lists the teachers of the school year with their badges', async (t) => {
  if (!env) return t.skip('no test database');
  const heads = await page.$$eval('#tabelGuru thead th', (th) => th.map((x) => x.textContent));
  assert.deepEqual(heads, ['No', 'Nama Lengkap & Gelar', 'NIP', 'NUPTK', 'JK', 'Status']);
  assert.deepEqual(await names(), FIXTURE_NAMES);
  const rows = await tableRows();
  assert.deepEqual(rows[0], ['1', 'Agus Firmansyah, S.Pd., Gr.', '-', '5441768669130082', 'L', 'Dapodik']);
  assert.deepEqual(rows[2], ['3', 'Dewi Sartika, S.Pd.', '198706202010012015', '-', 'P', 'Dapodik']);
  assert.deepEqual(rows[3], ['4', 'Fitri Handayani, S.Pd.LOKAL', '-', '-', 'P', 'Aktif (Lokal)']);
  const badges = await page.$$eval('#tbodyGuru tr:nth-child(4) .badge', (b) => b.map((x) => [x.className, x.textContent]));
  assert.deepEqual(badges, [
    ['badge badge-soft-info ms-2', 'LOKAL'],
    ['badge badge-soft-danger', 'P'],
    ['badge badge-soft-success', 'Aktif (Lokal)'],
  ]);
  assert.equal(await page.$eval('#tbodyGuru tr:nth-child(4) .badge-soft-success i', (i) => i.className), 'bx bx-check-circle me-1');
  // Every row is as tall as the windowed table reckons.
  const heights = await page.$$eval('#tbodyGuru tr', (tr) => tr.map((x) => x.getBoundingClientRect().height));
  assert.deepEqual([...new Set(heights)], [48]);

  const cache = (await app.pageState()).guruCache;
  assert.equal(cache.length, 9);
  assert.equal(cache.find((g) => g.nama === 'Suryanto').nama_lengkap, 'Drs. Suryanto, M.Pd.');
});

test('the search, typed key by key, looks in names with titles, NIP and NUPTK', async (t) => {
  if (!env) return t.skip('no test database');
  const cases = [
    ['part of a name, any case', 'HANDAYANI', ['Fitri Handayani, S.Pd.LOKAL', 'Dra. Lestari Handayani']],
    ['a title', 'drs.', ['Drs. Suryanto, M.Pd.']],
    ['part of a NIP', '19870620', ['Dewi Sartika, S.Pd.']],
    ['part of a NUPTK', '2053763', ['Rina Marlina, S.Pd.']],
    ['blanks around the text', '  nur ', ['Nur Aini, S.Ag.', 'Siti NurjanahLOKAL']],
  ];
  for (const [name, text, expected] of cases) {
    await t.test(name, async () => {
      await search(text);
      assert.deepEqual(await names(), expected);
      assert.equal((await tableRows())[0][0], '1');
    });
  }
  await t.test('nothing found: one muted row', async () => {
    await search('tidak ada yang begini');
    assert.deepEqual(await tableRows(), [['Tidak ada data guru.']]);
    assert.equal(await page.$eval('#tbodyGuru td', (td) => [td.colSpan, td.className].join(' ')), '6 text-center py-4 text-muted');
  });
  await t.test('an empty search shows everyone again', async () => {
    await search('');
    assert.deepEqual(await names(), FIXTURE_NAMES);
  });
});

test('a new local teacher is pending: not listed until activated in the local-teacher dialog', async (t) => {
  if (!env) return t.skip('no test database');
  assert.equal(await dashboardGuru(), '5');
  await openTambah();
  // The form starts empty with "Laki-laki" chosen.
  assert.deepEqual(
    await page.evaluate(() => [
      document.getElementById('namaGuruBaru').value,
      document.getElementById('jkL').checked,
      document.getElementById('namaGuruBaru').placeholder,
    ]),
    ['', true, 'Contoh: Budi Santoso'],
  );
  await fillTambah({ nama: '  Budi Santoso ', tanggal: '1990-02-03', jk: 'P' });
  await page.click('#btnSimpanGuruLokal');
  assert.deepEqual(await toast(), ['Berhasil', 'Guru Budi Santoso berhasil ditambahkan secara lokal (status Pending).']);
  await app.modalClosed('modalTambahGuru');
  assert.deepEqual(await app.button('#btnSimpanGuruLokal'), { disabled: false, text: 'Simpan Guru Lokal' });
  assert.equal(
    sql(`SELECT concat_ws('|', nama, coalesce(nip, 'NULL'), jenis_kelamin, tempat_lahir, tanggal_lahir, jenis_ptk_id, status_keaktifan_id, soft_delete)
         FROM tabel_ptk WHERE nama = 'Budi Santoso'`),
    'Budi Santoso|NULL|P|Garut|1990-02-03|92|3|1',
  );
  await openTab();
  assert.deepEqual(await names(), FIXTURE_NAMES);

  // The next opening starts from an empty form again.
  await openTambah();
  assert.deepEqual(
    await page.evaluate(() => [document.getElementById('namaGuruBaru').value, document.getElementById('jkL').checked]),
    ['', true],
  );
  await app.closeModal('modalTambahGuru');

  await openKelola();
  await untilKelola([
    ['Budi SantosoNIP: -', 'PendingAktifkan'],
    ['Fitri Handayani, S.Pd.NIP: -', 'AktifNonaktifkan'],
    ['Rudi HartonoNIP: 199105052022211002', 'PendingAktifkan'],
    ['Siti NurjanahNIP: -', 'AktifNonaktifkan'],
  ]);
  // An active teacher has no delete button, a pending one has.
  const deleteCells = (await kelolaRows()).map((cells) => cells[2]);
  assert.deepEqual(deleteCells, ['Hapus', '-', 'Hapus', '-']);

  await (await kelolaButton('Budi Santoso', '.btn-toggle-lokal')).click();
  await untilKelola([
    ['Budi SantosoNIP: -', 'AktifNonaktifkan'],
    ['Fitri Handayani, S.Pd.NIP: -', 'AktifNonaktifkan'],
    ['Rudi HartonoNIP: 199105052022211002', 'PendingAktifkan'],
    ['Siti NurjanahNIP: -', 'AktifNonaktifkan'],
  ]);
  // The teacher list, its cache and the dashboard follow.
  await app.until(names, (shown) => shown.includes('Budi SantosoLOKAL'));
  await untilDashboardGuru('6');
  assert.ok((await app.pageState()).guruCache.some((g) => g.nama === 'Budi Santoso'));
  assert.equal(sql(`SELECT soft_delete FROM tabel_ptk WHERE nama = 'Budi Santoso'`), '0');
});

test('switching all local teachers twice: all active, then all pending', async (t) => {
  if (!env) return t.skip('no test database');
  // Rudi Hartono is still pending.
  await page.click('#btnToggleAllLokal');
  assert.deepEqual(await toast(), ['Berhasil', 'Seluruh guru lokal berhasil diaktifkan.']);
  await untilKelola([
    ['Budi SantosoNIP: -', 'AktifNonaktifkan'],
    ['Fitri Handayani, S.Pd.NIP: -', 'AktifNonaktifkan'],
    ['Rudi HartonoNIP: 199105052022211002', 'AktifNonaktifkan'],
    ['Siti NurjanahNIP: -', 'AktifNonaktifkan'],
  ]);
  await app.until(names, (shown) => shown.includes('Rudi HartonoLOKAL'));
  await untilDashboardGuru('7');
  assert.equal(await page.$eval('#btnToggleAllLokal', (b) => b.disabled), false);

  await page.click('#btnToggleAllLokal');
  assert.deepEqual(await toast(), ['Berhasil', 'Seluruh guru lokal dikembalikan ke status Pending.']);
  await untilKelola([
    ['Budi SantosoNIP: -', 'PendingAktifkan'],
    ['Fitri Handayani, S.Pd.NIP: -', 'PendingAktifkan'],
    ['Rudi HartonoNIP: 199105052022211002', 'PendingAktifkan'],
    ['Siti NurjanahNIP: -', 'PendingAktifkan'],
  ]);
  await app.until(names, (shown) => !shown.some((n) => n.endsWith('LOKAL')));
  await untilDashboardGuru('3');
  assert.equal(sql('SELECT string_agg(DISTINCT soft_delete::text, \',\') FROM tabel_ptk WHERE status_keaktifan_id = 3'), '1');
});

test('deleting a pending teacher asks first and names it without titles', async (t) => {
  if (!env) return t.skip('no test database');
  // Fitri Handayani has the back title "S.Pd.".
  await (await kelolaButton('Fitri Handayani', '.btn-hapus-lokal')).click();
  const text = await app.dialog();
  assert.ok(text.includes('Hapus Permanen?'), text);
  assert.ok(text.includes('Guru Fitri Handayani akan dihapus permanen dari database.'), text);
  assert.deepEqual(
    await page.evaluate(() => [
      document.querySelector('.swal2-confirm').textContent,
      getComputedStyle(document.querySelector('.swal2-confirm')).backgroundColor,
      document.querySelector('.swal2-cancel').textContent,
      !!document.querySelector('.swal2-icon.swal2-warning.swal2-icon-show'),
    ]),
    ['Ya, Hapus!', 'rgb(225, 29, 72)', 'Batal', true],
  );
  // Cancelling deletes nothing.
  await app.cancel();
  await sleep(300);
  assert.equal(sql(`SELECT COUNT(*) FROM tabel_ptk WHERE nama = 'Fitri Handayani'`), '1');

  // The confirmation holds the keyboard focus over the open dialog: Enter confirms.
  await (await kelolaButton('Budi Santoso', '.btn-hapus-lokal')).click();
  await app.dialog();
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains('swal2-confirm')), true);
  await page.keyboard.press('Enter');
  assert.deepEqual(await toast(), ['Berhasil', 'Guru lokal berhasil dihapus permanen.']);
  await untilKelola([
    ['Fitri Handayani, S.Pd.NIP: -', 'PendingAktifkan'],
    ['Rudi HartonoNIP: 199105052022211002', 'PendingAktifkan'],
    ['Siti NurjanahNIP: -', 'PendingAktifkan'],
  ]);
  assert.equal(sql(`SELECT COUNT(*) FROM tabel_ptk WHERE nama = 'Budi Santoso'`), '0');
  await app.closeModal('modalKelolaLokal');
});

test('refused adds show a "Gagal" toast and keep the dialog open with its values', async (t) => {
  if (!env) return t.skip('no test database');
  const cases = [
    ['a teacher already there', { nama: 'Suryanto', tanggal: '1972-03-15' }, 'Guru Suryanto dengan tanggal lahir tersebut sudah ada di database.'],
    // Blanks pass the form's required check and are sent trimmed, as ''.
    ['a name of blanks', { nama: '   ', tanggal: '1990-01-01' }, 'Nama dan Tanggal Lahir wajib diisi!'],
  ];
  await openTambah();
  for (const [name, values, message] of cases) {
    await t.test(name, async () => {
      await fillTambah(values);
      await page.click('#btnSimpanGuruLokal');
      assert.deepEqual(await toast(), ['Gagal', message]);
      assert.ok(await app.modalOpen('modalTambahGuru'));
      assert.equal(await app.value('#namaGuruBaru'), values.nama);
      assert.deepEqual(await app.button('#btnSimpanGuruLokal'), { disabled: false, text: 'Simpan Guru Lokal' });
    });
  }
  await t.test('an empty birth date is held back by the form', async () => {
    await fillTambah({ nama: 'Budi Lagi', tanggal: '' });
    await page.click('#btnSimpanGuruLokal');
    await sleep(300);
    assert.equal(await page.$eval('#tanggalLahirGuruBaru', (el) => el.validity.valueMissing), true);
    assert.equal(sql(`SELECT COUNT(*) FROM tabel_ptk WHERE nama = 'Budi Lagi'`), '0');
  });
  await app.closeModal('modalTambahGuru');
});

test('failed calls show an "Error" toast', async (t) => {
  if (!env) return t.skip('no test database');
  await t.test('adding: the bridge refuses a semester id that is not a text', async () => {
    await openTambah();
    await fillTambah({ nama: 'Budi Gagal', tanggal: '1990-01-01' });
    await page.evaluate(async () => {
      (await import('/assets/js/ui/state.js')).pageState.semesterId = { bukan: 'teks' };
    });
    try {
      await page.click('#btnSimpanGuruLokal');
      assert.deepEqual(await toast(), ['Error', 'Gagal simpan guru: SimpanGuruLokal: argumen ke-6 harus berupa teks']);
    } finally {
      await page.evaluate(async () => {
        (await import('/assets/js/ui/state.js')).pageState.semesterId = '20251';
      });
    }
    assert.ok(await app.modalOpen('modalTambahGuru'));
    await app.closeModal('modalTambahGuru');
  });

  await t.test('deleting: a call that fails does not pass silently', async () => {
    await openKelola();
    await untilKelola([
      ['Fitri Handayani, S.Pd.NIP: -', 'PendingAktifkan'],
      ['Rudi HartonoNIP: 199105052022211002', 'PendingAktifkan'],
      ['Siti NurjanahNIP: -', 'PendingAktifkan'],
    ]);
    // The bridge object stands in for a transport that fails this one call.
    await page.evaluate(() => {
      const real = window.backend;
      window.realBackend = real;
      window.backend = { App: { ...real.App, HapusGuruLokal: () => Promise.reject(new Error('uji: panggilan gagal')) }, events: real.events };
    });
    try {
      await (await kelolaButton('Rudi Hartono', '.btn-hapus-lokal')).click();
      await app.dialog();
      await app.confirm();
      assert.deepEqual(await toast(), ['Error', 'uji: panggilan gagal']);
    } finally {
      await page.evaluate(() => {
        window.backend = window.realBackend;
      });
    }
    assert.equal(sql(`SELECT COUNT(*) FROM tabel_ptk WHERE nama = 'Rudi Hartono'`), '1');
    await app.closeModal('modalKelolaLokal');
  });
});

test('a failed list call shows the error row and keeps the teacher cache', async (t) => {
  if (!env) return t.skip('no test database');
  const kept = await app.openTabWithRejectedCall('guru', 'tbodyGuru', 'guruCache');
  assert.ok(kept, 'the teacher cache is kept');
  const cell = await page.$eval('#tbodyGuru td', (td) => [td.colSpan, td.className, td.textContent]);
  assert.deepEqual(cell.slice(0, 2), [6, 'text-center text-danger']);
  assert.match(cell[2], /^Gagal memuat data: GetGuruList: argumen ke-1 harus berupa teks/);
  await openTab();
  assert.equal((await names()).length, 7);
});
