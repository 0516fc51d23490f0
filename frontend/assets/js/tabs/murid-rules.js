// The student tab's rules: filters and search, the class filter, the table's
// markup, the counts and bodies of the two bulk dialogs and the edit dialog's
// values. Nothing here touches the DOM, so every rule can be checked on its
// own; murid.js puts the results on the page.
import { classOptions } from '../records/kelas.js';
import { KOLOM_MURID } from '../records/kolom-murid.js';
import { escapeHtml } from '../ui/escape.js';
import { badge, emptyRow, errorRow, loadingRow, sexBadge } from '../ui/table.js';

export const COLUMNS = 9;

const blank = (value) => !value || String(value).trim() === '';
const orDash = (value) => escapeHtml(value || '-');

// The condition filter's values and the field each one looks at.
const CONDITIONS = {
  status_kosong: 'status_dalam_kel',
  diterima_kosong: 'diterima_kelas',
  ortu_kosong: 'alamat_ortu',
};

// The text the search looks in: name, NIS, NISN and class name, lower-cased.
// Made once per student record (a record is replaced, never changed), so a
// keystroke in a large school only compares.
const searchTexts = new WeakMap();

export function searchText(murid) {
  let text = searchTexts.get(murid);
  if (text === undefined) {
    text = [murid.nm_siswa, murid.nis, murid.nisn, murid.nm_kelas].map((v) => v || '').join(' ').toLowerCase();
    searchTexts.set(murid, text);
  }
  return text;
}

// The last searches over one list under the same class and condition
// filters, by search text. A text that contains an earlier one only looks
// through that one's students (typing on narrows), and a text searched
// before is answered at once (going back with Backspace). Lists are
// replaced, never changed, so a new list starts afresh.
const KEPT_SEARCHES = 16;
let searches = { list: null, kelasId: '', kondisi: '', results: new Map() };

// The students that pass the class filter, the condition filter and the
// search, in list order. `search` is taken as typed.
export function filterRows(list, { kelasId = '', kondisi = '', search = '' } = {}) {
  const all = list || [];
  const needle = String(search).toLowerCase().trim();
  if (searches.list !== all || searches.kelasId !== kelasId || searches.kondisi !== kondisi) {
    searches = { list: all, kelasId, kondisi, results: new Map() };
  }
  const { results } = searches;
  if (results.has(needle)) return results.get(needle);
  let from = all;
  for (const [text, rows] of results) if (needle.includes(text) && rows.length < from.length) from = rows;
  const field = CONDITIONS[kondisi];
  const kept = from.filter((murid) => {
    if (kelasId && murid.rombongan_belajar_id !== kelasId) return false;
    if (kondisi && !(field && blank(murid[field]))) return false;
    if (needle && !searchText(murid).includes(needle)) return false;
    return true;
  });
  if (results.size >= KEPT_SEARCHES) results.delete(results.keys().next().value);
  results.set(needle, kept);
  return kept;
}

export const countLabel = (count) => `${count} Murid`;

// The class filter's options as markup, and the value to select again: the
// remembered class when it is still there, otherwise "all classes".
export function classFilter(list, remembered) {
  const options = classOptions(list);
  const html = ['<option value="">-- Semua Kelas --</option>']
    .concat(options.map((k) => `<option value="${escapeHtml(k.id)}">${escapeHtml(k.nama)}</option>`))
    .join('');
  const value = remembered && options.some((k) => k.id === remembered) ? remembered : '';
  return { html, value };
}

function filledBadge(value, emptyText) {
  const text = (value || '').trim();
  return text ? badge('success', escapeHtml(text)) : badge('warning', emptyText);
}

// One student's row, numbered by its place in the list shown.
export function rowHtml(murid, number) {
  return (
    '<tr>' +
    `<td class="text-center small text-muted">${number}</td>` +
    `<td class="fw-semibold text-dark">${orDash(murid.nm_siswa)}</td>` +
    `<td class="text-center small">${orDash(murid.nis)} / ${orDash(murid.nisn)}</td>` +
    `<td class="text-center">${sexBadge(murid.jenis_kelamin)}</td>` +
    `<td class="text-center">${orDash(murid.nm_kelas)}</td>` +
    `<td class="text-center">${filledBadge(murid.status_dalam_kel, 'Belum Diatur')}</td>` +
    `<td class="text-center">${filledBadge(murid.diterima_kelas, 'Kosong')}</td>` +
    `<td class="text-center">${blank(murid.alamat_ortu) ? badge('warning', 'Kosong') : badge('success', 'Terisi')}</td>` +
    '<td class="text-center">' +
    `<button type="button" class="btn btn-sm btn-outline-primary btn-edit-murid" data-id="${escapeHtml(murid.peserta_didik_id)}">` +
    '<i class="bx bx-edit-alt"></i>Ubah</button></td>' +
    '</tr>'
  );
}

export const LOADING_ROW = loadingRow(COLUMNS, 'Memuat daftar murid aktif...');
export const EMPTY_ROW = emptyRow(COLUMNS, 'Tidak ada data murid yang cocok.');
export const failedRow = (text) => errorRow(COLUMNS, `Gagal memuat data murid: ${text}`);

// Counts for "Perbaiki Pelengkap", always over the whole list.
export function repairCounts(list) {
  const all = list || [];
  return {
    total: all.length,
    statusKosong: all.filter((m) => blank(m.status_dalam_kel)).length,
    diterimaKosong: all.filter((m) => blank(m.diterima_kelas)).length,
  };
}

// Counts for "Isi Alamat Ortu", always over the whole list.
export function addressCounts(list) {
  const all = list || [];
  const ready = all.filter((m) => !blank(m.alamat_siswa)).length;
  return {
    ready,
    without: all.length - ready,
    ortuKosong: all.filter((m) => blank(m.alamat_ortu)).length,
  };
}

// The bodies hold only our own counts and fixed words.
export function repairDialogBody({ total, statusKosong, diterimaKosong }) {
  return (
    '<div class="text-start small">' +
    `<p>Total murid aktif: <b>${total}</b></p>` +
    '<ul>' +
    `<li>Status Anak kosong: <b>${statusKosong}</b> (diisi <b>Anak Kandung</b>)</li>` +
    `<li>Diterima di Kelas kosong: <b>${diterimaKosong}</b> (diisi <b>VII</b>)</li>` +
    '</ul>' +
    '<p class="text-muted mb-0">Data yang sudah terisi sebelumnya tidak akan tertimpa.</p>' +
    '</div>'
  );
}

export function addressDialogBody({ ready, without, ortuKosong }) {
  const hint =
    without > 0
      ? `<p class="text-warning">${without} murid belum punya alamat siswa (bisa jalankan <b>Tarik Alamat</b> terlebih dahulu).</p>`
      : '';
  return (
    '<div class="text-start small">' +
    '<p>Menyalin <b>Alamat Siswa</b> ke <b>Alamat Ortu</b> untuk murid aktif.</p>' +
    `<p>Siap disalin: <b>${ready}</b> murid · Alamat Ortu kosong: <b>${ortuKosong}</b> murid.</p>` +
    hint +
    '<div class="fw-semibold mb-1">Mode Pembaruan</div>' +
    '<div class="form-check">' +
    '<input class="form-check-input" type="radio" name="swalModeOrtu" id="swalModeOrtuKosong" value="kosong" checked>' +
    '<label class="form-check-label" for="swalModeOrtuKosong">Hanya isi alamat ortu yang masih kosong (direkomendasikan)</label>' +
    '</div>' +
    '<div class="form-check">' +
    '<input class="form-check-input" type="radio" name="swalModeOrtu" id="swalModeOrtuSemua" value="semua">' +
    '<label class="form-check-label" for="swalModeOrtuSemua">Timpa semua alamat ortu</label>' +
    '</div>' +
    '</div>'
  );
}

// The edit dialog's selects offer their field's values and "not set" ('').
// A stored value the select does not offer (written by another program) gets
// a temporary option of its own, so it is shown and goes back unchanged when
// the user keeps it. A value of only blanks counts as not set.
export const offeredValues = (kolom) => ['', ...(kolom.pilihan || [])];

export function selectChoice(offered, stored) {
  const value = stored == null ? '' : String(stored);
  if (offered.includes(value)) return { value, extra: false };
  if (value.trim() === '') return { value: '', extra: false };
  return { value, extra: true };
}

const joinNumbers = (murid) => `${murid.nis || '-'} / ${murid.nisn || '-'}`;

// The dialog's input of an editable field.
export const fieldId = (kunci) => `editMurid-${kunci}`;

// How wide (of twelve) the dialog shows each field, and its hint; a field not
// named here takes half the width.
const DIALOG_LAYOUT = {
  alamat_siswa: { width: 12, hint: 'Alamat lengkap siswa' },
  status_dalam_kel: { width: 4 },
  anak_ke: { width: 2, hint: '-' },
  sekolah_asal: { width: 3, hint: 'SD/MI asal' },
  diterima_kelas: { width: 3 },
  alamat_ortu: { width: 8, hint: 'Alamat orang tua' },
  telepon_ortu: { width: 4, hint: 'Nomor telepon ortu' },
  alamat_wali: { width: 8, hint: 'Kosongkan jika tidak ada' },
  telepon_wali: { width: 4, hint: 'Nomor telepon wali' },
};

// One editable field of the dialog: its label and a select of its values, a
// whole-number input for the child order, or a text input.
export function fieldHtml(kolom) {
  const { width = 6, hint = '' } = DIALOG_LAYOUT[kolom.kunci] || {};
  const id = fieldId(kolom.kunci);
  const label = `<label for="${escapeHtml(id)}" class="form-label fw-bold small">${escapeHtml(kolom.label)}</label>`;
  let input;
  if (kolom.jenis === 'pilihan') {
    const options = offeredValues(kolom)
      .map((v) => `<option value="${escapeHtml(v)}">${v ? escapeHtml(v) : '-- Belum Diatur --'}</option>`)
      .join('');
    input = `<select id="${escapeHtml(id)}" class="form-select">${options}</select>`;
  } else if (kolom.jenis === 'anak_ke') {
    input = `<input type="number" id="${escapeHtml(id)}" class="form-control" min="0" max="999" step="1" placeholder="${escapeHtml(hint)}">`;
  } else {
    input = `<input type="text" id="${escapeHtml(id)}" class="form-control" placeholder="${escapeHtml(hint)}">`;
  }
  return `<div class="col-md-${width}" data-kolom="${escapeHtml(kolom.kunci)}">${label}${input}</div>`;
}

// Field id and value for each field the edit dialog fills from a student.
export function editValues(murid, kolomList = KOLOM_MURID) {
  const text = (v) => (v == null ? '' : String(v));
  const values = {
    editMuridId: text(murid.peserta_didik_id),
    editMuridNama: murid.nm_siswa || '-',
    editMuridNisNisn: joinNumbers(murid),
    editMuridKelas: murid.nm_kelas || '-',
  };
  for (const kolom of kolomList) values[fieldId(kolom.kunci)] = text(murid[kolom.kunci]);
  return values;
}

// The save request: the id and every editable field as it stands in the
// dialog, untrimmed; null without the field list (the backend would read
// every missing field as emptied).
export function updateRequest(read, kolomList = KOLOM_MURID) {
  if (!kolomList.length) return null;
  const request = { peserta_didik_id: read('editMuridId') };
  for (const kolom of kolomList) request[kolom.kunci] = read(fieldId(kolom.kunci));
  return request;
}

// The list with one student's row replaced by a fresh read of that row, or
// null when the fresh row belongs elsewhere (another class, grade or name
// changes its place and maybe the class filter) or the student is not in the
// list: then only loading the whole list keeps it true.
export function replaceStudent(list, fresh) {
  const all = list || [];
  const index = fresh ? all.findIndex((m) => m.peserta_didik_id === fresh.peserta_didik_id) : -1;
  if (index < 0) return null;
  const old = all[index];
  const samePlace = ['rombongan_belajar_id', 'nm_kelas', 'tingkat', 'nm_siswa'].every((k) => old[k] === fresh[k]);
  if (!samePlace) return null;
  const copy = all.slice();
  copy[index] = fresh;
  return copy;
}
