// Reading a completed fill-in sheet back: the guards a file passes before it
// is opened at all, and the rows the backend's preview checks. Whatever a
// spreadsheet program did to the workbook (shared or inline strings, numbers
// where digits were typed, empty rows, columns moved or added, sheets
// reordered) the cells are found by their headers and the students by the
// id in each row. Nothing here touches the DOM; the caller passes the
// libraries.
import { DATA_HEADER_ROW, DATA_SHEET, FORMAT, ID_HEADER, kolomIsian } from './isian.js';

export const MAX_FILE_BYTES = 10 * 1024 * 1024;
// What all the parts of a workbook may decompress to together.
export const MAX_UNPACKED_BYTES = 100 * 1024 * 1024;

export const NOT_A_WORKBOOK = 'Berkas ini bukan buku kerja Excel (.xlsx) atau rusak.';
export const TOO_BIG = 'Berkas terlalu besar (paling besar 10 MB).';
export const UNPACKS_TOO_BIG = 'Isi berkas ini mengembang terlalu besar saat dibuka; berkas ditolak.';
export const NOT_ISIAN = 'Berkas ini bukan Lembar Isian Data Murid dari program ini (lembar "Data Ekspor" tidak ditemukan).';
export const NO_ROWS = 'Tidak ada lembar kelas yang dikenali di berkas ini.';

// Checks the archive before ExcelJS sees it: it must open as a ZIP, and its
// parts may not decompress to more than `limit` bytes, counted as declared
// and again while decompressing (a declared size may lie). Throws an Error
// with the message for the user.
export async function checkArchive(JSZip, bytes, limit = MAX_UNPACKED_BYTES) {
  if (bytes.byteLength > MAX_FILE_BYTES) throw new Error(TOO_BIG);
  let zip;
  try {
    zip = await JSZip.loadAsync(bytes, { checkCRC32: false });
  } catch {
    throw new Error(NOT_A_WORKBOOK);
  }
  const entries = Object.values(zip.files).filter((f) => !f.dir);
  const declared = entries.reduce((n, f) => n + Number(f._data?.uncompressedSize || 0), 0);
  if (declared > limit) throw new Error(UNPACKS_TOO_BIG);
  let total = 0;
  for (const entry of entries) {
    await new Promise((resolve, reject) => {
      const stream = entry.internalStream('uint8array');
      stream
        .on('data', (chunk) => {
          total += chunk.length;
          if (total > limit) {
            stream.pause();
            reject(new Error(UNPACKS_TOO_BIG));
          }
        })
        .on('error', () => reject(new Error(NOT_A_WORKBOOK)))
        .on('end', resolve)
        .resume();
    });
  }
  if (!entries.some((f) => f.name === 'xl/workbook.xml')) throw new Error(NOT_A_WORKBOOK);
}

// A cell's value as text, and whether the spreadsheet held it as a number.
export function cellText(value) {
  if (value === null || value === undefined) return { teks: '', angka: false };
  if (typeof value === 'number') return { teks: String(value), angka: true };
  if (typeof value === 'boolean') return { teks: value ? 'TRUE' : 'FALSE', angka: false };
  if (value instanceof Date) return { teks: value.toISOString().slice(0, 10), angka: false };
  if (typeof value === 'object') {
    if (Array.isArray(value.richText)) return { teks: value.richText.map((r) => r.text || '').join(''), angka: false };
    if ('result' in value) return cellText(value.result);
    if ('text' in value) return cellText(value.text);
    if ('error' in value) return { teks: String(value.error), angka: false };
  }
  return { teks: String(value), angka: false };
}

const plain = (value) => cellText(value).teks;
const norm = (text) => String(text || '').trim().toLowerCase();

function findSheet(workbook, name) {
  return workbook.worksheets.find((s) => norm(s.name) === norm(name)) || null;
}

// The hidden sheet: the school, semester and moment, and per student the
// class and the values as exported.
function readDataSheet(sheet) {
  const meta = (row) => plain(sheet.getRow(row).getCell(2).value);
  if (plain(sheet.getCell('B1').value) !== FORMAT) throw new Error(NOT_ISIAN);
  const moment = sheet.getCell('B6').value;
  const header = sheet.getRow(DATA_HEADER_ROW).values.map((v) => plain(v));
  const column = (key) => header.indexOf(key);
  const exported = new Map();
  const fields = kolomIsian().filter((f) => column(f.key) > 0);
  for (let r = DATA_HEADER_ROW + 1; r <= sheet.rowCount; r++) {
    const row = sheet.getRow(r);
    const id = plain(row.getCell(column('peserta_didik_id')).value);
    if (!id) continue;
    const values = {};
    for (const f of fields) values[f.key] = plain(row.getCell(column(f.key)).value);
    exported.set(id, { kelas: plain(row.getCell(column('rombongan_belajar_id')).value), values });
  }
  return {
    sekolah_id: meta(2),
    semester_id: meta(4),
    waktu_ekspor: moment instanceof Date ? moment.toISOString() : plain(moment),
    exported,
  };
}

// The row of a class sheet that holds the headers (among the first ten),
// with the column of each header; null when the sheet has none.
function findHeader(sheet) {
  for (let r = 1; r <= Math.min(10, sheet.rowCount); r++) {
    const columns = new Map();
    sheet.getRow(r).eachCell({ includeEmpty: false }, (cell, c) => columns.set(norm(plain(cell.value)), c));
    if (columns.has(norm(ID_HEADER))) return { row: r, columns };
  }
  return null;
}

// The request of PratinjauLembarIsian from a loaded workbook; throws an
// Error with the message for the user when it is no fill-in sheet.
export function bacaIsian(workbook) {
  const dataSheet = findSheet(workbook, DATA_SHEET);
  if (!dataSheet) throw new Error(NOT_ISIAN);
  const data = readDataSheet(dataSheet);
  const baris = [];
  for (const sheet of workbook.worksheets) {
    if (sheet === dataSheet) continue;
    const header = findHeader(sheet);
    if (!header) continue;
    const idColumn = header.columns.get(norm(ID_HEADER));
    const fields = kolomIsian().filter((f) => header.columns.has(norm(f.header)));
    for (let r = header.row + 1; r <= sheet.rowCount; r++) {
      const row = sheet.getRow(r);
      const id = plain(row.getCell(idColumn).value).trim();
      if (!id) continue; // an empty or added row
      const exported = data.exported.get(id);
      const nilai = {};
      for (const f of fields) nilai[f.key] = cellText(row.getCell(header.columns.get(norm(f.header))).value);
      baris.push({
        peserta_didik_id: id,
        rombongan_belajar_id: exported ? exported.kelas : '',
        lembar: sheet.name,
        baris: r,
        nilai,
        ekspor: exported ? exported.values : {},
      });
    }
  }
  if (!baris.length) throw new Error(NO_ROWS);
  return { sekolah_id: data.sekolah_id, semester_id: data.semester_id, waktu_ekspor: data.waktu_ekspor, baris };
}
