// A list's workbook as the page makes it, written and read back with the
// same library the page loads (from frontend/node_modules).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import './kolom-murid.mjs';
import { createRequire } from 'node:module';
import {
  cellValue,
  fileName,
  footerText,
  listWorkbook,
  parseDate,
  sheetName,
  titleText,
} from '../../frontend/assets/js/sheets/workbook.js';
import { KESIAPAN_COLUMNS, RIWAYAT_COLUMNS, muridColumns, barisKesiapan } from '../../frontend/assets/js/sheets/lists.js';

const require = createRequire(new URL('../../frontend/package.json', import.meta.url));
const ExcelJS = require('exceljs');

const CONTEXT = {
  schoolName: 'SMP Negeri 2 Karangsari',
  semesterName: '2025/2026 Ganjil',
  now: new Date(2025, 11, 17, 8, 5),
};

function murid(n, fields = {}) {
  return {
    peserta_didik_id: `id-${n}`,
    nm_siswa: `Murid ${n}`,
    nis: `0${25000 + n}`,
    nisn: `00${String(12845000 + n)}`,
    jenis_kelamin: n % 2 ? 'L' : 'P',
    rombongan_belajar_id: 'k1',
    nm_kelas: '7A',
    tingkat: 7,
    alamat_siswa: `Jl. Melati ${n}`,
    status_dalam_kel: 'Anak Kandung',
    anak_ke: String((n % 5) + 1),
    sekolah_asal: 'SD Negeri 1',
    diterima_kelas: 'VII',
    alamat_ortu: '',
    telepon_ortu: '081234567890',
    alamat_wali: '',
    telepon_wali: '',
    ...fields,
  };
}

async function roundTrip(lists) {
  const bytes = await listWorkbook(ExcelJS, lists, CONTEXT).xlsx.writeBuffer();
  const back = new ExcelJS.Workbook();
  await back.xlsx.load(bytes);
  return back;
}

test('file and sheet names', () => {
  const cases = [
    ['Data Murid', CONTEXT, 'Data Murid - SMP Negeri 2 Karangsari - 2025-2026 Ganjil.xlsx'],
    ['Data Guru', { schoolName: 'SMP "Bina: Insani"', semesterName: '' }, 'Data Guru - SMP -Bina- Insani-.xlsx'],
    ['Detail Riwayat #12', {}, 'Detail Riwayat #12.xlsx'],
  ];
  for (const [judul, context, expected] of cases) assert.equal(fileName(judul, context), expected);
  assert.equal(sheetName('Anggota Kelas 7/A [baru]'), 'Anggota Kelas 7-A -baru-');
  assert.equal(sheetName('x'.repeat(40)).length, 31);
  assert.equal(sheetName(''), 'Data');
  assert.equal(titleText('Data Murid', CONTEXT), 'Data Murid — SMP Negeri 2 Karangsari — Semester 2025/2026 Ganjil — Diekspor 17-12-2025 08:05');
});

test('cell values by type: text keeps digits, numbers and dates are typed, nothing stays empty', () => {
  const cases = [
    ['text', '0012845001', '0012845001'],
    ['text', '', null],
    ['text', null, null],
    ['number', '3', 3],
    ['number', 12, 12],
    ['number', ' ', null],
    ['number', 'dua', 'dua'],
    ['date', '2025-12-17', new Date(Date.UTC(2025, 11, 17))],
    ['datetime', '2025-12-17 08:30:05', new Date(Date.UTC(2025, 11, 17, 8, 30, 5))],
    ['datetime', 'kemarin', 'kemarin'],
  ];
  for (const [type, value, expected] of cases) assert.deepEqual(cellValue(type, value), expected, `${type} ${value}`);
  assert.equal(parseDate(''), null);
});

test('the student workbook: title, bold frozen header with autofilter, typed cells, widths', async () => {
  const rows = [murid(1), murid(2, { anak_ke: '', nis: '', telepon_ortu: '0274 123' })];
  const book = await roundTrip([{ judul: 'Data Murid', columns: muridColumns(), rows }]);
  const sheet = book.getWorksheet('Data Murid');
  assert.ok(sheet);
  assert.match(sheet.getCell('A1').value, /^Data Murid — SMP Negeri 2 Karangsari/);
  assert.equal(sheet.getCell('A1').font.bold, true);
  assert.deepEqual(sheet.getRow(2).values.slice(1), muridColumns().map((c) => c.header));
  assert.equal(sheet.getCell('B2').font.bold, true);
  assert.equal(sheet.views[0].state, 'frozen');
  assert.equal(sheet.views[0].ySplit, 2);
  assert.equal(sheet.autoFilter, 'A2:P2');

  const first = sheet.getRow(3);
  assert.equal(first.getCell(1).value, 1); // No
  assert.equal(first.getCell(3).value, '025001'); // NIS as text
  assert.equal(first.getCell(4).value, '0012845001'); // NISN as text
  assert.equal(sheet.getColumn(4).numFmt, '@'); // and so is what is typed into the column later
  assert.equal(sheet.getColumn(10).numFmt, '0');
  assert.equal(first.getCell(10).value, 2); // Anak Ke as a number
  assert.equal(first.getCell(14).value, '081234567890');
  assert.equal(first.getCell(13).value, null); // empty stays empty
  const second = sheet.getRow(4);
  assert.equal(second.getCell(3).value, null);
  assert.equal(second.getCell(10).value, null);
  assert.equal(second.getCell(14).value, '0274 123');
  for (let c = 1; c <= muridColumns().length; c++) {
    const width = sheet.getColumn(c).width;
    assert.ok(width >= 6 && width <= 60, `column ${c} width ${width}`);
  }
});

test('every list prints as a report: landscape on the paper set, one page wide, the heading on every page, borders, a footer', async () => {
  const rows = [murid(1), murid(2, { alamat_siswa: '' })];
  for (const [kertas, paperSize] of [[undefined, 14], ['F4', 14], ['A4', 9]]) {
    const bytes = await listWorkbook(ExcelJS, [{ judul: 'Data Murid', columns: muridColumns(), rows }], { ...CONTEXT, kertas }).xlsx.writeBuffer();
    const book = new ExcelJS.Workbook();
    await book.xlsx.load(bytes);
    const sheet = book.getWorksheet('Data Murid');
    const setup = sheet.pageSetup;
    assert.deepEqual(
      [setup.paperSize, setup.orientation, setup.fitToPage, setup.fitToWidth, setup.fitToHeight, setup.printTitlesRow, setup.printArea],
      [paperSize, 'landscape', true, 1, 0, '1:2', 'A1:P4'],
      `paper ${kertas}`,
    );
    assert.equal(sheet.headerFooter.oddFooter, '&LSMP Negeri 2 Karangsari&CData Murid&RHalaman &P dari &N');
    // The title spans the table and shrinks to fit it; every cell of the
    // table has its border, an empty one too.
    assert.deepEqual(sheet.model.merges, ['A1:P1']);
    assert.equal(sheet.getCell('A1').alignment.shrinkToFit, true);
    for (const address of ['A2', 'P2', 'H3', 'H4', 'P4']) assert.equal(sheet.getCell(address).border?.bottom?.style, 'thin', address);
    assert.ok(!sheet.getCell('A5').border?.bottom, 'nothing below the table');
  }
});

test('footer text: ampersands doubled, line breaks gone, long text cut', () => {
  assert.equal(footerText('SMP "Bina & Karya"'), 'SMP "Bina && Karya"');
  assert.equal(footerText('Kelas\n7A'), 'Kelas 7A');
  assert.equal(footerText('x'.repeat(100)).length, 70);
  assert.equal(footerText(null), '');
});

test('history entries carry their time as a date, readiness one row per example', async () => {
  const entri = { id: 7, waktu: '2025-12-17 08:30:05', judul: 'Simpan data murid', operasi: 'UpdateDataMurid', jumlah_baris: 2, status: 'berhasil' };
  const checks = [
    { judul: 'Status kosong', tingkat: 'error', jumlah: 2, keterangan: 'k', contoh: [{ nama: 'A', kelas: '7A', rincian: '' }, { nama: 'B', kelas: '7B' }] },
    { judul: 'Pemeriksaan gagal', tingkat: 'warning', jumlah: 0, error: 'relation missing', contoh: [] },
  ];
  const book = await roundTrip([
    { judul: 'Riwayat', columns: RIWAYAT_COLUMNS, rows: [entri] },
    { judul: 'Kesiapan', columns: KESIAPAN_COLUMNS, rows: barisKesiapan(checks) },
  ]);
  const riwayat = book.getWorksheet('Riwayat').getRow(3);
  assert.deepEqual(riwayat.getCell(2).value, new Date(Date.UTC(2025, 11, 17, 8, 30, 5)));
  assert.equal(riwayat.getCell(2).numFmt, 'dd-mm-yyyy hh:mm:ss');
  assert.equal(riwayat.getCell(6).value, 2);
  assert.equal(riwayat.getCell(7).value, 'Berhasil');
  const kesiapan = book.getWorksheet('Kesiapan');
  assert.equal(kesiapan.rowCount, 5);
  assert.deepEqual(kesiapan.getRow(4).values.slice(1, 8), [2, 'Status kosong', 'Harus diperbaiki', 2, 'k', 'B', '7B']);
  assert.deepEqual(kesiapan.getRow(5).values.slice(2, 6), ['Pemeriksaan gagal', 'Peringatan', 0, 'relation missing']);
});

// Measured as the process's CPU time: on a busy machine the wall clock
// counts other programs' turns too. Both are printed.
test('2,000 students are written in well under a second', async () => {
  const rows = Array.from({ length: 2000 }, (_, i) => murid(i + 1));
  const runs = [];
  for (let run = 0; run < 4; run++) {
    const cpu = process.cpuUsage();
    const started = performance.now();
    await listWorkbook(ExcelJS, [{ judul: 'Data Murid', columns: muridColumns(), rows }], CONTEXT).xlsx.writeBuffer();
    const used = process.cpuUsage(cpu);
    runs.push({ wall: performance.now() - started, cpu: (used.user + used.system) / 1000 });
  }
  console.log(`2,000-student workbook (wall / CPU ms): ${runs.map((r) => `${r.wall.toFixed(0)} / ${r.cpu.toFixed(0)}`).join(', ')}`);
  const best = Math.min(...runs.map((r) => r.cpu));
  assert.ok(best < 700, `${best} ms of CPU`);
});
