// The class tab's rules: the search, the kind label and the table's markup.
// Nothing here touches the DOM; kelas.js puts the results on the page.
import { kindLabel } from '../records/kelas.js';
import { escapeHtml } from '../ui/escape.js';
import { emptyRow, errorRow, loadingRow } from '../ui/table.js';
import { teacherCell } from '../ui/teachers.js';

export const COLUMNS = 7;

export const LOADING_ROW = loadingRow(COLUMNS, 'Memuat daftar kelas...');
export const EMPTY_ROW = emptyRow(COLUMNS, 'Tidak ada data rombongan belajar.');
export const failedRow = (text) => errorRow(COLUMNS, `Gagal memuat data kelas: ${text}`);

const lower = (value) => (value == null ? '' : String(value)).toLowerCase();

// The classes whose name, curriculum or homeroom teacher contains the
// search text (lower-cased and trimmed), in list order. The curriculum is
// searched though no column shows it.
export function saringKelas(list, search = '') {
  const needle = lower(search).trim();
  const all = Array.isArray(list) ? list : [];
  if (!needle) return all;
  return all.filter((k) =>
    [k.nama_rombel, k.nama_kurikulum, k.nama_walas_lengkap].some((text) => lower(text).includes(needle)),
  );
}

// One class's row, numbered by its place in the list shown. The "Ubah"
// button carries what the dialog needs.
export function rowHtml(kelas, number) {
  const label = kindLabel(kelas.jenis_rombel);
  const jenis = label === 'Reguler' ? 'bg-primary' : 'bg-info';
  return (
    '<tr>' +
    `<td class="text-center small text-muted">${number}</td>` +
    `<td class="text-center fw-bold text-dark">${escapeHtml(kelas.nama_rombel)}</td>` +
    `<td class="text-center"><span class="badge ${jenis}">${label}</span></td>` +
    `<td class="text-center">${escapeHtml(String(kelas.tingkat ?? ''))}</td>` +
    `<td>${teacherCell(kelas.nama_walas_lengkap)}</td>` +
    `<td class="text-center"><span class="badge badge-soft-neutral">${escapeHtml(String(kelas.jml_siswa ?? 0))} Murid</span></td>` +
    '<td class="text-center">' +
    '<button type="button" class="btn btn-sm btn-outline-primary btn-edit-walas"' +
    ` data-id="${escapeHtml(kelas.rombongan_belajar_id)}" data-nama="${escapeHtml(kelas.nama_rombel)}"` +
    ` data-jenis="${label}" data-ptk="${escapeHtml(kelas.ptk_id)}">` +
    '<i class="bx bx-edit"></i>Ubah</button></td>' +
    '</tr>'
  );
}
