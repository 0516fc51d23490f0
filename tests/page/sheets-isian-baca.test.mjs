// Reading a completed fill-in sheet in the page: the archive guards and the
// rows found by header and id whatever the spreadsheet program moved.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import './kolom-murid.mjs';
import { createRequire } from 'node:module';
import { isianWorkbook } from '../../frontend/assets/js/sheets/isian.js';
import {
  NOT_A_WORKBOOK,
  NOT_ISIAN,
  NO_ROWS,
  TOO_BIG,
  UNPACKS_TOO_BIG,
  cellText,
  checkArchive,
  bacaIsian,
} from '../../frontend/assets/js/sheets/isian-baca.js';
import { applyChoices, previewHtml, summaryText } from '../../frontend/assets/js/sheets/isian-pratinjau.js';

const require = createRequire(new URL('../../frontend/package.json', import.meta.url));
const ExcelJS = require('exceljs');
const JSZip = require('jszip');

const CONTEXT = { schoolId: 'sek-1', schoolName: 'S', semesterId: '20251', semesterName: '2025/2026 Ganjil', now: new Date(2025, 11, 17, 8, 5) };
const murid = (id, kelas, fields = {}) => ({
  peserta_didik_id: id,
  nm_siswa: `Murid ${id}`,
  nisn: '001',
  rombongan_belajar_id: `k-${kelas}`,
  nm_kelas: kelas,
  alamat_siswa: 'Jl. A',
  status_dalam_kel: '',
  anak_ke: '1',
  sekolah_asal: '',
  diterima_kelas: 'VII',
  alamat_ortu: '',
  telepon_ortu: '0812',
  alamat_wali: '',
  telepon_wali: '',
  ...fields,
});

async function reload(workbook) {
  const back = new ExcelJS.Workbook();
  await back.xlsx.load(await workbook.xlsx.writeBuffer());
  return back;
}

test('cell values as text, numbers marked', () => {
  assert.deepEqual(cellText(81234), { teks: '81234', angka: true });
  assert.deepEqual(cellText(2.5), { teks: '2.5', angka: true });
  assert.deepEqual(cellText({ richText: [{ text: 'Jl. ' }, { text: 'B' }] }), { teks: 'Jl. B', angka: false });
  assert.deepEqual(cellText({ formula: 'A1', result: 3 }), { teks: '3', angka: true });
  assert.deepEqual(cellText(null), { teks: '', angka: false });
});

test('rows by id and header: edits, numbers, moved columns, empty and added rows, reordered sheets', async () => {
  const list = [murid('1', '7A'), murid('2', '7A'), murid('3', '7B')];
  const made = await reload(isianWorkbook(ExcelJS, list, null, CONTEXT).workbook);
  const sheet = made.getWorksheet('7A');
  sheet.unprotect();
  sheet.getCell('F3').value = 'Anak Kandung'; // status of Murid 1
  sheet.getCell('K4').value = 81234567890; // phone of Murid 2 typed as a number
  sheet.spliceColumns(2, 0, ['Catatan Guru', 'x', 'y']); // a column added before the name
  sheet.getRow(10).values = []; // nothing in an extra row
  made.worksheets.reverse();
  const lembar = bacaIsian(await reload(made));
  assert.equal(lembar.sekolah_id, 'sek-1');
  assert.equal(lembar.semester_id, '20251');
  assert.equal(lembar.waktu_ekspor, '2025-12-17T08:05:00.000Z');
  assert.deepEqual(lembar.baris.map((b) => [b.peserta_didik_id, b.lembar, b.baris, b.rombongan_belajar_id]), [
    ['1', '7A', 3, 'k-7A'],
    ['2', '7A', 4, 'k-7A'],
    ['3', '7B', 3, 'k-7B'],
  ]);
  assert.deepEqual(lembar.baris[0].nilai.status_dalam_kel, { teks: 'Anak Kandung', angka: false });
  assert.deepEqual(lembar.baris[1].nilai.telepon_ortu, { teks: '81234567890', angka: true });
  assert.deepEqual(lembar.baris[1].nilai.anak_ke, { teks: '1', angka: true });
  assert.equal(lembar.baris[1].ekspor.telepon_ortu, '0812');
  assert.equal(Object.keys(lembar.baris[0].nilai).length, 9);
});

test('what is no fill-in sheet is refused with a plain message', async () => {
  const plain = new ExcelJS.Workbook();
  plain.addWorksheet('Data Murid').getCell('A1').value = 'x';
  assert.throws(() => bacaIsian(plain), { message: NOT_ISIAN });
  const emptied = await reload(isianWorkbook(ExcelJS, [murid('1', '7A')], null, CONTEXT).workbook);
  emptied.removeWorksheet(emptied.getWorksheet('7A').id);
  assert.throws(() => bacaIsian(emptied), { message: NO_ROWS });
});

test('archive guards: not a zip, too large, unpacking too far', async () => {
  await assert.rejects(checkArchive(JSZip, new TextEncoder().encode('bukan zip').buffer), { message: NOT_A_WORKBOOK });
  await assert.rejects(checkArchive(JSZip, new ArrayBuffer(11 * 1024 * 1024)), { message: TOO_BIG });
  const good = await isianWorkbook(ExcelJS, [murid('1', '7A')], null, CONTEXT).workbook.xlsx.writeBuffer();
  await checkArchive(JSZip, good);
  await assert.rejects(checkArchive(JSZip, good.slice(0, good.byteLength / 2)), { message: NOT_A_WORKBOOK });
  const bomb = new JSZip();
  bomb.file('xl/workbook.xml', '<workbook/>');
  bomb.file('xl/worksheets/sheet1.xml', '0'.repeat(3 * 1024 * 1024));
  const packed = await bomb.generateAsync({ type: 'arraybuffer', compression: 'DEFLATE' });
  assert.ok(packed.byteLength < 100 * 1024);
  await assert.rejects(checkArchive(JSZip, packed, 1024 * 1024), { message: UNPACKS_TOO_BIG });
});

test('the preview: changes with old and new, the conflict choice, refusals; unchanged rows counted only', () => {
  const answer = {
    status: 'success',
    jumlah_ubah: 1,
    jumlah_tolak: 1,
    jumlah_konflik: 1,
    jumlah_peringatan: 1,
    baris: [
      { peserta_didik_id: 'a', nm_siswa: 'A<b>', nm_kelas: '7A', lembar: '7A', baris: 3, status: 'ubah', peringatan: ['hati-hati'],
        perubahan: [{ kolom: 'alamat_ortu', lama: '', baru: 'Jl. B', ekspor: 'Jl. C', konflik: true }] },
      { peserta_didik_id: 'b', nm_siswa: 'B', lembar: '7A', baris: 4, status: 'tolak', alasan: 'Murid tidak dikenal di basis data.' },
      { peserta_didik_id: 'c', nm_siswa: 'C', lembar: '7A', baris: 5, status: 'tetap' },
    ],
  };
  assert.equal(summaryText(answer), '1 murid berubah · 1 tanpa perubahan · 1 ditolak · 1 konflik · 1 dengan peringatan');
  const html = previewHtml(answer);
  assert.ok(html.includes('A&lt;b&gt;'));
  assert.ok(html.includes('Alamat Orang Tua:</span> <span class="text-muted">(kosong)</span> → <b>Jl. B</b>'));
  assert.ok(html.includes('class="form-select form-select-sm w-auto sv-isian-pilih" data-id="a"'));
  assert.ok(html.includes('Murid tidak dikenal di basis data.'));
  assert.ok(!html.includes('>C<'));
});

test('"Terapkan" sends every field shown for the students ticked, the sheet chosen per conflicting field', () => {
  const change = (kolom, lama, konflik = false) => ({ kolom, lama, baru: 'x', ekspor: 'e', konflik });
  const preview = {
    baris: [
      { peserta_didik_id: 'a', status: 'ubah', perubahan: [change('sekolah_asal', 'SD A', true), change('alamat_ortu', 'Jl. A', true)] },
      { peserta_didik_id: 'b', status: 'ubah', perubahan: [change('telepon_wali', '')] },
      { peserta_didik_id: 'c', status: 'ubah', perubahan: [change('anak_ke', '1')] },
      { peserta_didik_id: 'd', status: 'tolak', perubahan: [] },
    ],
  };
  // The sheet is chosen for a's previous school only; b's plain change
  // reports no choice even when asked.
  const chosen = (id, kolom) => (id === 'a' && kolom === 'sekolah_asal') || id === 'b';
  assert.deepEqual(applyChoices(preview, ['a', 'b', 'd'], chosen), [
    { peserta_didik_id: 'a', kolom: 'sekolah_asal', lama: 'SD A', pakai_lembar: true },
    { peserta_didik_id: 'a', kolom: 'alamat_ortu', lama: 'Jl. A', pakai_lembar: false },
    { peserta_didik_id: 'b', kolom: 'telepon_wali', lama: '', pakai_lembar: false },
  ]);
  assert.ok(previewHtml(preview).includes('data-id="a" data-kolom="alamat_ortu"'));
});
