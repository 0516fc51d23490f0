// Exported workbooks on paper: the fill-in sheets and two lists, made by the
// real program and printed to PDF by LibreOffice headless, read back with
// poppler. Each class prints on its own landscape page with every column,
// its title whole, the signature place and the page footer; the hidden
// sheet never prints; the paper chosen in the dialog is kept for the next
// workbook.
import { after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { tempDir } from './harness.mjs';
import { printWithLibreOffice, readWorkbook } from './sheets.mjs';
import { fixtureSuite } from './suite.mjs';

const folder = tempDir('sorvanta-cetak-');
let app;
let state;
const { test } = fixtureSuite('cetak', {
  extraEnv: { SORVANTA_TEST_DOWNLOAD_DIR: folder },
  async ready(started) {
    app = started;
    state = await app.pageState();
    await app.murid.open();
  },
});

after(() => fs.rmSync(folder, { recursive: true, force: true }));

// Points of a landscape page: F4 (Excel's "Folio", 8.5 × 13 in) and A4.
const F4 = [936, 612];
const A4 = [842, 595];

const HEADER = [
  'No', 'Nama Murid', 'NISN', 'Kelas', 'Alamat Siswa', 'Status dalam Keluarga', 'Anak Ke', 'Sekolah Asal',
  'Diterima di Kelas', 'Alamat Orang Tua', 'Telepon Orang Tua', 'Alamat Wali', 'Telepon Wali',
];

// Whether every word of every header is on the page: a header wrapped in a
// narrow column comes out of the PDF interleaved with its neighbours'.
function missingHeaders(page, headers) {
  const words = new Set(page.text.split(' '));
  return headers.filter((h) => !h.split(' ').every((w) => words.has(w)));
}

function assertPaper(pages, [width, height], label) {
  for (const [i, page] of pages.entries()) {
    assert.ok(page.landscape, `${label}: page ${i + 1} landscape`);
    assert.ok(Math.abs(page.width - width) < 2 && Math.abs(page.height - height) < 2, `${label}: page ${i + 1} is ${page.width} × ${page.height}`);
  }
}

test('the fill-in sheets print one landscape F4 page per class, every column, the signature place, no hidden sheet', async () => {
  const file = path.join(folder, await app.murid.buatLembarIsian());
  const sheets = readWorkbook(file).filter((s) => s.state === 'visible');
  const { pages } = printWithLibreOffice(file);

  assert.equal(pages.length, sheets.length, `one page per class (${sheets.map((s) => s.title).join(', ')})`);
  assertPaper(pages, F4, 'fill-in sheets');
  const homeroom = Object.fromEntries(
    (await app.backend('GetKelasList', state.semesterId)).map((k) => [k.nama_rombel, k.nama_guru && k.nama_guru !== '-' ? k.nama_walas_lengkap : null]),
  );
  sheets.forEach((sheet, i) => {
    const page = pages[i];
    const label = `class ${sheet.title}`;
    assert.ok(page.text.includes(sheet.rows[0][0]), `${label}: the whole title on its page`);
    assert.deepEqual(missingHeaders(page, HEADER), [], label);
    for (const row of sheet.rows.slice(2).filter((r) => r[13])) assert.ok(page.text.includes(row[1]), `${label}: ${row[1]}`);
    assert.match(page.text, /Wali Kelas/, label);
    assert.match(page.text, /Tanggal: \.{10}/, label);
    if (homeroom[sheet.title]) assert.ok(page.text.includes(homeroom[sheet.title]), `${label}: ${homeroom[sheet.title]}`);
    else assert.match(page.text, /\(\.{20,}\)/, `${label}: a line for the name`);
    assert.ok(page.text.includes(`Halaman ${i + 1} dari ${pages.length}`), `${label}: ${page.text.slice(-120)}`);
    assert.ok(page.text.includes(state.schoolName), label);
  });
  const all = pages.map((p) => p.text).join(' ');
  assert.doesNotMatch(all, /Data Ekspor|lembar-isian-murid|peserta_didik_id|ID Murid/);
  assert.ok(Object.values(homeroom).some(Boolean) && Object.values(homeroom).some((n) => !n), 'classes with and without a homeroom teacher');
});

test('the student and class lists print fitted to the page width with their headings', async () => {
  const cases = [
    [app.murid, 'Data Murid', ['No', 'Nama', 'NIS', 'NISN', 'JK', 'Kelas', 'Tingkat', 'Alamat Siswa', 'Telepon Wali']],
    [app.kelas, 'Data Wali Kelas', ['No', 'Kelas', 'Jenis', 'Tingkat', 'Kurikulum', 'Wali Kelas / Pembina', 'Jumlah Murid']],
  ];
  for (const [tab, judul, headers] of cases) {
    await tab.open();
    const file = path.join(folder, await tab.exportList());
    const [sheet] = readWorkbook(file);
    const { pages } = printWithLibreOffice(file);
    assert.equal(pages.length, 1, `${judul}: ${sheet.rows.length - 2} rows on one page`);
    assertPaper(pages, F4, judul);
    assert.ok(pages[0].text.includes(sheet.rows[0][0]), `${judul}: the whole title`);
    assert.deepEqual(missingHeaders(pages[0], headers), [], judul);
    assert.ok(pages[0].text.includes('Halaman 1 dari 1'), `${judul}: ${pages[0].text.slice(-120)}`);
  }
});

test('A4 chosen in the dialog: the fill-in sheets print on it, and so does the next list', async () => {
  await app.murid.open();
  const file = path.join(folder, await app.murid.buatLembarIsian(['7A'], { kertas: 'A4' }));
  const { pages } = printWithLibreOffice(file);
  assert.equal(pages.length, 1);
  assertPaper(pages, A4, 'fill-in sheet on A4');
  assert.deepEqual(missingHeaders(pages[0], HEADER), [], 'A4');
  assert.deepEqual(await app.backend('GetPengaturanCetak'), { kertas: 'A4', dari_env: false });

  await app.kelas.open();
  assertPaper(printWithLibreOffice(path.join(folder, await app.kelas.exportList())).pages, A4, 'the class list after');
});
