// The assignment tab's rules: the two filter lists, the filters with the
// search, and the table's markup. Nothing here touches the DOM;
// pembelajaran.js puts the results on the page.
import { escapeHtml } from '../ui/escape.js';
import { emptyRow, errorRow, loadingRow } from '../ui/table.js';
import { teacherCell } from '../ui/teachers.js';

export const COLUMNS = 5;

export const LOADING_ROW = loadingRow(COLUMNS, 'Memuat daftar pembelajaran...');
export const EMPTY_ROW = emptyRow(COLUMNS, 'Tidak ada data pembelajaran.');
export const failedRow = (text) => errorRow(COLUMNS, `Gagal memuat pembelajaran: ${text}`);

export const SUBJECT_ALL = '-- Semua Mata Pelajaran --';
export const CLASS_ALL = '-- Semua Rombel --';

const text = (value) => (value == null ? '' : String(value));

// Plain character-code order, not a locale order: capitals before small letters.
const byCode = (a, b) => (a < b ? -1 : a > b ? 1 : 0);

// The distinct non-empty subjects and class names of the list, each sorted
// by character code.
export function filterValues(list) {
  const mapel = new Set();
  const kelas = new Set();
  for (const p of Array.isArray(list) ? list : []) {
    if (text(p.nama_mata_pelajaran)) mapel.add(text(p.nama_mata_pelajaran));
    if (text(p.nm_kelas)) kelas.add(text(p.nm_kelas));
  }
  return { mapel: [...mapel].sort(byCode), kelas: [...kelas].sort(byCode) };
}

// The assignments of the chosen subject and class (empty: any) whose
// subject, class name or teacher contains the search text (lower-cased and
// trimmed), in list order.
export function filterRows(list, { mapel = '', kelas = '', search = '' } = {}) {
  const needle = text(search).toLowerCase().trim();
  return (Array.isArray(list) ? list : []).filter((p) => {
    if (mapel && text(p.nama_mata_pelajaran) !== mapel) return false;
    if (kelas && text(p.nm_kelas) !== kelas) return false;
    if (!needle) return true;
    return [p.nama_mata_pelajaran, p.nm_kelas, p.nama_guru_lengkap].some((v) => text(v).toLowerCase().includes(needle));
  });
}

// One assignment's row, numbered by its place in the list shown. The
// "Ubah Guru" button carries what the dialog needs.
export function rowHtml(p, number) {
  return (
    '<tr>' +
    `<td class="text-center small text-muted">${number}</td>` +
    `<td class="fw-bold text-dark">${escapeHtml(p.nama_mata_pelajaran)}</td>` +
    `<td class="text-center"><span class="badge bg-primary">${escapeHtml(p.nm_kelas)}</span></td>` +
    `<td>${teacherCell(p.nama_guru_lengkap)}</td>` +
    '<td class="text-center">' +
    '<button type="button" class="btn btn-sm btn-outline-primary btn-edit-pem"' +
    ` data-id="${escapeHtml(p.pembelajaran_id)}" data-mapel="${escapeHtml(p.nama_mata_pelajaran)}"` +
    ` data-kelas="${escapeHtml(p.nm_kelas)}" data-ptk="${escapeHtml(p.ptk_id)}">` +
    '<i class="bx bx-user-pin"></i>Ubah Guru</button></td>' +
    '</tr>'
  );
}

// The class badge of the edit dialog.
export const classBadgeText = (nmKelas) => `Kelas ${text(nmKelas)}`;
