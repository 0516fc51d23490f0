// The teacher tab's rules: the search, the teacher table's rows and status
// badges, the local-teacher dialog's rows, the delete confirmation and the
// add request. Nothing here touches the DOM, so every rule can be checked on
// its own; guru.js puts the results on the page.
import { displayName } from '../records/guru.js';
import { escapeHtml } from '../ui/escape.js';
import { badge, emptyRow, errorRow, loadingRow, sexBadge } from '../ui/table.js';

export const COLUMNS = 6;
export const LOCAL_COLUMNS = 3;

const lower = (value) => String(value || '').toLowerCase();

// The teachers whose shown name, NIP or NUPTK contains the typed text, in
// list order; empty text keeps them all.
export function filterRows(list, search = '') {
  const needle = String(search).toLowerCase().trim();
  return (list || []).filter(
    (guru) =>
      !needle || lower(displayName(guru)).includes(needle) || lower(guru.nip).includes(needle) || lower(guru.nuptk).includes(needle),
  );
}

// Worked out from is_lokal and soft_delete; status_teks is not used.
export function statusBadge(guru) {
  if (guru.is_lokal && guru.soft_delete === 0) return badge('success', '<i class="bx bx-check-circle me-1"></i>Aktif (Lokal)');
  if (guru.is_lokal) return badge('warning', '<i class="bx bx-time-five me-1"></i>Pending (Lokal)');
  return badge('primary', '<i class="bx bx-check-double me-1"></i>Dapodik');
}

const LOCAL_BADGE = '<span class="badge badge-soft-info ms-2" style="font-size: 0.65rem;">LOKAL</span>';

// One teacher's row, numbered by its place in the list shown.
export function rowHtml(guru, number) {
  return (
    '<tr>' +
    `<td class="text-center small text-muted">${number}</td>` +
    `<td class="text-start"><span class="fw-bold text-dark">${escapeHtml(displayName(guru))}</span>${guru.is_lokal ? LOCAL_BADGE : ''}</td>` +
    `<td class="small">${escapeHtml(guru.nip || '-')}</td>` +
    `<td class="small">${escapeHtml(guru.nuptk || '-')}</td>` +
    `<td class="text-center">${sexBadge(guru.jenis_kelamin)}</td>` +
    `<td class="text-center">${statusBadge(guru)}</td>` +
    '</tr>'
  );
}

export const LOADING_ROW = loadingRow(COLUMNS, 'Memuat daftar guru...');
export const EMPTY_ROW = emptyRow(COLUMNS, 'Tidak ada data guru.');
export const failedRow = (text) => errorRow(COLUMNS, `Gagal memuat data: ${text}`);

// ---- Local-teacher dialog -------------------------------------------------

// The local teachers of a list with pending ones, in the order received.
export const localOnly = (list) => (Array.isArray(list) ? list : []).filter((guru) => guru.is_lokal === true);

// One local teacher's row. The buttons carry the teacher's id; the toggle
// its target value, the delete button the name without titles.
export function localRowHtml(guru) {
  const id = escapeHtml(guru.ptk_id);
  const aktif = guru.soft_delete === 0;
  const status = aktif
    ? '<span class="badge bg-success">Aktif</span>' +
      `<button type="button" class="btn btn-sm btn-outline-warning ms-2 btn-toggle-lokal" data-id="${id}" data-nilai="1">Nonaktifkan</button>`
    : '<span class="badge bg-secondary">Pending</span>' +
      `<button type="button" class="btn btn-sm btn-outline-success ms-2 btn-toggle-lokal" data-id="${id}" data-nilai="0">Aktifkan</button>`;
  const hapus = aktif
    ? '<span class="text-muted">-</span>'
    : `<button type="button" class="btn btn-sm btn-outline-danger btn-hapus-lokal" data-id="${id}" data-nama="${escapeHtml(guru.nama)}">` +
      '<i class="bx bx-trash"></i>Hapus</button>';
  return (
    '<tr>' +
    `<td><div class="fw-bold text-dark">${escapeHtml(displayName(guru))}</div>` +
    `<div class="small text-muted">NIP: ${escapeHtml(guru.nip || '-')}</div></td>` +
    `<td>${status}</td>` +
    `<td class="text-center">${hapus}</td>` +
    '</tr>'
  );
}

// The dialog's body for a list with pending teachers.
export function localBodyHtml(list) {
  const lokal = localOnly(list);
  if (!lokal.length) return emptyRow(LOCAL_COLUMNS, 'Belum ada guru lokal yang terdaftar.');
  return lokal.map(localRowHtml).join('');
}

export const LOCAL_LOADING_ROW = loadingRow(LOCAL_COLUMNS, 'Memuat data...');
export const localFailedRow = (text) => errorRow(LOCAL_COLUMNS, `Gagal memuat: ${text}`);

// The delete confirmation names the teacher without titles.
export function deleteConfirm(nama) {
  return {
    title: 'Hapus Permanen?',
    text: `Guru ${nama} akan dihapus permanen dari database.`,
    icon: 'warning',
    confirmText: 'Ya, Hapus!',
    destructive: true,
  };
}

// ---- Add dialog -------------------------------------------------------------

// SimpanGuruLokal's arguments from the form's values: texts trimmed, the
// birth date as the date field gives it, "L" when no sex is chosen.
export function saveArgs({ nama, nip, tempatLahir, tanggalLahir, jenisKelamin }, semesterId) {
  const trim = (value) => String(value ?? '').trim();
  return [trim(nama), trim(nip), jenisKelamin || 'L', trim(tempatLahir), String(tanggalLahir ?? ''), semesterId];
}
