// The fill-in sheets as the page makes them, written and read back with the
// library the page loads.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import './kolom-murid.mjs';
import { createRequire } from 'node:module';
import {
  ANAK_KE_ERROR,
  DATA_HEADER_ROW,
  DATA_SHEET,
  kolomIsian,
  ID_HEADER,
  LEGEND,
  NO_NAME,
  ROW_HEIGHT,
  WALI_KELAS,
  chooserHtml,
  fieldCell,
  isianWorkbook,
  kelasGroups,
  namaWaliKelas,
} from '../../frontend/assets/js/sheets/isian.js';

const require = createRequire(new URL('../../frontend/package.json', import.meta.url));
const ExcelJS = require('exceljs');

const CONTEXT = {
  schoolId: 'sek-1',
  schoolName: 'SMP Negeri 2 Karangsari',
  semesterId: '20251',
  semesterName: '2025/2026 Ganjil',
  now: new Date(2025, 11, 17, 8, 5),
};

const murid = (id, kelas, fields = {}) => ({
  peserta_didik_id: id,
  nm_siswa: `Murid ${id}`,
  nisn: `00${id}`,
  rombongan_belajar_id: `k-${kelas}`,
  nm_kelas: kelas,
  alamat_siswa: 'Jl. Melati 1',
  status_dalam_kel: 'Anak Kandung',
  anak_ke: '2',
  sekolah_asal: '',
  diterima_kelas: 'VII',
  alamat_ortu: 'Jl. Melati 1',
  telepon_ortu: '081234',
  alamat_wali: '',
  telepon_wali: '',
  ...fields,
});

const LIST = [
  murid('1', '7A'),
  murid('2', '7A', { status_dalam_kel: '', anak_ke: '', alamat_ortu: '', telepon_ortu: '0274' }),
  murid('3', '7/B', { diterima_kelas: 'X', anak_ke: '7a' }),
];

async function roundTrip(chosen = null, context = CONTEXT) {
  const { workbook } = isianWorkbook(ExcelJS, LIST, chosen, context);
  const back = new ExcelJS.Workbook();
  await back.xlsx.load(await workbook.xlsx.writeBuffer());
  return back;
}

test('classes: all or the chosen ones, in list order; the chooser escapes names', () => {
  assert.deepEqual(kelasGroups(LIST).map((k) => [k.nama, k.murid.length]), [['7A', 2], ['7/B', 1]]);
  assert.deepEqual(kelasGroups(LIST, ['k-7/B']).map((k) => k.nama), ['7/B']);
  const html = chooserHtml([murid('9', '<7C>')]);
  assert.ok(html.includes('&lt;7C&gt;') && !html.includes('<7C>'));
  assert.match(html, /<option value="F4" selected>/);
  assert.match(chooserHtml(LIST, 'A4'), /<option value="A4" selected>/);
});

test('the homeroom teachers by class, a class without one left out', () => {
  const kelas = [
    { rombongan_belajar_id: 'k-7A', nama_guru: 'Siti Aminah', nama_walas_lengkap: 'Dra. Siti Aminah, M.Pd.' },
    { rombongan_belajar_id: 'k-7/B', nama_guru: '-', nama_walas_lengkap: 'Belum Diatur' },
    { rombongan_belajar_id: 'k-8', nama_guru: '', nama_walas_lengkap: 'Belum Diatur' },
  ];
  assert.deepEqual(namaWaliKelas(kelas), { 'k-7A': 'Dra. Siti Aminah, M.Pd.' });
  assert.deepEqual(namaWaliKelas(null), {});
});

test('each class prints as a form: every column on one landscape page, rows to write in, the signature place', async () => {
  const cases = [
    { kertas: undefined, paperSize: 14 },
    { kertas: 'A4', paperSize: 9 },
  ];
  for (const { kertas, paperSize } of cases) {
    const book = await roundTrip(null, { ...CONTEXT, kertas, waliKelas: { 'k-7A': 'Dra. Siti Aminah, M.Pd.' } });
    const sheet = book.getWorksheet('7A');
    const setup = sheet.pageSetup;
    assert.deepEqual(
      [setup.paperSize, setup.orientation, setup.fitToPage, setup.fitToWidth, setup.fitToHeight, setup.printTitlesRow],
      [paperSize, 'landscape', true, 1, 0, '1:2'],
      `paper ${kertas}`,
    );
    // The table without the hidden id column, and the signature place below
    // it: two students, a blank row, then legend and date, "Wali Kelas", room
    // to sign and the name.
    assert.equal(setup.printArea, 'A1:M9');
    assert.equal(sheet.headerFooter.oddFooter, '&LSMP Negeri 2 Karangsari&CLembar Isian Data Murid — Kelas 7A&RHalaman &P dari &N');
    assert.equal(sheet.getRow(3).height, ROW_HEIGHT);
    for (const address of ['A2', 'B3', 'M4', 'E4']) assert.equal(sheet.getCell(address).border?.left?.style, 'thin', address);
    assert.ok(!sheet.getCell('N3').border?.left, 'the hidden column has none');
    assert.equal(sheet.getCell('A6').value, LEGEND);
    assert.match(sheet.getCell('K6').value, /^Tanggal/);
    assert.equal(sheet.getCell('K6').protection?.locked, false, 'the date may be typed in');
    assert.equal(sheet.getCell('K7').value, WALI_KELAS);
    assert.equal(sheet.getCell('K9').value, 'Dra. Siti Aminah, M.Pd.');
    assert.ok(sheet.getRow(8).height > ROW_HEIGHT, 'room to sign');
    assert.equal(book.getWorksheet('7-B').getCell('K8').value, NO_NAME, 'no homeroom teacher: a line to write the name on');
    assert.equal(book.getWorksheet(DATA_SHEET).pageSetup.printArea, undefined);
  }
});

test('cell values: the child order as a number only when it is one', () => {
  const anakKe = kolomIsian().find((f) => f.key === 'anak_ke');
  const alamat = kolomIsian().find((f) => f.key === 'alamat_siswa');
  assert.equal(fieldCell(anakKe, '2'), 2);
  assert.equal(fieldCell(anakKe, '7a'), '7a');
  assert.equal(fieldCell(anakKe, ''), null);
  assert.equal(fieldCell(alamat, '  '), null);
  assert.equal(fieldCell(alamat, '0274'), '0274');
});

test('one protected sheet per class: identity locked, fields open with the dialog\'s rules, gaps highlighted', async () => {
  const book = await roundTrip();
  assert.deepEqual(book.worksheets.map((s) => s.name), ['7A', '7-B', DATA_SHEET]);
  const sheet = book.getWorksheet('7A');
  assert.equal(sheet.getCell('A1').value, 'Lembar Isian Data Murid — Kelas 7A — SMP Negeri 2 Karangsari — Semester 2025/2026 Ganjil — Diekspor 17-12-2025 08:05');
  const header = sheet.getRow(2).values.slice(1);
  assert.deepEqual(header, ['No', 'Nama Murid', 'NISN', 'Kelas', ...kolomIsian().map((f) => f.header), ID_HEADER]);
  assert.equal(sheet.getColumn(header.length).hidden, true);
  assert.ok(sheet.sheetProtection.sheet);
  assert.equal(sheet.sheetProtection.algorithmName, undefined, 'no password');

  const row = sheet.getRow(4); // Murid 2
  assert.deepEqual(row.values.slice(1, 5), [2, 'Murid 2', '002', '7A']);
  assert.equal(row.getCell(header.length).value, '2');
  const cell = (key) => row.getCell(header.indexOf(kolomIsian().find((f) => f.key === key).header) + 1);
  for (const c of [1, 2, 3, 4]) assert.notEqual(row.getCell(c).protection?.locked, false, `identity column ${c} locked`);
  for (const f of kolomIsian()) assert.equal(cell(f.key).protection.locked, false, `${f.key} open`);
  assert.equal(cell('telepon_ortu').value, '0274');
  assert.equal(cell('telepon_ortu').numFmt, '@');

  assert.deepEqual(cell('status_dalam_kel').dataValidation.formulae, ['"Anak Kandung,Anak Angkat,Anak Tiri"']);
  assert.deepEqual(cell('diterima_kelas').dataValidation.formulae, ['"VII,VIII,IX"']);
  const anakKe = cell('anak_ke').dataValidation;
  assert.equal(anakKe.type, 'whole');
  assert.deepEqual(anakKe.formulae.map(Number), [0, 999]);
  assert.equal(anakKe.error, ANAK_KE_ERROR);

  // Empty and needed by the report card: highlighted; empty and optional: not.
  assert.equal(cell('status_dalam_kel').fill?.fgColor?.argb, 'FFFFE699');
  assert.equal(cell('alamat_ortu').fill?.fgColor?.argb, 'FFFFE699');
  const unfilled = (c) => !c.fill || c.fill.pattern === 'none';
  assert.ok(unfilled(cell('sekolah_asal')));
  assert.ok(unfilled(sheet.getRow(3).getCell(header.indexOf('Status dalam Keluarga') + 1)));

  // A value the dialog does not offer is shown as stored.
  const other = book.getWorksheet('7-B').getRow(3);
  assert.equal(other.getCell(header.indexOf('Diterima di Kelas') + 1).value, 'X');
  assert.equal(other.getCell(header.indexOf('Anak Ke') + 1).value, '7a');
});

test('the hidden sheet: school, semester, moment and the values as exported', async () => {
  const book = await roundTrip(['k-7A']);
  assert.deepEqual(book.worksheets.map((s) => s.name), ['7A', DATA_SHEET]);
  const data = book.getWorksheet(DATA_SHEET);
  assert.equal(data.state, 'hidden');
  assert.ok(data.sheetProtection.sheet);
  assert.deepEqual(data.getRow(1).values.slice(1), ['Format', 'lembar-isian-murid', 1]);
  assert.equal(data.getCell('B2').value, 'sek-1');
  assert.equal(data.getCell('B4').value, '20251');
  assert.deepEqual(data.getCell('B6').value, new Date(Date.UTC(2025, 11, 17, 8, 5)));
  assert.deepEqual(data.getRow(DATA_HEADER_ROW).values.slice(1, 4), ['peserta_didik_id', 'rombongan_belajar_id', 'lembar']);
  const second = data.getRow(DATA_HEADER_ROW + 2).values.slice(1);
  assert.deepEqual(second, ['2', 'k-7A', '7A', 'Jl. Melati 1', '', '', '', 'VII', '', '0274', '', '']);
  assert.equal(data.rowCount, DATA_HEADER_ROW + 2);
});
