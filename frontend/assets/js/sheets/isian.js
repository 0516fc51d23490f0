// "Lembar Isian Data Murid": one sheet per class for the homeroom teacher to
// fill in with the parents. The identity columns are locked (sheet
// protection without a password); the editable ones match the student
// dialog: drop-downs of exactly its values, the child order a whole number
// 0-999, the rest text. Empty cells the report card needs are highlighted. A
// hidden, protected sheet keeps the school, the semester, the moment and the
// values as exported, so an import matches rows by student id and sees what
// changed meanwhile. Nothing here touches the DOM; the caller passes ExcelJS.
import { escapeHtml } from '../ui/escape.js';
import { ADMITTED_VALUES, STATUS_VALUES, classOptions } from '../tabs/murid-rules.js';
import { HEADER_FILL, localMoment, sheetName, writeHeading } from './workbook.js';

export const JUDUL = 'Lembar Isian Data Murid';
export const FORMAT = 'lembar-isian-murid';
export const FORMAT_VERSION = 1;
// The hidden sheet: its name, the row of its column names and the first
// student row.
export const DATA_SHEET = 'Data Ekspor';
export const DATA_HEADER_ROW = 8;

// The editable fields in the dialog's order, with the sheet's header.
// `wajib`: the report card needs it, so an empty cell is highlighted.
export const FIELDS = [
  { key: 'alamat_siswa', header: 'Alamat Siswa', wajib: true },
  { key: 'status_dalam_kel', header: 'Status dalam Keluarga', values: STATUS_VALUES.filter(Boolean), wajib: true },
  { key: 'anak_ke', header: 'Anak Ke', whole: true },
  { key: 'sekolah_asal', header: 'Sekolah Asal' },
  { key: 'diterima_kelas', header: 'Diterima di Kelas', values: ADMITTED_VALUES.filter(Boolean), wajib: true },
  { key: 'alamat_ortu', header: 'Alamat Orang Tua', wajib: true },
  { key: 'telepon_ortu', header: 'Telepon Orang Tua' },
  { key: 'alamat_wali', header: 'Alamat Wali' },
  { key: 'telepon_wali', header: 'Telepon Wali' },
];

// The locked identity columns; the student id sits in a hidden last column.
export const IDENTITY = [
  { key: 'no', header: 'No', width: 5 },
  { key: 'nm_siswa', header: 'Nama Murid', width: 30 },
  { key: 'nisn', header: 'NISN', width: 13 },
  { key: 'nm_kelas', header: 'Kelas', width: 8 },
];
export const ID_HEADER = 'ID Murid';

const WIDTHS = { alamat_siswa: 40, alamat_ortu: 40, alamat_wali: 40, sekolah_asal: 28 };
const HIGHLIGHT = { type: 'pattern', pattern: 'solid', fgColor: { argb: 'FFFFE699' } };
const EDITABLE_HEADER_FILL = { type: 'pattern', pattern: 'solid', fgColor: { argb: 'FFE2EFDA' } };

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

// The class chooser's body: "all classes" and one box per class, all ticked.
export function chooserHtml(list) {
  const boxes = classOptions(list)
    .map(
      (k) =>
        '<div class="form-check form-check-inline">' +
        `<input class="form-check-input sv-isian-kelas" type="checkbox" id="isianKelas-${escapeHtml(k.id)}" value="${escapeHtml(k.id)}" checked>` +
        `<label class="form-check-label" for="isianKelas-${escapeHtml(k.id)}">${escapeHtml(k.nama)}</label>` +
        '</div>',
    )
    .join('');
  return (
    '<div class="text-start small">' +
    '<p>Satu lembar per kelas, satu baris per murid, berisi data saat ini. Kolom identitas dikunci; ' +
    'sel kuning adalah data yang dibutuhkan rapor dan masih kosong.</p>' +
    `<div class="mb-2">${boxes}</div>` +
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

function addKelasSheet(workbook, kelas, context, taken) {
  let name = sheetName(kelas.nama);
  for (let n = 2; taken.has(name.toLowerCase()); n++) name = sheetName(`${kelas.nama.slice(0, 27)} (${n})`);
  taken.add(name.toLowerCase());
  const sheet = workbook.addWorksheet(name, { views: [{ state: 'frozen', ySplit: 2, xSplit: 2 }] });
  const columns = [...IDENTITY, ...FIELDS, { key: 'peserta_didik_id', header: ID_HEADER }];

  writeHeading(sheet, `${JUDUL} — Kelas ${kelas.nama}`, columns, context, {
    fill: (c) => (FIELDS.includes(c) ? EDITABLE_HEADER_FILL : HEADER_FILL),
    wrapText: true,
  });

  kelas.murid.forEach((murid, index) => {
    const row = sheet.getRow(index + 3);
    row.getCell(1).value = index + 1;
    row.getCell(2).value = murid.nm_siswa || null;
    row.getCell(3).value = blank(murid.nisn) || murid.nisn === '-' ? null : String(murid.nisn);
    row.getCell(4).value = murid.nm_kelas || null;
    FIELDS.forEach((field, f) => {
      const cell = row.getCell(IDENTITY.length + f + 1);
      cell.value = fieldCell(field, murid[field.key]);
      cell.protection = { locked: false };
      cell.numFmt = field.whole ? '0' : '@';
      const rule = validation(field);
      if (rule) cell.dataValidation = rule;
      if (field.wajib && cell.value === null) cell.fill = HIGHLIGHT;
    });
    row.getCell(columns.length).value = murid.peserta_didik_id;
  });

  columns.forEach((c, i) => {
    const column = sheet.getColumn(i + 1);
    column.width = c.width || WIDTHS[c.key] || Math.max(c.header.length + 2, 14);
  });
  sheet.getColumn(columns.length).hidden = true;
  sheet.autoFilter = { from: { row: 2, column: 1 }, to: { row: 2, column: columns.length - 1 } };
  // No password: the lock guards against slips, not against the teacher.
  sheet.protect('', { formatColumns: true, formatRows: true, autoFilter: true, sort: true });
  return name;
}

// The hidden sheet: what the workbook is, for which school and semester,
// when it was made, and per student the values as exported.
function addDataSheet(workbook, groups, sheets, context) {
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
  sheet.getRow(DATA_HEADER_ROW).values = ['peserta_didik_id', 'rombongan_belajar_id', 'lembar', ...FIELDS.map((f) => f.key)];
  let r = DATA_HEADER_ROW + 1;
  groups.forEach((kelas, g) => {
    for (const murid of kelas.murid) {
      sheet.getRow(r++).values = [
        murid.peserta_didik_id,
        kelas.id,
        sheets[g],
        ...FIELDS.map((f) => (murid[f.key] == null ? '' : String(murid[f.key]))),
      ];
    }
  });
  sheet.protect('', {});
}

// The workbook of the chosen classes (`chosen`: class ids, or null for all).
// `context`: { schoolId, schoolName, semesterId, semesterName, now }.
export function isianWorkbook(ExcelJS, list, chosen, context = {}) {
  const groups = kelasGroups(list, chosen);
  const workbook = new ExcelJS.Workbook();
  workbook.creator = 'Sorvanta Wirantu Helper';
  workbook.created = context.now || new Date();
  const taken = new Set([DATA_SHEET.toLowerCase()]);
  const sheets = groups.map((kelas) => addKelasSheet(workbook, kelas, context, taken));
  addDataSheet(workbook, groups, sheets, context);
  return {
    workbook,
    kelas: groups.length,
    murid: groups.reduce((n, k) => n + k.murid.length, 0),
    only: groups.length === 1 ? groups[0].nama : '',
  };
}
