// A list as a worksheet: a title row (what, school, semester, when), a bold
// frozen header with an autofilter, widths from the content, typed cells in
// thin borders, and print settings that give a report: landscape, one page
// wide, the heading on every page, a footer. Nothing here touches the DOM or
// loads the library: the caller passes the ExcelJS namespace, so the rules
// run in node as they run in the page.

// Column types: 'text' keeps digits as written (NISN, NIP, phone numbers:
// leading zeros survive), 'number' a count or grade, 'date' a day,
// 'datetime' a moment.
const FORMATS = {
  text: '@',
  number: '0',
  date: 'dd-mm-yyyy',
  datetime: 'dd-mm-yyyy hh:mm:ss',
};

const MIN_WIDTH = 6;
const MAX_WIDTH = 60;

// "2025-12-17", "2025-12-17 08:30:05" or "2025-12-17T08:30:05" as a Date
// whose UTC fields are the written ones (a workbook has no time zone);
// null for anything else.
export function parseDate(value) {
  if (value instanceof Date) return value;
  const m = /^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2}))?)?/.exec(String(value ?? ''));
  if (!m) return null;
  const [, y, mo, d, h = '0', mi = '0', s = '0'] = m;
  return new Date(Date.UTC(Number(y), Number(mo) - 1, Number(d), Number(h), Number(mi), Number(s)));
}

// The value a cell of `type` holds for `value`: null for nothing, so an
// empty cell stays empty; a value that does not fit its type stays text.
export function cellValue(type, value) {
  if (value === null || value === undefined) return null;
  if (type === 'number') {
    if (typeof value === 'number') return Number.isFinite(value) ? value : null;
    const text = String(value).trim();
    if (text === '') return null;
    return /^-?\d+(\.\d+)?$/.test(text) ? Number(text) : text;
  }
  if (type === 'date' || type === 'datetime') {
    if (String(value).trim() === '') return null;
    return parseDate(value) || String(value);
  }
  const text = String(value);
  return text === '' ? null : text;
}

// The local time as a workbook shows it: a Date whose UTC fields are the
// local ones.
export function localMoment(now) {
  return new Date(Date.UTC(now.getFullYear(), now.getMonth(), now.getDate(), now.getHours(), now.getMinutes(), now.getSeconds()));
}

const two = (n) => String(n).padStart(2, '0');

export function momentText(now) {
  return `${two(now.getDate())}-${two(now.getMonth() + 1)}-${now.getFullYear()} ${two(now.getHours())}:${two(now.getMinutes())}`;
}

// The title row: what, school, semester and when.
export function titleText(judul, { schoolName = '', semesterName = '', now = new Date() } = {}) {
  return [judul, schoolName, semesterName ? `Semester ${semesterName}` : '', `Diekspor ${momentText(now)}`]
    .filter(Boolean)
    .join(' — ');
}

// "Data Murid - SMP Negeri 2 Karangsari - 2025-2026 Ganjil.xlsx": characters
// no file system takes become "-".
export function fileName(judul, { schoolName = '', semesterName = '' } = {}) {
  const base = [judul, schoolName, semesterName]
    .map((part) => String(part || '').trim())
    .filter(Boolean)
    .join(' - ');
  return `${base.replace(/[\\/:*?"<>|\u0000-\u001f]/g, '-').replace(/\s+/g, ' ')}.xlsx`;
}

// Sheet names: at most 31 characters, none of []:*?/\ nor the apostrophe
// (the print area names the sheet between apostrophes).
export function sheetName(text) {
  const clean = String(text || 'Data').replace(/[[\]:*?/\\']/g, '-').trim();
  return (clean || 'Data').slice(0, 31);
}

function widthOf(value) {
  if (value === null || value === undefined) return 0;
  if (value instanceof Date) return 19;
  return String(value).length;
}

export const HEADER_FILL = { type: 'pattern', pattern: 'solid', fgColor: { argb: 'FFD9E2F3' } };

const THIN = { style: 'thin', color: { argb: 'FF404040' } };
// The workbook's own font, named: a font without a name prints in another
// program's default (a serif in LibreOffice).
export const FONT = 'Calibri';
export const BORDER = Object.freeze({ top: THIN, left: THIN, bottom: THIN, right: THIN });

// Paper as spreadsheet programs number it. F4 is Excel's "Folio" (8.5 × 13
// in, 215.9 × 330.2 mm), the paper Indonesian schools print on.
export const PAPER_SIZES = Object.freeze({ F4: 14, A4: 9 });
export const DEFAULT_PAPER = 'F4';

// Row 1: the title in words, across the table's columns and shrunk to fit
// them when printed; row 2: the columns' headers in bold on `fill` (a
// column's own fill where `fill` is a function of the column), in borders.
// `width`: how many columns the table shows (all of `columns` unless told).
export function writeHeading(sheet, judul, columns, context, { fill = HEADER_FILL, wrapText = false, width = columns.length } = {}) {
  const title = sheet.getRow(1);
  title.getCell(1).value = titleText(judul, context);
  title.font = { name: FONT, bold: true, size: 13 };
  if (width > 1) sheet.mergeCells(1, 1, 1, width);
  title.getCell(1).alignment = { vertical: 'middle', shrinkToFit: true };
  title.height = 20;

  const header = sheet.getRow(2);
  columns.forEach((c, i) => {
    const cell = header.getCell(i + 1);
    cell.value = c.header;
    cell.font = { name: FONT, bold: true };
    cell.fill = typeof fill === 'function' ? fill(c) : fill;
    cell.alignment = wrapText ? { vertical: 'middle', wrapText: true } : { vertical: 'middle' };
    if (i < width) cell.border = BORDER;
  });
}

// Text for a header or footer section: "&" starts a code there, so it is
// doubled; long text is cut, as the three sections share 255 characters.
export function footerText(text, most = 70) {
  const plain = String(text ?? '').replace(/[\u0000-\u001f]/g, ' ').trim();
  const cut = plain.length > most ? `${plain.slice(0, most - 1)}…` : plain;
  return cut.replace(/&/g, '&&');
}

// How `sheet` prints: landscape on `paper` ("F4" or "A4"), one page wide
// and as many long as it needs, the title and header rows on every page,
// columns 1..`lastColumn` of rows 1..`lastRow` only, and a footer with
// `left` (the school), `center` (the class or list) and the page.
export function setPrinting(sheet, { lastColumn, lastRow, paper = DEFAULT_PAPER, left = '', center = '' }) {
  const letter = sheet.getColumn(lastColumn).letter;
  Object.assign(sheet.pageSetup, {
    paperSize: PAPER_SIZES[paper] || PAPER_SIZES[DEFAULT_PAPER],
    orientation: 'landscape',
    fitToPage: true,
    fitToWidth: 1,
    fitToHeight: 0,
    horizontalCentered: true,
    margins: { left: 0.4, right: 0.4, top: 0.5, bottom: 0.6, header: 0.3, footer: 0.3 },
    printArea: `A1:${letter}${Math.max(lastRow, 2)}`,
    printTitlesRow: '1:2',
  });
  sheet.headerFooter.oddFooter = `&L${footerText(left)}&C${footerText(center)}&RHalaman &P dari &N`;
}

// Adds the sheet of one list to `workbook`. `list`: { judul, sheet (name,
// optional), columns: [{ header, type, value: (row, index) => value, width? }],
// rows }. `context`: { schoolName, semesterName, now, kertas }. Answers the
// sheet.
export function addListSheet(workbook, list, context = {}) {
  const { columns, rows = [] } = list;
  const sheet = workbook.addWorksheet(sheetName(list.sheet || list.judul), {
    views: [{ state: 'frozen', ySplit: 2, xSplit: 0 }],
  });
  const widths = columns.map((c) => Math.max(c.header.length + 2, MIN_WIDTH));
  // One style object per column, shared by its cells: the library writes a
  // style it has seen once without looking at it again, where a style per
  // cell would be the bulk of a large export's time. A date shows as one
  // only with its format on the cell itself.
  const styles = columns.map((c) => ({ numFmt: FORMATS[c.type] || FORMATS.text, border: BORDER }));

  writeHeading(sheet, list.judul, columns, context);

  rows.forEach((row, r) => {
    const values = columns.map((c, i) => {
      const value = cellValue(c.type, c.value(row, r));
      widths[i] = Math.max(widths[i], widthOf(value) + 1);
      return value;
    });
    const added = sheet.addRow(values);
    styles.forEach((style, i) => {
      added.getCell(i + 1).style = style;
    });
  });

  columns.forEach((c, i) => {
    const column = sheet.getColumn(i + 1);
    column.width = c.width || Math.min(widths[i], MAX_WIDTH);
    // The column's format reaches the cells typed in later (a phone number
    // typed into an empty text cell stays text).
    column.style = { numFmt: FORMATS[c.type] || FORMATS.text };
  });
  sheet.autoFilter = { from: { row: 2, column: 1 }, to: { row: 2, column: columns.length } };
  setPrinting(sheet, {
    lastColumn: columns.length,
    lastRow: rows.length + 2,
    paper: context.kertas,
    left: context.schoolName,
    center: list.judul,
  });
  return sheet;
}

// A workbook with one sheet per list, its properties filled in.
export function listWorkbook(ExcelJS, lists, context = {}) {
  const workbook = new ExcelJS.Workbook();
  workbook.creator = 'Sorvanta Wirantu Helper';
  workbook.created = context.now || new Date();
  for (const list of lists) addListSheet(workbook, list, context);
  return workbook;
}
