import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  argumentsText,
  changeRowHtml,
  countLabel,
  detailNotice,
  fileInfo,
  filterRequest,
  firstLine,
  formatSize,
  moreText,
  notice,
  operasiOptions,
  tabelLabels,
  paging,
  rowHtml,
  statusBadge,
  undoConfirm,
  valuesHtml,
} from '../../frontend/assets/js/tabs/riwayat-rules.js';
import { valueText } from '../../frontend/assets/js/records/riwayat.js';

const entri = (fields = {}) => ({
  id: 12,
  waktu: '2025-07-14 08:05:09',
  operasi: 'IsiAlamatOrtu',
  judul: 'Isi alamat ortu (yang kosong)',
  jumlah_baris: 10,
  status: 'berhasil',
  bisa_dibatalkan: true,
  pengguna: 'Administrator Sekolah',
  pesan: '',
  membatalkan: 0,
  dibatalkan_oleh: 0,
  ...fields,
});

test('the filter offers the catalogue\'s operations after "all", escaped', () => {
  const html = operasiOptions([
    { id: 'UpdateDataMurid', nama: 'Simpan data murid' },
    { id: 'X', nama: '<b>' },
  ]);
  assert.equal(
    html,
    '<option value="">-- Semua Perubahan --</option><option value="UpdateDataMurid">Simpan data murid</option>' +
      '<option value="X">&lt;b&gt;</option>',
  );
  assert.equal(operasiOptions(), '<option value="">-- Semua Perubahan --</option>');
});

test('the filter request reads the three controls and carries the page', () => {
  const values = { filterOperasiRiwayat: 'UpdateDataMurid', filterDariRiwayat: '2025-07-01', filterSampaiRiwayat: '' };
  assert.deepEqual(filterRequest((id) => values[id], 3), {
    operasi: 'UpdateDataMurid',
    dari: '2025-07-01',
    sampai: '',
    halaman: 3,
  });
});

test('pages', () => {
  const cases = [
    ['an empty journal is one page', { halaman: 1, per_halaman: 100, total: 0 }, ['Halaman 1 dari 1', false, false]],
    ['exactly one full page', { halaman: 1, per_halaman: 100, total: 100 }, ['Halaman 1 dari 1', false, false]],
    ['the first of three', { halaman: 1, per_halaman: 100, total: 201 }, ['Halaman 1 dari 3', false, true]],
    ['the middle one', { halaman: 2, per_halaman: 100, total: 201 }, ['Halaman 2 dari 3', true, true]],
    ['the last one', { halaman: 3, per_halaman: 100, total: 201 }, ['Halaman 3 dari 3', true, false]],
    ['a page beyond the last is read as the last', { halaman: 9, per_halaman: 100, total: 150 }, ['Halaman 2 dari 2', true, false]],
    ['thousands with a dot', { halaman: 1, per_halaman: 100, total: 123400 }, ['Halaman 1 dari 1.234', false, true]],
  ];
  for (const [name, answer, [text, hasPrev, hasNext]] of cases) {
    const p = paging(answer);
    assert.deepEqual([p.text, p.hasPrev, p.hasNext], [text, hasPrev, hasNext], name);
  }
  assert.equal(countLabel(1500), '1.500 Entri');
});

test('file sizes in the units people read', () => {
  const cases = [
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [12595, '12,3 KB'],
    [1572864, '1,5 MB'],
    [3 * 1024 ** 3, '3 GB'],
  ];
  for (const [bytes, text] of cases) assert.equal(formatSize(bytes), text, String(bytes));
  assert.equal(fileInfo({ tersedia: true, ukuran_berkas: 12595, hari_simpan: 180 }), 'Berkas riwayat 12,3 KB · entri disimpan 180 hari');
  assert.equal(fileInfo({ tersedia: false }), '');
});

test('what the tab says about the journal', () => {
  assert.equal(notice({ tersedia: true, pesan: '', jumlah_tidak_lengkap: 0 }), null);

  const missing = notice({ tersedia: false, pesan: 'Folder data program tidak ada (<dir>).' });
  assert.equal(missing.kind, 'danger');
  assert.ok(missing.html.includes('Riwayat perubahan tidak tersedia.'));
  assert.ok(missing.html.includes('Folder data program tidak ada (&lt;dir&gt;).'), 'the reason is escaped');

  const open = notice({ tersedia: true, pesan: '', jumlah_tidak_lengkap: 2 });
  assert.equal(open.kind, 'info');
  assert.ok(open.html.includes('2 entri tidak lengkap.'));
  assert.ok(open.html.includes('Hasilnya tidak diketahui (program berhenti atau koneksi terputus saat menyimpan)'));

  // Writes this run could not record: said plainly, beside the other notices.
  const lost = notice({ tersedia: true, pesan: '', jumlah_tidak_lengkap: 1, jumlah_tidak_tercatat: 3 });
  assert.equal(lost.kind, 'warning');
  assert.ok(lost.html.includes('3 perubahan terakhir tidak tercatat; tidak dapat dibatalkan dari sini.'));
  assert.ok(lost.html.includes('1 entri tidak lengkap.'));
  const lostAndGone = notice({ tersedia: false, pesan: 'Berkas riwayat x tidak dapat dibuka: y', jumlah_tidak_tercatat: 1 });
  assert.equal(lostAndGone.kind, 'danger');
  assert.ok(lostAndGone.html.includes('1 perubahan terakhir tidak tercatat; tidak dapat dibatalkan dari sini.'));
});

test('status badges', () => {
  const cases = [
    ['berhasil', 0, '<span class="badge badge-soft-success">Berhasil</span>'],
    ['gagal', 0, '<span class="badge badge-soft-danger">Gagal</span>'],
    ['tidak_lengkap', 0, '<span class="badge badge-soft-warning">Tidak lengkap</span>'],
    ['tidak_diterapkan', 0, '<span class="badge badge-soft-neutral">Tidak diterapkan</span>'],
    ['menunggu', 0, '<span class="badge badge-soft-info">Berjalan</span>'],
    [
      'berhasil',
      15,
      '<span class="badge badge-soft-success">Berhasil</span> <span class="badge badge-soft-neutral">Dibatalkan #15</span>',
    ],
  ];
  for (const [status, by, html] of cases) assert.equal(statusBadge(entri({ status, dibatalkan_oleh: by })), html, status);
});

test('one entry row: its own number, one line, every text escaped', () => {
  const html = rowHtml(entri({ judul: 'Tambah guru lokal <b>Budi</b>', operasi: 'SimpanGuruLokal', jumlah_baris: 0 }));
  assert.ok(html.startsWith('<tr><td class="text-center small text-muted">#12</td>'));
  assert.ok(html.includes('Tambah guru lokal &lt;b&gt;Budi&lt;/b&gt;'));
  assert.ok(html.includes('<span class="sv-count">0</span>'), 'a count of 0 is shown');
  assert.ok(html.includes('data-id="12"'));
  assert.equal((html.match(/<td/g) || []).length, 7);
});

test('values: null as "(kosong)", ids by name, the missing side as a dash', () => {
  const names = { 'ce-7a': '7A' };
  assert.equal(valueText(null), '(kosong)');
  assert.equal(valueText(''), '""');
  assert.equal(valueText('   '), '"   "');
  assert.equal(valueText(0), '0');
  assert.equal(valueText(85.5), '85.5');
  assert.equal(valueText('ce-7a', names), '7A');
  assert.equal(valueText('Jl. Melati'), 'Jl. Melati');
  assert.equal(valuesHtml(null), '<span class="text-muted">—</span>');
  assert.equal(
    valuesHtml({ rombongan_belajar_id: 'ce-7a', alamat_ortu: null }, names),
    '<div><span class="text-muted">rombongan_belajar_id:</span> <span class="">7A</span></div>' +
      '<div><span class="text-muted">alamat_ortu:</span> <span class="text-muted">(kosong)</span></div>',
  );
});

test('one changed row of the detail', () => {
  const html = changeRowHtml({
    tabel: 'tabel_siswa_pelengkap',
    kunci: 'a3-01',
    jenis: 'update',
    sebelum: { alamat_ortu: null },
    sesudah: { alamat_ortu: 'Jl. <Melati>' },
    nama: "Zahra O'Neil",
  }, {}, tabelLabels([{ id: 'tabel_siswa_pelengkap', nama: 'Pelengkap murid' }]));
  assert.ok(html.includes('<div>Pelengkap murid</div><div class="small text-muted">tabel_siswa_pelengkap</div>'));
  assert.ok(html.includes('Zahra O&#039;Neil'));
  assert.ok(html.includes('<span class="badge badge-soft-primary">Diubah</span>'));
  assert.ok(html.includes('Jl. &lt;Melati&gt;'));
  const added = changeRowHtml({ tabel: 'tabel_ptk', kunci: 'b1', jenis: 'insert', sebelum: null, sesudah: { nama: 'Budi' }, nama: '' });
  assert.ok(added.includes('<div>tabel_ptk</div>'), 'a table the catalogue does not name shows as it is');
  assert.ok(added.includes('<span class="badge badge-soft-success">Ditambah</span>'));
  assert.ok(added.includes('<td class="sv-riwayat-nilai"><span class="text-muted">—</span></td>'));
  assert.ok(!html.includes('Tidak pasti'));
  const ragu = changeRowHtml({ tabel: 'tabel_siswa', kunci: 'a1', jenis: 'update', sebelum: { alamat_siswa: 'Lama' }, sesudah: { alamat_siswa: 'Baru' }, nama: '', ragu: true });
  assert.ok(ragu.includes('<span class="badge badge-soft-warning">Tidak pasti</span>'), 'a row in doubt says so');
});

test('arguments in words', () => {
  const names = { 'ce-8a': '8A' };
  assert.equal(argumentsText([]), '-');
  assert.equal(argumentsText(['20251', true]), '20251 · true');
  assert.equal(argumentsText(['20251', 'ce-8a', ['m1', 'm2']], names), '20251 · 8A · m1, m2');
  assert.equal(argumentsText([{ peserta_didik_id: 'a1', alamat_siswa: 'Jl. A', anak_ke: '' }]), 'peserta_didik_id: a1, alamat_siswa: Jl. A');
});

test('what the detail says above its rows', () => {
  assert.equal(detailNotice(entri()), null);
  assert.equal(detailNotice(entri({ catatan: 'Tabel x tidak punya kunci tunggal.' })).kind, 'danger');
  assert.match(detailNotice(entri({ status: 'tidak_lengkap' })).text, /^Entri tidak lengkap/);
  assert.match(detailNotice(entri({ status: 'tidak_diterapkan' })).text, /^Entri tidak diterapkan/);
  assert.equal(detailNotice(entri({ dibatalkan_oleh: 15 })).text, 'Entri ini sudah dibatalkan oleh entri #15.');
  assert.deepEqual(detailNotice(entri({ basis: '10.0.0.5:5432/dbrapor24', basis_lain: true })), {
    kind: 'warning',
    text: 'Entri ini mengubah database lain (10.0.0.5:5432/dbrapor24). Hubungkan program ke database itu untuk membatalkannya.',
  });
  assert.equal(moreText(200, 2000), 'Menampilkan 200 dari 2.000 baris.');
  assert.equal(moreText(12, 12), '');
});

test('the undo confirmation says how many rows go back', () => {
  const c = undoConfirm(entri({ baris_dipulihkan: 8, jumlah_baris: 9 }));
  assert.equal(c.title, 'Batalkan Perubahan?');
  assert.equal(
    c.text,
    '8 baris akan dipulihkan ke keadaan sebelum entri #12 (Isi alamat ortu (yang kosong)). Pembatalan ini juga tercatat di riwayat.',
  );
  assert.equal(c.confirmText, 'Ya, Batalkan');
  assert.equal(c.destructive, true);
  assert.equal(firstLine('Entri #3 tidak dibatalkan.\n- tabel_siswa A'), 'Entri #3 tidak dibatalkan.');
});
