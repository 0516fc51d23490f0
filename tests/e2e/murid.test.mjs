// The student tab in the real program against a copy of the fixture: the
// table with its filters and search, the edit dialog and the two bulk
// completions through their dialogs. The suite writes, so it owns its
// database and drops it afterwards.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { testDbEnv, psql, sleep } from './harness.mjs';
import { AppPage } from './page.mjs';

const DB = `murid_e2e_${process.pid}`;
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

let env;
let app;
let page;

const sql = (statement) => psql(env, DB, statement);

// ---- The tab's own reads and actions -------------------------------------------

const badge = () => page.$eval('#badgeTotalMurid', (el) => el.textContent);
const tableRows = () => app.tableRows('#tbodyMurid');
const names = async () => (await tableRows()).map((cells) => cells[1]);
const openTab = () => app.openTab('murid');

async function setFilters({ kelas = '-- Semua Kelas --', kondisi = '', search = '' } = {}) {
  await app.choose('#filterKelasMurid', kelas);
  await page.select('#filterStatusMurid', kondisi);
  await app.setValue('#searchMurid', search);
  await app.frame();
}

const openEdit = (id) => app.openModal('modalEditMurid', () => page.click(`#tbodyMurid .btn-edit-murid[data-id="${id}"]`));
const editClosed = () => app.modalClosed('modalEditMurid');
const field = (id) => app.value(`#${id}`);
const typeInto = (id, text) => app.setValue(`#${id}`, text);
const toastText = () => app.toast();
const dialogText = () => app.dialog();

// ---- Suite ------------------------------------------------------------------

before(async () => {
  env = testDbEnv();
  if (!env) return;
  app = await AppPage.onFixtureCopy(env, DB);
  page = app.page;
  await openTab();
});

after(() => app?.stop());

test('the table lists the active students with their class filter and count', async (t) => {
  if (!env) return t.skip('no test database');
  assert.deepEqual(await names(), FIXTURE_ORDER);
  assert.equal(await badge(), '27 Murid');
  const classes = await page.$$eval('#filterKelasMurid option', (o) => o.map((x) => x.text));
  assert.deepEqual(classes, ['-- Semua Kelas --', '7A', '7B', '8A', '8B', '9A']);

  const rows = await tableRows();
  // Rafi Ardiansyah has no NIS, NISN, sex or complement row.
  assert.deepEqual(rows[3], ['4', 'Rafi Ardiansyah', '- / -', '-', '7A', 'Belum Diatur', 'Kosong', 'Kosong', 'Ubah']);
  // Bagas Prasetyo's status is only blanks.
  assert.deepEqual(rows[0], ['1', 'Bagas Prasetyo', '25003 / 0128450103', 'L', '7A', 'Belum Diatur', 'Kosong', 'Kosong', 'Ubah']);
  assert.deepEqual(rows[1].slice(3, 8), ['P', '7A', 'Anak Angkat', 'VII', 'Terisi']);
  const badges = await page.$$eval('#tbodyMurid tr:nth-child(2) .badge', (b) => b.map((x) => x.className));
  assert.deepEqual(badges, [
    'badge badge-soft-danger',
    'badge badge-soft-success',
    'badge badge-soft-success',
    'badge badge-soft-success',
  ]);
});

test('filters and search, typed key by key', async (t) => {
  if (!env) return t.skip('no test database');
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
      await setFilters(filters);
      const shown = await names();
      if (typeof expected === 'number') assert.equal(shown.length, expected);
      else assert.deepEqual(shown, expected);
      assert.equal(await badge(), `${shown.length} Murid`);
    });
  }
  await t.test('nothing found: one muted row and "0 Murid"', async () => {
    await setFilters({ search: 'tidak ada yang begini' });
    assert.deepEqual(await tableRows(), [['Tidak ada data murid yang cocok.']]);
    assert.equal(await page.$eval('#tbodyMurid td', (td) => [td.colSpan, td.className].join(' ')), '9 text-center py-4 text-muted');
    assert.equal(await badge(), '0 Murid');
  });
  await t.test('the filters survive opening the tab again', async () => {
    await setFilters({ kelas: '9A', kondisi: 'status_kosong' });
    await openTab();
    assert.deepEqual(await names(), ['Yusuf Maulana']);
    assert.equal(await page.$eval('#filterKelasMurid', (s) => s.selectedOptions[0].text), '9A');
  });
  await setFilters();
});

test('Perbaiki Pelengkap asks with counts of the whole list and fills the gaps', async (t) => {
  if (!env) return t.skip('no test database');
  await setFilters({ kelas: '8A' });

  await page.click('#btnPerbaikiPelengkap');
  const text = await dialogText();
  for (const line of [
    'Perbaiki Pelengkap Murid?',
    'Total murid aktif: 27',
    'Status Anak kosong: 8 (diisi Anak Kandung)',
    'Diterima di Kelas kosong: 7 (diisi VII)',
    'Data yang sudah terisi sebelumnya tidak akan tertimpa.',
  ]) {
    assert.ok(text.includes(line), `dialog lacks: ${line}`);
  }
  const buttons = await page.evaluate(() => [
    document.querySelector('.swal2-confirm').textContent,
    document.querySelector('.swal2-cancel').textContent,
    document.querySelector('.swal2-confirm').classList.contains('sv-swal-confirm'),
    document.querySelector('.swal2-title').classList.contains('sv-swal-title'),
    !!document.querySelector('.swal2-icon.swal2-question.swal2-icon-show'),
  ]);
  assert.deepEqual(buttons, ['Ya, Perbaiki', 'Batal', true, true, true]);

  // Cancelling sends nothing.
  await app.cancel();
  await sleep(300);
  assert.doesNotMatch(app.log(), /PerbaikiPelengkap semester=/);

  await page.click('#btnPerbaikiPelengkap');
  await dialogText();
  await app.confirm();
  assert.match(await toastText(), /Berhasil[\s\S]*Pelengkap diperbarui: Status Anak \(8 murid\) & Diterima di Kelas \(7 murid\)\./);
  await app.waitForLog(/PerbaikiPelengkap semester=20251 -> status=8, diterima=7/);
  assert.equal(await page.$eval('#btnPerbaikiPelengkap', (b) => b.disabled), false);

  await page.waitForFunction(async () =>
    (await import('/assets/js/ui/state.js')).pageState.muridList.every((m) => m.status_dalam_kel.trim() && m.diterima_kelas.trim()));
  assert.equal(await page.$eval('#filterKelasMurid', (s) => s.selectedOptions[0].text), '8A');
  await setFilters({ kondisi: 'status_kosong' });
  assert.equal(await badge(), '0 Murid');
  await setFilters();
  const row = (await tableRows()).find((cells) => cells[1] === 'Rafi Ardiansyah');
  assert.deepEqual(row.slice(5, 7), ['Anak Kandung', 'VII']);
});

test('Isi Alamat Ortu asks for the mode and copies the addresses', async (t) => {
  if (!env) return t.skip('no test database');
  // 21 of the 27 students have an address of their own; 13 have no
  // parents' address.
  await page.click('#btnIsiAlamatOrtu');
  const text = await app.dialog('.swal2-popup #swalModeOrtuKosong');
  for (const line of [
    'Isi Alamat Ortu',
    'Menyalin Alamat Siswa ke Alamat Ortu untuk murid aktif.',
    'Siap disalin: 21 murid · Alamat Ortu kosong: 13 murid.',
    '6 murid belum punya alamat siswa (bisa jalankan Tarik Alamat terlebih dahulu).',
    'Mode Pembaruan',
  ]) {
    assert.ok(text.includes(line), `dialog lacks: ${line}`);
  }
  const radios = await page.$$eval('input[name="swalModeOrtu"]', (r) => r.map((x) => [x.id, x.value, x.checked]));
  assert.deepEqual(radios, [['swalModeOrtuKosong', 'kosong', true], ['swalModeOrtuSemua', 'semua', false]]);
  assert.equal(await page.$eval('.swal2-confirm', (b) => b.textContent), 'Salin Sekarang');

  await app.confirm();
  assert.match(await toastText(), /Berhasil[\s\S]*untuk 10 murid aktif\./);
  await app.waitForLog(/IsiAlamatOrtu semester=20251 timpa=false -> 10 murid diperbarui/);
  await page.waitForFunction(() => document.getElementById('badgeTotalMurid').textContent === '27 Murid');
  await setFilters({ kondisi: 'ortu_kosong' });
  await page.waitForFunction(() => document.getElementById('badgeTotalMurid').textContent === '3 Murid');
  await setFilters();

  // The other choice overwrites every parents' address that has a source.
  sql(`UPDATE tabel_siswa_pelengkap SET alamat_ortu = 'Alamat lama' WHERE peserta_didik_id = '${ZAHRA}'`);
  await page.click('#btnIsiAlamatOrtu');
  assert.ok((await app.dialog('.swal2-popup #swalModeOrtuSemua')).includes('Alamat Ortu kosong: 3 murid.'));
  await page.click('#swalModeOrtuSemua');
  await app.confirm();
  assert.match(await toastText(), /untuk 21 murid aktif\./);
  await app.waitForLog(/IsiAlamatOrtu semester=20251 timpa=true -> 21 murid diperbarui/);
  assert.equal(sql(`SELECT alamat_ortu FROM tabel_siswa_pelengkap WHERE peserta_didik_id = '${ZAHRA}'`), 'Jl. Melati No. 4, Karangsari');
});

test('editing a student saves every field and reloads the table in the same class', async (t) => {
  if (!env) return t.skip('no test database');
  await setFilters({ kelas: '8A' });
  await openEdit(JOKO);
  assert.deepEqual(
    await page.evaluate(() =>
      ['editMuridId', 'editMuridNama', 'editMuridNisNisn', 'editMuridKelas', 'editMuridAlamatSiswa', 'editMuridStatusKel', 'editMuridAnakKe', 'editMuridDiterimaKelas', 'editMuridSekolahAsal']
        .map((id) => document.getElementById(id).value)),
    [JOKO, 'Joko Susilo', '24011 / 0118450111', '8A', 'Jl. Pahlawan No. 21', 'Anak Kandung', '1', 'VII', 'SD Negeri 1 Karangsari'],
  );

  await typeInto('editMuridAlamatSiswa', '  Jl. Baru No. 5  ');
  await page.click('#btnSalinAlamatSingle');
  assert.match(await toastText(), /Disalin[\s\S]*Alamat siswa disalin ke Alamat Ortu\./);
  assert.equal(await field('editMuridAlamatOrtu'), 'Jl. Baru No. 5');
  await page.select('#editMuridStatusKel', 'Anak Tiri');
  await typeInto('editMuridAnakKe', '3');
  await page.select('#editMuridDiterimaKelas', 'VIII');
  await typeInto('editMuridSekolahAsal', 'MI Baru');
  await typeInto('editMuridTeleponOrtu', '0899');
  await typeInto('editMuridAlamatWali', 'Jl. Wali');
  await typeInto('editMuridTeleponWali', '');

  await page.click('#btnSimpanEditMurid');
  assert.match(await toastText(), /Berhasil[\s\S]*Data murid berhasil diperbarui\./);
  await editClosed();
  assert.deepEqual(
    await page.$eval('#btnSimpanEditMurid', (b) => [b.disabled, b.textContent.trim(), !!b.querySelector('i.bx-check')]),
    [false, 'Simpan Perubahan', true],
  );

  assert.equal(
    sql(`SELECT concat_ws('|', s.alamat_siswa, p.status_dalam_kel, p.anak_ke, p.diterima_kelas, p.sekolah_asal, p.alamat_ortu, p.telepon_ortu, p.alamat_wali, coalesce(p.telepon_wali, 'NULL'))
         FROM tabel_siswa s JOIN tabel_siswa_pelengkap p USING (peserta_didik_id) WHERE s.peserta_didik_id = '${JOKO}'`),
    'Jl. Baru No. 5|Anak Tiri|3|VIII|MI Baru|Jl. Baru No. 5|0899|Jl. Wali|NULL',
  );
  await page.waitForFunction(async (id) =>
    (await import('/assets/js/ui/state.js')).pageState.muridList.find((m) => m.peserta_didik_id === id).status_dalam_kel === 'Anak Tiri', {}, JOKO);
  assert.equal(await page.$eval('#filterKelasMurid', (s) => s.selectedOptions[0].text), '8A');
  const row = (await tableRows()).find((cells) => cells[1] === 'Joko Susilo');
  assert.deepEqual(row.slice(4, 8), ['8A', 'Anak Tiri', 'VIII', 'Terisi']);
  assert.equal((await tableRows()).length, 5);
});

test('an out-of-range child order is held back by the form', async (t) => {
  if (!env) return t.skip('no test database');
  const cases = [['1000'], ['-1'], ['1.5']];
  await openEdit(JOKO);
  for (const [value] of cases) {
    await t.test(value, async () => {
      await typeInto('editMuridAnakKe', value);
      await page.click('#btnSimpanEditMurid');
      await sleep(300);
      assert.equal(await page.$eval('#editMuridAnakKe', (el) => el.validity.valid), false);
      assert.ok(await page.$('#modalEditMurid.show'), 'the dialog stays open');
      assert.equal(sql(`SELECT anak_ke FROM tabel_siswa_pelengkap WHERE peserta_didik_id = '${JOKO}'`), '3');
    });
  }
  await page.click('#modalEditMurid [data-bs-dismiss="modal"].btn-secondary');
  await editClosed();
});

test('a stored value the selects do not offer is shown and saved unchanged', async (t) => {
  if (!env) return t.skip('no test database');
  sql(`UPDATE tabel_siswa_pelengkap SET status_dalam_kel = 'Anak Asuh', diterima_kelas = 'X' WHERE peserta_didik_id = '${JOKO}'`);
  await openTab();
  await openEdit(JOKO);
  const selects = () =>
    page.evaluate(() =>
      ['editMuridStatusKel', 'editMuridDiterimaKelas'].map((id) => {
        const s = document.getElementById(id);
        return [s.value, s.selectedOptions[0].text, s.options.length];
      }));
  assert.deepEqual(await selects(), [['Anak Asuh', 'Anak Asuh', 5], ['X', 'X', 5]]);
  await typeInto('editMuridTeleponOrtu', '0811');
  await page.click('#btnSimpanEditMurid');
  assert.match(await toastText(), /Berhasil/);
  await editClosed();
  assert.equal(
    sql(`SELECT concat_ws('|', status_dalam_kel, diterima_kelas, telepon_ortu) FROM tabel_siswa_pelengkap WHERE peserta_didik_id = '${JOKO}'`),
    'Anak Asuh|X|0811',
  );

  // The next opening, for a student with offered values, drops the extra options.
  await setFilters({ kelas: '7A' });
  await openEdit(ZAHRA);
  assert.deepEqual(await selects(), [['Anak Kandung', 'Anak Kandung', 4], ['VII', 'VII', 4]]);
  await app.closeModal('modalEditMurid');
});

test('a refused save keeps the dialog open with its values', async (t) => {
  if (!env) return t.skip('no test database');
  await setFilters({ kelas: '7A' });
  await openEdit(ZAHRA);
  // A text the backend refuses though the form lets it through: the
  // dialog's id no longer names a valid student.
  await page.$eval('#editMuridId', (el) => (el.value = 'bukan-uuid'));
  await typeInto('editMuridSekolahAsal', 'Tidak tersimpan');
  await page.click('#btnSimpanEditMurid');
  assert.match(await toastText(), /Gagal[\s\S]*Gagal memperbarui alamat siswa: /);
  assert.ok(await page.$('#modalEditMurid.show'));
  assert.equal(await field('editMuridSekolahAsal'), 'Tidak tersimpan');
  assert.equal(await page.$eval('#btnSimpanEditMurid', (b) => b.disabled), false);
  await app.closeModal('modalEditMurid');
});

test('a save shows the row as the database now holds it, without loading the whole list', async (t) => {
  if (!env) return t.skip('no test database');
  await setFilters({ kelas: '8A' });
  await openEdit(JOKO);
  await typeInto('editMuridAlamatOrtu', '  Jl. Spasi No. 7  ');
  // Whether the table ever shows the loading row during the save.
  const watch = await page.evaluateHandle(() => {
    const tbody = document.getElementById('tbodyMurid');
    const seen = { loading: false };
    seen.observer = new MutationObserver(() => {
      if (tbody.querySelector('.spinner-border')) seen.loading = true;
    });
    seen.observer.observe(tbody, { childList: true, subtree: true });
    return seen;
  });
  await page.click('#btnSimpanEditMurid');
  assert.match(await toastText(), /Berhasil/);
  await editClosed();
  // The database trims what the dialog sent; the page shows the stored text.
  const shown = () =>
    page.evaluate(async (id) => (await import('/assets/js/ui/state.js')).pageState.muridList.find((m) => m.peserta_didik_id === id).alamat_ortu, JOKO);
  await app.until(shown, (text) => text === 'Jl. Spasi No. 7');
  assert.equal(await watch.evaluate((seen) => (seen.observer.disconnect(), seen.loading)), false);
  assert.equal((await tableRows()).length, 5);
  await openEdit(JOKO);
  assert.equal(await field('editMuridAlamatOrtu'), 'Jl. Spasi No. 7');
  await app.closeModal('modalEditMurid');
});

test('a student moved to another class meanwhile: after the save the whole list is loaded', async (t) => {
  if (!env) return t.skip('no test database');
  const [K8A, K8B] = ['ce000000-0000-4000-8000-20251000008a', 'ce000000-0000-4000-8000-20251000008b'];
  const move = (from, to) =>
    sql(`UPDATE tabel_anggotakelas SET rombongan_belajar_id = '${to}' WHERE peserta_didik_id = '${JOKO}' AND rombongan_belajar_id = '${from}'`);
  await setFilters({ kelas: '8A' });
  await openEdit(JOKO);
  move(K8A, K8B);
  try {
    await page.click('#btnSimpanEditMurid');
    assert.match(await toastText(), /Berhasil/);
    await editClosed();
    await app.until(names, (list) => !list.includes('Joko Susilo'));
    await setFilters({ kelas: '8B' });
    assert.deepEqual((await tableRows()).find((cells) => cells[1] === 'Joko Susilo').slice(4, 5), ['8B']);
  } finally {
    move(K8B, K8A);
  }
  await openTab();
});

test('a failed list call shows the error row and keeps the list and count', async (t) => {
  if (!env) return t.skip('no test database');
  await setFilters();
  const before = await badge();
  // A semester id that is not a text makes the bridge reject the call.
  const kept = await app.openTabWithRejectedCall('murid', 'tbodyMurid', 'muridList');
  assert.ok(kept, 'the student list is kept');
  const cell = await page.$eval('#tbodyMurid td', (td) => [td.colSpan, td.className, td.textContent]);
  assert.equal(cell[0], 9);
  assert.equal(cell[1], 'text-center text-danger');
  assert.match(cell[2], /^Gagal memuat data murid: \S/);
  assert.equal(await badge(), before);
});

test('a long list draws the rows in view and follows the scrolling', async (t) => {
  if (!env) return t.skip('no test database');
  // 500 more students in 9A: "Siswa Banyak 001" to "500" sort between
  // Adi Nugroho and Umi Kalsum.
  sql(`INSERT INTO tabel_siswa (peserta_didik_id, nm_siswa, nis, jenis_kelamin)
       SELECT md5('banyak-' || i)::uuid, 'Siswa Banyak ' || lpad(i::text, 3, '0'), 'B' || i, 'P' FROM generate_series(1, 500) i`);
  sql(`INSERT INTO tabel_anggotakelas (anggota_rombel_id, peserta_didik_id, semester_id, rombongan_belajar_id, jenis_pendaftaran_id)
       SELECT md5('anggota-banyak-' || i)::uuid, md5('banyak-' || i)::uuid, '20251', 'ce000000-0000-4000-8000-20251000009a', 1 FROM generate_series(1, 500) i`);
  await setFilters();
  await page.evaluate(() => window.scrollTo(0, 0));
  await openTab();
  assert.equal(await badge(), '527 Murid');
  // The rows in view come first, the window around them a moment later,
  // and the rows in view stay the very same elements meanwhile.
  const top = await app.until(tableRows, (rows) => rows.length > 40);
  assert.ok(top.length < 100, `${top.length} rows drawn`);
  const widened = await page.evaluate(async () => {
    const search = document.getElementById('searchMurid');
    search.dispatchEvent(new Event('input', { bubbles: true }));
    await new Promise((resolve) => requestAnimationFrame(resolve));
    const body = document.getElementById('tbodyMurid');
    const first = { row: body.rows[0], count: body.rows.length };
    await new Promise((resolve) => setTimeout(resolve, 1000));
    return { before: first.count, after: body.rows.length, kept: first.row.isConnected, name: first.row.cells[1].textContent };
  });
  assert.ok(widened.before < 30, `first draw: ${widened.before} rows`);
  assert.ok(widened.after > 40, `then: ${widened.after} rows`);
  assert.ok(widened.kept, 'the rows drawn first are kept');
  assert.equal(widened.name, 'Bagas Prasetyo');
  assert.deepEqual(top.slice(0, 2).map((cells) => cells.slice(0, 2)), [['1', 'Bagas Prasetyo'], ['2', 'Citra Dewi Anggraini']]);

  // At the bottom of the page the last students are drawn, in view.
  await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
  await page.waitForFunction(() => {
    const rows = document.getElementById('tbodyMurid').rows;
    const last = rows[rows.length - 1];
    const box = last.getBoundingClientRect();
    return last.cells[0].textContent === '527' && box.top >= 0 && box.bottom <= window.innerHeight;
  });
  const bottom = await tableRows();
  assert.deepEqual(bottom.at(-1).slice(0, 2), ['527', 'Yusuf Maulana']);
  const numbers = bottom.map((cells) => Number(cells[0]));
  assert.deepEqual(numbers, numbers.map((_, i) => numbers[0] + i), 'consecutive numbers');

  // The rows drawn work like any other: their edit button opens the dialog.
  await openEdit('a1000000-0000-4000-8000-000000000025');
  assert.equal(await field('editMuridNama'), 'Yusuf Maulana');
  await app.closeModal('modalEditMurid');

  // The search looks through the whole list, not only the rows drawn.
  await setFilters({ search: 'banyak 007' });
  assert.deepEqual(await names(), ['Siswa Banyak 007']);
  assert.equal(await badge(), '1 Murid');
  await setFilters();
  assert.equal(await badge(), '527 Murid');
});
