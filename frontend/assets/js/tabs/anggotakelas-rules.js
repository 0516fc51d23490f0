// The membership tab's rules: the class cache and class options, the local
// filter, the table's markup, the selection and the batch button, and the
// texts of the move confirmation. Nothing here touches the DOM; anggotakelas.js
// puts the results on the page.
import { escapeHtml } from '../ui/escape.js';
import { SPINNER, badge, emptyRow, wideRow } from '../ui/table.js';

export const COLUMNS = 8;

export const SOURCE_PLACEHOLDER = '-- Pilih Kelas Asal --';
export const TARGET_PLACEHOLDER = '-- Pilih Kelas Tujuan --';

export const CHOOSE_ROW = emptyRow(COLUMNS, 'Silakan pilih kelas terlebih dahulu untuk melihat daftar anggota murid.');
export const LOADING_ROW = wideRow(
  COLUMNS,
  'text-center py-4 text-muted',
  SPINNER.replace('spinner-border-sm', 'spinner-border-sm text-primary') + escapeHtml('Memuat daftar murid...'),
);
export const EMPTY_ROW = emptyRow(COLUMNS, 'Tidak ada data murid yang cocok.');
export const failedRow = (text) => wideRow(COLUMNS, 'text-center py-4 text-danger', escapeHtml(`Gagal memuat murid: ${text}`));

// Membership moves only between regular classes; other groups stay out of
// the pick lists. A missing answer counts as empty.
export function regularClasses(list) {
  return (Array.isArray(list) ? list : []).filter((k) => k && k.jenis_rombel === 1);
}

// One option per cached class, e.g. "VII A (Tingkat 7)", leaving out the
// class `exceptId` (a member's own class in the move dialog).
export function classOptionsHtml(cache, placeholder, exceptId = null) {
  return [`<option value="">${escapeHtml(placeholder)}</option>`]
    .concat(
      (cache || [])
        .filter((k) => exceptId === null || k.rombongan_belajar_id !== exceptId)
        .map((k) => `<option value="${escapeHtml(k.rombongan_belajar_id)}">${escapeHtml(k.nama_rombel)} (Tingkat ${escapeHtml(String(k.tingkat))})</option>`),
    )
    .join('');
}

// The target's name for the confirmation, from the cache.
export function targetName(cache, id) {
  const kelas = (cache || []).find((k) => k.rombongan_belajar_id === id);
  return kelas && kelas.nama_rombel ? kelas.nama_rombel : 'kelas tujuan';
}

// The members whose name, NIS or NISN holds the search text (lower-cased and
// trimmed); all of them for an empty text.
export function filterRows(list, search) {
  const needle = String(search || '').toLowerCase().trim();
  const all = list || [];
  if (!needle) return all;
  return all.filter((a) => [a.nm_siswa, a.nis, a.nisn].some((v) => String(v || '').toLowerCase().includes(needle)));
}

// The keyword a server search sends (Enter in the search box), or null when
// the trimmed text is shorter than two characters.
export function searchKeyword(text) {
  const keyword = String(text || '').trim();
  return keyword.length >= 2 ? keyword : null;
}

export const countLabel = (count) => `${count} Murid`;
export const foundLabel = (count) => `${count} Murid Ditemukan`;

const sexBadge = (code) => (code === 'L' ? badge('primary', 'L') : badge('danger', 'P'));

// One member's row; `ticked` tells whether its membership id is selected.
export function rowHtml(anggota, number, ticked) {
  const id = escapeHtml(anggota.anggota_rombel_id);
  return (
    '<tr>' +
    `<td class="text-center"><input type="checkbox" class="form-check-input check-anggota" value="${id}" aria-label="Pilih murid"${ticked ? ' checked' : ''}></td>` +
    `<td class="text-center small text-muted">${number}</td>` +
    `<td class="text-center small text-muted font-monospace">${escapeHtml(anggota.nis)}</td>` +
    `<td class="text-center small text-muted font-monospace">${escapeHtml(anggota.nisn)}</td>` +
    `<td class="text-start fw-semibold">${escapeHtml(anggota.nm_siswa)}</td>` +
    `<td class="text-center">${sexBadge(anggota.jenis_kelamin)}</td>` +
    `<td class="text-center">${badge('info', escapeHtml(anggota.nm_kelas))}</td>` +
    '<td class="text-center">' +
    `<button type="button" class="btn btn-sm btn-outline-primary btn-pindah-anggota" data-id="${id}" data-nama="${escapeHtml(anggota.nm_siswa)}" data-kelas="${escapeHtml(anggota.nm_kelas)}" data-kelas-id="${escapeHtml(anggota.rombongan_belajar_id)}">` +
    '<i class="bx bx-transfer-alt"></i>Pindah</button></td>' +
    '</tr>'
  );
}

// Adds or removes ids in the selection (a Set, which keeps the order in
// which ids were ticked); ids not named stay as they are.
export function tick(selection, ids, on) {
  for (const id of ids) {
    if (on) selection.add(id);
    else selection.delete(id);
  }
  return selection;
}

// The batch button for `count` selected ids and the chosen target; it stays
// disabled while a move runs.
export function batchButton(count, targetId, moving = false) {
  return {
    disabled: moving || count === 0 || !targetId,
    html: `<i class="bx bx-transfer-alt"></i> Pindahkan (${count} Murid)`,
  };
}

// The warning a batch move meets before any call, or null.
export function batchRefusal(count, targetId) {
  if (!targetId) return 'Silakan pilih kelas tujuan terlebih dahulu.';
  if (count === 0) return 'Pilih minimal satu murid yang ingin dipindahkan.';
  return null;
}

export const CONFIRM_TITLE = 'Konfirmasi Pindah Kelas';
export const confirmText = (count, name) => `Apakah Anda yakin ingin memindahkan ${count} murid ke ${name}?`;
export const fallbackText = (count, name) => `Pindahkan ${count} murid ke ${name}?`;
