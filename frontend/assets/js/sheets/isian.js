// "Lembar Isian Data Murid": one sheet per class for the homeroom teacher to
// fill in with the parents, on screen or on paper. The identity columns are
// locked (sheet protection without a password); the editable ones match the
// student dialog: drop-downs of exactly its values, the child order a whole
// number 0-999, the rest text. Empty cells the report card needs are
// highlighted. Each sheet prints as a form: rows tall enough to write in,
// every column on the page, and the homeroom teacher's signature place below
// the table. A hidden, protected sheet keeps the school, the semester, the
// moment and the values as exported, so an import matches rows by student id
// and sees what changed meanwhile. Nothing here touches the DOM; the caller
// passes ExcelJS.
import { escapeHtml } from '../ui/escape.js';
import { KOLOM_MURID } from '../records/kolom-murid.js';
import { classOptions } from '../records/kelas.js';
import { BORDER, DEFAULT_PAPER, FONT, HEADER_FILL, localMoment, setPrinting, sheetName, writeHeading } from './workbook.js';

export const JUDUL = 'Lembar Isian Data Murid';
export const FORMAT = 'lembar-isian-murid';
export const FORMAT_VERSION = 1;
// The hidden sheet: its name, the row of its column names and the first
// student row.
export const DATA_SHEET = 'Data Ekspor';
export const DATA_HEADER_ROW = 8;

// The editable fields in the dialog's order (the backend's list), as the
// sheet uses them: the header, the values of a choice, whether it is a whole
// number, and `wajib`: the report card needs it, so an empty cell is
// highlighted.
export function kolomIsian() {
  return KOLOM_MURID.map((k) => ({
    key: k.kunci,
    header: k.label,
    values: k.jenis === 'pilihan' ? k.pilihan : undefined,
    whole: k.jenis === 'anak_ke',
    wajib: k.wajib,
  }));
}

// The locked identity columns; the student id sits in a hidden last column.
export const IDENTITY = [
  { key: 'no', header: 'No', width: 4 },
  { key: 'nm_siswa', header: 'Nama Murid', width: 24 },
  { key: 'nisn', header: 'NISN', width: 12 },
  { key: 'nm_kelas', header: 'Kelas', width: 7 },
];
export const ID_HEADER = 'ID Murid';

// Widths that keep every column on one landscape page at a size still
// written in by hand; the headers wrap. A field not named here gets one
// from its header.
const WIDTHS = {
  alamat_siswa: 30,
  status_dalam_kel: 14,
  anak_ke: 6,
  sekolah_asal: 20,
  diterima_kelas: 9,
  alamat_ortu: 30,
  telepon_ortu: 14,
  alamat_wali: 24,
  telepon_wali: 14,
};
// Points: a student's row is tall enough to write in, the header holds
// three wrapped lines.
export const ROW_HEIGHT = 30;
const HEADER_HEIGHT = 42;
// A light yellow: a light grey on a black-and-white print, under which
// handwriting stays readable.
export const HIGHLIGHT = { type: 'pattern', pattern: 'solid', fgColor: { argb: 'FFFFE699' } };
const EDITABLE_HEADER_FILL = { type: 'pattern', pattern: 'solid', fgColor: { argb: 'FFE2EFDA' } };

export const WALI_KELAS = 'Wali Kelas';
export const DATE_LINE = 'Tanggal: ..............................';
export const NO_NAME = '(.........................................)';
export const LEGEND = 'Sel kuning (abu-abu muda bila dicetak hitam putih): data yang dibutuhkan rapor dan masih kosong.';

export const ANAK_KE_ERROR = 'Anak ke harus berupa bilangan bulat dari 0 sampai 999.';
export const listError = (field) => `Pilih salah satu nilai dari daftar: ${field.values.join(', ')}.`;

const blank = (value) => value == null || String(value).trim() === '';

// The classes of the list in list order, each with its students.
export function kelasGroups(list, chosen = null) {
  const wanted = chosen ? new Set(chosen) : null;
  return classOptions(list)
    .filter((k) => !wanted || wanted.has(k.id))
    .map((k) => ({ ...k, murid: (list || []).filter((m) => m.rombongan_belajar_id === k.id) }));
}

// Each class's homeroom teacher by class id, from the classes' list; a class
// without one ("-" or nothing as the teacher) is left out.
export function namaWaliKelas(kelas) {
  const names = {};
  for (const k of Array.isArray(kelas) ? kelas : []) {
    const guru = String(k.nama_guru || '').trim();
    if (k.rombongan_belajar_id && guru && guru !== '-') names[k.rombongan_belajar_id] = k.nama_walas_lengkap || guru;
  }
  return names;
}

// The papers the sheets print on, as the chooser offers them.
export const PAPERS = [
  { value: 'F4', label: 'F4 / Folio (215 × 330 mm)' },
  { value: 'A4', label: 'A4 (210 × 297 mm)' },
];

// The class chooser's body: "all classes" and one box per class, all
// ticked; below them the paper, `kertas` chosen.
export function chooserHtml(list, kertas = DEFAULT_PAPER) {
  const boxes = classOptions(list)
    .map(
      (k) =>
        '<div class="form-check form-check-inline">' +
        `<input class="form-check-input sv-isian-kelas" type="checkbox" id="isianKelas-${escapeHtml(k.id)}" value="${escapeHtml(k.id)}" checked>` +
        `<label class="form-check-label" for="isianKelas-${escapeHtml(k.id)}">${escapeHtml(k.nama)}</label>` +
        '</div>',
    )
    .join('');
  const papers = PAPERS.map(
    (p) => `<option value="${p.value}"${p.value === kertas ? ' selected' : ''}>${escapeHtml(p.label)}</option>`,
  ).join('');
  return (
    '<div class="text-start small">' +
    '<p>Satu lembar per kelas, satu baris per murid, berisi data saat ini. Kolom identitas dikunci; ' +
    'sel kuning adalah data yang dibutuhkan rapor dan masih kosong. Setiap kelas tercetak mendatar, ' +
    'dengan tempat tanda tangan wali kelas.</p>' +
    `<div class="mb-2">${boxes}</div>` +
    '<div class="d-flex align-items-center gap-2">' +
    '<label class="form-label mb-0" for="isianKertas">Ukuran kertas</label>' +
    `<select class="form-select form-select-sm w-auto" id="isianKertas">${papers}</select>` +
    '</div>' +
    '</div>'
  );
}

// The value a student's field gets in its cell: the child order as a number
// when it is one, everything else as text, nothing as an empty cell.
export function fieldCell(field, value) {
  if (blank(value)) return null;
  if (field.whole && /^\d{1,3}$/.test(String(value).trim())) return Number(value);
  return String(value);
}

function validation(field) {
  if (field.values) {
    return {
      type: 'list',
      allowBlank: true,
      formulae: [`"${field.values.join(',')}"`],
      showErrorMessage: true,
      errorStyle: 'stop',
      errorTitle: field.header,
      error: listError(field),
    };
  }
  if (field.whole) {
    return {
      type: 'whole',
      operator: 'between',
      allowBlank: true,
      formulae: [0, 999],
      showErrorMessage: true,
      errorStyle: 'stop',
      errorTitle: field.header,
      error: ANAK_KE_ERROR,
    };
  }
  return null;
}

// The cell style of an editable field, empty and needed or not: one object
// per field and case, shared by the column's cells.
function fieldStyles(field) {
  const base = {
    numFmt: field.whole ? '0' : '@',
    protection: { locked: false },
    border: BORDER,
    alignment: field.whole ? { vertical: 'middle', horizontal: 'center' } : { vertical: 'middle', wrapText: true },
  };
  return { filled: base, empty: field.wajib ? { ...base, fill: HIGHLIGHT } : base };
}

const IDENTITY_STYLE = { border: BORDER, alignment: { vertical: 'middle', wrapText: true } };
const NUMBER_STYLE = { border: BORDER, alignment: { vertical: 'middle', horizontal: 'center' } };
const TEXT_ID_STYLE = { ...IDENTITY_STYLE, numFmt: '@' };

// Below the table: what the highlight means on the left; on the right the
// date line, "Wali Kelas", room to sign and the teacher's name (a dotted
// line when the class has none). Answers the block's last row.
function addSignature(sheet, firstRow, lastColumn, wali) {
  const from = Math.max(lastColumn - 2, 1);
  const line = (row, text, style = {}) => {
    sheet.mergeCells(row, from, row, lastColumn);
    const cell = sheet.getCell(row, from);
    cell.value = text;
    cell.alignment = { horizontal: 'center', vertical: 'middle' };
    Object.assign(cell, style);
    return cell;
  };
  sheet.mergeCells(firstRow, 1, firstRow, Math.max(from - 2, 1));
  const legend = sheet.getCell(firstRow, 1);
  legend.value = LEGEND;
  legend.font = { name: FONT, italic: true, size: 9 };

  // The date may be typed in before printing.
  line(firstRow, DATE_LINE).protection = { locked: false };
  line(firstRow + 1, WALI_KELAS);
  sheet.getRow(firstRow + 2).height = 48;
  line(firstRow + 3, wali || NO_NAME, wali ? { font: { name: FONT, bold: true, underline: true } } : {});
  return firstRow + 3;
}

function tambahLembarKelas(workbook, kelas, fields, context, taken) {
  let name = sheetName(kelas.nama);
  for (let n = 2; taken.has(name.toLowerCase()); n++) name = sheetName(`${kelas.nama.slice(0, 27)} (${n})`);
  taken.add(name.toLowerCase());
  const sheet = workbook.addWorksheet(name, { views: [{ state: 'frozen', ySplit: 2, xSplit: 2 }] });
  const columns = [...IDENTITY, ...fields, { key: 'peserta_didik_id', header: ID_HEADER }];
  const shown = columns.length - 1;
  const judul = `${JUDUL} — Kelas ${kelas.nama}`;

  writeHeading(sheet, judul, columns, context, {
    fill: (c) => (fields.includes(c) ? EDITABLE_HEADER_FILL : HEADER_FILL),
    wrapText: true,
    width: shown,
  });
  sheet.getRow(2).height = HEADER_HEIGHT;

  const styles = fields.map(fieldStyles);
  kelas.murid.forEach((murid, index) => {
    const row = sheet.getRow(index + 3);
    row.height = ROW_HEIGHT;
    row.getCell(1).value = index + 1;
    row.getCell(2).value = murid.nm_siswa || null;
    row.getCell(3).value = blank(murid.nisn) || murid.nisn === '-' ? null : String(murid.nisn);
    row.getCell(4).value = murid.nm_kelas || null;
    [NUMBER_STYLE, IDENTITY_STYLE, TEXT_ID_STYLE, IDENTITY_STYLE].forEach((style, c) => {
      row.getCell(c + 1).style = style;
    });
    fields.forEach((field, f) => {
      const cell = row.getCell(IDENTITY.length + f + 1);
      cell.value = fieldCell(field, murid[field.key]);
      cell.style = cell.value === null ? styles[f].empty : styles[f].filled;
      const rule = validation(field);
      if (rule) cell.dataValidation = rule;
    });
    row.getCell(columns.length).value = murid.peserta_didik_id;
  });

  columns.forEach((c, i) => {
    const column = sheet.getColumn(i + 1);
    column.width = c.width || WIDTHS[c.key] || Math.max(c.header.length + 2, 14);
  });
  sheet.getColumn(columns.length).hidden = true;
  sheet.autoFilter = { from: { row: 2, column: 1 }, to: { row: 2, column: shown } };
  const last = addSignature(sheet, kelas.murid.length + 4, shown, (context.waliKelas || {})[kelas.id]);
  setPrinting(sheet, { lastColumn: shown, lastRow: last, paper: context.kertas, left: context.schoolName, center: judul });
  // No password: the lock guards against slips, not against the teacher.
  sheet.protect('', { formatColumns: true, formatRows: true, autoFilter: true, sort: true });
  return name;
}

// The hidden sheet: what the workbook is, for which school and semester,
// when it was made, and per student the values as exported.
function addDataSheet(workbook, groups, sheets, fields, context) {
  const sheet = workbook.addWorksheet(DATA_SHEET, { state: 'hidden' });
  const meta = [
    ['Format', FORMAT, FORMAT_VERSION],
    ['ID Sekolah', context.schoolId || ''],
    ['Sekolah', context.schoolName || ''],
    ['ID Semester', context.semesterId || ''],
    ['Semester', context.semesterName || ''],
    ['Waktu Ekspor', localMoment(context.now || new Date())],
  ];
  meta.forEach((values, i) => {
    sheet.getRow(i + 1).values = values;
  });
  sheet.getCell('B6').numFmt = 'dd-mm-yyyy hh:mm:ss';
  sheet.getRow(DATA_HEADER_ROW).values = ['peserta_didik_id', 'rombongan_belajar_id', 'lembar', ...fields.map((f) => f.key)];
  let r = DATA_HEADER_ROW + 1;
  groups.forEach((kelas, g) => {
    for (const murid of kelas.murid) {
      sheet.getRow(r++).values = [
        murid.peserta_didik_id,
        kelas.id,
        sheets[g],
        ...fields.map((f) => (murid[f.key] == null ? '' : String(murid[f.key]))),
      ];
    }
  });
  sheet.protect('', {});
}

// The workbook of the chosen classes (`chosen`: class ids, or null for all).
// `context`: { schoolId, schoolName, semesterId, semesterName, now, kertas,
// waliKelas: { class id: homeroom teacher's name } }.
export function isianWorkbook(ExcelJS, list, chosen, context = {}) {
  const groups = kelasGroups(list, chosen);
  const workbook = new ExcelJS.Workbook();
  workbook.creator = 'Sorvanta Wirantu Helper';
  workbook.created = context.now || new Date();
  const taken = new Set([DATA_SHEET.toLowerCase()]);
  const fields = kolomIsian();
  const sheets = groups.map((kelas) => tambahLembarKelas(workbook, kelas, fields, context, taken));
  addDataSheet(workbook, groups, sheets, fields, context);
  return {
    workbook,
    kelas: groups.length,
    murid: groups.reduce((n, k) => n + k.murid.length, 0),
    only: groups.length === 1 ? groups[0].nama : '',
  };
}
