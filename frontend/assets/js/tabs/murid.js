// Student tab: the active students of the semester with their complementary
// data, the edit dialog and the two bulk completions. The rules live in
// murid-rules.js; this module reads the controls and writes the page.
import { callApp } from '../ui/bridge.js';
import { errorText } from '../ui/errors.js';
import { modal } from '../ui/modal.js';
import { confirmChoice, confirmDialog, hasDialogs, reportWrite, toast } from '../ui/notify.js';
import { pageState } from '../ui/state.js';
import {
  DITERIMA_VALUES,
  LOADING_ROW,
  STATUS_VALUES,
  WINDOW_ROWS,
  alamatBody,
  alamatCounts,
  countLabel,
  editValues,
  errorRow,
  filterMurid,
  kelasFilter,
  perbaikiBody,
  perbaikiCounts,
  rowWindow,
  selectChoice,
  spacerHtml,
  tableBodyHtml,
  updateRequest,
  windowCovers,
} from './murid-rules.js';

const SAVE_IDLE = '<i class="bx bx-check"></i>Simpan Perubahan';
const SAVE_BUSY = '<span class="spinner-border spinner-border-sm me-2" role="status" aria-hidden="true"></span>Menyimpan...';

const byId = (id) => document.getElementById(id);

// ---- List, filters and table ----------------------------------------------

// What the table shows: the students kept by the filters, the rows of them
// drawn (all of them unless the list is long, see rowWindow) and the height
// of one row as last measured.
const table = { kept: [], drawn: { start: 0, end: 0 }, rowHeight: 45 };

function viewport() {
  return {
    top: byId('tbodyMuridAtas').getBoundingClientRect().top,
    viewport: window.innerHeight,
    rowHeight: table.rowHeight,
  };
}

// Puts markup into the table in one assignment per part: the spacers above
// and below and the rows between them.
function setBody(html, above = '', below = '') {
  byId('tbodyMuridAtas').innerHTML = above;
  byId('tbodyMurid').innerHTML = html;
  byId('tbodyMuridBawah').innerHTML = below;
}

// The height of one drawn row, or 0 when there is nothing to measure (too
// few rows, or the pane is hidden).
function measuredRowHeight() {
  const rows = byId('tbodyMurid').rows;
  if (rows.length < 2) return 0;
  return (rows[rows.length - 1].getBoundingClientRect().bottom - rows[0].getBoundingClientRect().top) / rows.length;
}

// Draws the rows around the viewport. The spacers are sized with the last
// measured row height; when the rows just drawn turn out taller or shorter,
// they are drawn once more, so that the page has its true height.
function drawTable(again = true) {
  const { kept, rowHeight } = table;
  const drawn = rowWindow(kept.length, viewport());
  setBody(
    tableBodyHtml(kept, drawn.start, drawn.end),
    spacerHtml(drawn.start, rowHeight),
    spacerHtml(kept.length - drawn.end, rowHeight),
  );
  table.drawn = drawn;
  if (kept.length <= WINDOW_ROWS) return;
  const measured = measuredRowHeight();
  if (measured > 0 && Math.abs(measured - rowHeight) > 0.5) {
    table.rowHeight = measured;
    if (again) drawTable(false);
  }
}

function applyFilters() {
  table.kept = filterMurid(pageState.muridList, {
    kelasId: byId('filterKelasMurid').value,
    kondisi: byId('filterStatusMurid').value,
    search: byId('searchMurid').value,
  });
  byId('badgeTotalMurid').textContent = countLabel(table.kept.length);
  drawTable();
}

// Scrolling a long table draws the rows that come into view, at most once
// per frame and only when the rows drawn no longer cover the viewport.
let scrollPending = false;
function followScroll() {
  if (scrollPending || table.kept.length <= WINDOW_ROWS) return;
  scrollPending = true;
  requestAnimationFrame(() => {
    scrollPending = false;
    const pane = byId('pane-murid');
    if (!pane || pane.style.display === 'none' || table.kept.length <= WINDOW_ROWS) return;
    if (!windowCovers(table.drawn, table.kept.length, viewport())) drawTable();
  });
}

function rebuildKelasFilter() {
  const select = byId('filterKelasMurid');
  const { html, value } = kelasFilter(pageState.muridList, select.value);
  select.innerHTML = html;
  select.value = value;
}

// The student-list loader: runs each time the tab opens and after every
// successful write. A failure keeps the previous list and count.
export async function loadMurid() {
  const tbody = byId('tbodyMurid');
  if (!tbody) return;
  setBody(LOADING_ROW);
  let list;
  try {
    list = await callApp('GetMuridList', pageState.semesterId);
  } catch (err) {
    setBody(errorRow(errorText(err)));
    return;
  }
  pageState.muridList = Array.isArray(list) ? list : [];
  rebuildKelasFilter();
  applyFilters();
}

// ---- Edit dialog ----------------------------------------------------------

// Shows a stored value even when the select does not offer it; the option
// added for it lasts until the dialog is opened again.
function setSelect(id, offered, stored) {
  const select = byId(id);
  for (const option of select.querySelectorAll('option[data-stored]')) option.remove();
  const { value, extra } = selectChoice(offered, stored);
  if (extra) {
    const option = new Option(value, value);
    option.dataset.stored = '1';
    select.add(option);
  }
  select.value = value;
}

function openEdit(id) {
  const murid = pageState.muridList.find((m) => m.peserta_didik_id === id);
  if (!murid) {
    toast('Peringatan', 'Data murid tidak ditemukan.', 'warning');
    return;
  }
  const values = editValues(murid);
  for (const [field, value] of Object.entries(values)) {
    if (field === 'editMuridStatusKel') setSelect(field, STATUS_VALUES, value);
    else if (field === 'editMuridDiterimaKelas') setSelect(field, DITERIMA_VALUES, value);
    else byId(field).value = value;
  }
  modal('modalEditMurid', 'show');
}

function copyAddress() {
  const address = byId('editMuridAlamatSiswa').value.trim();
  if (!address) {
    toast('Peringatan', 'Alamat siswa masih kosong.', 'warning');
    return;
  }
  byId('editMuridAlamatOrtu').value = address;
  toast('Disalin', 'Alamat siswa disalin ke Alamat Ortu.', 'info');
}

async function saveEdit(event) {
  event.preventDefault();
  const button = byId('btnSimpanEditMurid');
  button.disabled = true;
  button.innerHTML = SAVE_BUSY;
  await reportWrite(
    () => callApp('UpdateDataMurid', updateRequest((id) => byId(id).value)),
    () => {
      modal('modalEditMurid', 'hide');
      loadMurid();
    },
  );
  button.disabled = false;
  button.innerHTML = SAVE_IDLE;
}

// ---- Bulk completions -----------------------------------------------------

// Runs one bulk operation with its button disabled and reports the answer;
// the list is reloaded after a success.
async function runBulk(button, operation, ...args) {
  button.disabled = true;
  await reportWrite(() => callApp(operation, pageState.semesterId, ...args), loadMurid);
  button.disabled = false;
}

async function perbaikiPelengkap() {
  const counts = perbaikiCounts(pageState.muridList);
  if (!hasDialogs()) {
    toast('Error', 'Komponen dialog tidak tersedia.', 'error');
    return;
  }
  const confirmed = await confirmDialog({
    title: 'Perbaiki Pelengkap Murid?',
    icon: 'question',
    html: perbaikiBody(counts),
    confirmText: 'Ya, Perbaiki',
  });
  if (!confirmed) return;
  await runBulk(byId('btnPerbaikiPelengkap'), 'PerbaikiPelengkap');
}

async function isiAlamatOrtu() {
  const counts = alamatCounts(pageState.muridList);
  if (!hasDialogs()) {
    toast('Error', 'Komponen dialog tidak tersedia.', 'error');
    return;
  }
  // The overwrite choice, or null when the dialog was dismissed.
  const timpa = await confirmChoice(
    { title: 'Isi Alamat Ortu', icon: 'question', html: alamatBody(counts), confirmText: 'Salin Sekarang' },
    (popup) => Boolean(popup.querySelector('#swalModeOrtuSemua:checked')),
  );
  if (timpa === null) return;
  await runBulk(byId('btnIsiAlamatOrtu'), 'IsiAlamatOrtu', timpa);
}

// ---- Wiring ---------------------------------------------------------------

// Wires the tab's controls once, when the page script loads.
export function init() {
  const tbody = byId('tbodyMurid');
  if (!tbody) return;
  byId('filterKelasMurid').addEventListener('change', applyFilters);
  byId('filterStatusMurid').addEventListener('change', applyFilters);
  byId('searchMurid').addEventListener('input', applyFilters);
  tbody.addEventListener('click', (event) => {
    const button = event.target.closest('.btn-edit-murid');
    if (button) openEdit(button.dataset.id);
  });
  byId('btnSalinAlamatSingle').addEventListener('click', copyAddress);
  byId('formEditMurid').addEventListener('submit', saveEdit);
  window.addEventListener('scroll', followScroll, { passive: true });
  window.addEventListener('resize', followScroll);
  byId('btnPerbaikiPelengkap').addEventListener('click', perbaikiPelengkap);
  byId('btnIsiAlamatOrtu').addEventListener('click', isiAlamatOrtu);
}

// Runs every time the tab is opened.
export function show() {
  return loadMurid();
}
