// Class membership tab: the members of a regular class, ticking students
// (also across server searches) and moving them to another class, several at
// once or one through the move dialog. The rules live in
// anggotakelas-rules.js; this module reads the controls and writes the page.
import { callApp } from '../ui/bridge.js';
import { whileBusy } from '../ui/busy.js';
import { errorText } from '../ui/errors.js';
import { pageLog } from '../ui/log.js';
import { modal } from '../ui/modal.js';
import { confirmWideWrite } from '../ui/backup.js';
import { fallbackNotice, hasDialogs, reportWrite, toast } from '../ui/notify.js';
import { pageState } from '../ui/state.js';
import { rowsHtml } from '../ui/table.js';
import { registerTab, reloadTab } from '../ui/tabs.js';
import { wireExport } from '../sheets/export.js';
import { ANGGOTA_COLUMNS } from '../sheets/lists.js';
import {
  CHOOSE_ROW,
  CONFIRM_TITLE,
  EMPTY_ROW,
  LOADING_ROW,
  SOURCE_PLACEHOLDER,
  TARGET_PLACEHOLDER,
  batchButton,
  batchRefusal,
  classOptionsHtml,
  confirmText,
  countLabel,
  failedRow,
  fallbackText,
  filterRows,
  foundLabel,
  regularClasses,
  rowHtml,
  searchKeyword,
  targetName,
  tick,
} from './anggotakelas-rules.js';

const byId = (id) => document.getElementById(id);

// The members last loaded (a class or the last server search), the ticked
// membership ids in ticking order, and the regular classes of this login's
// semester (empty until first needed, emptied after each successful move).
let daftarAnggota = [];
const selection = new Set();
let kelasReguler = [];
let moving = false;
// Only the latest member load may write the table.
let loadSerial = 0;

// A new login starts a new class list for its semester.
function afterLogin() {
  kelasReguler = [];
}

// ---- Class selects --------------------------------------------------------

async function fillClassSelects() {
  try {
    if (!kelasReguler.length) {
      kelasReguler = regularClasses(await callApp('GetKelasList', pageState.semesterId));
    }
    const source = byId('filterAnggotaKelas');
    const remembered = source.value;
    source.innerHTML = classOptionsHtml(kelasReguler, SOURCE_PLACEHOLDER);
    if (remembered) source.value = remembered;
    byId('selectTargetKelasBatch').innerHTML = classOptionsHtml(kelasReguler, TARGET_PLACEHOLDER);
    byId('pindahSelectKelasTujuan').innerHTML = classOptionsHtml(kelasReguler, TARGET_PLACEHOLDER);
  } catch (err) {
    pageLog('ERROR', `Gagal populate dropdown kelas anggota: ${errorText(err)}`);
  }
}

// ---- Selection and table --------------------------------------------------

function updateSelection() {
  const count = selection.size;
  const counter = byId('selectedCount');
  if (counter) counter.textContent = String(count);
  else byId('labelSelectedAnggota').textContent = `${count} murid dipilih`;
  const state = batchButton(count, byId('selectTargetKelasBatch').value, moving);
  const button = byId('btnPindahBatch');
  button.disabled = state.disabled;
  if (!moving) button.innerHTML = state.html;
}

function draw(list) {
  byId('tbodyAnggota').innerHTML = list.length
    ? rowsHtml(list, (anggota, number) => rowHtml(anggota, number, selection.has(anggota.anggota_rombel_id)))
    : EMPTY_ROW;
}

function drawFiltered() {
  draw(filterRows(daftarAnggota, byId('searchAnggota').value));
}

// Loads the chosen source class; runs when the tab opens, when the source
// changes and after each successful move.
async function loadMembers() {
  const serial = ++loadSerial;
  selection.clear();
  updateSelection();
  byId('checkAllAnggota').checked = false;
  const badge = byId('badgeTotalAnggota');
  const kelasId = byId('filterAnggotaKelas').value;
  if (!kelasId) {
    byId('tbodyAnggota').innerHTML = CHOOSE_ROW;
    badge.textContent = countLabel(0);
    return;
  }
  byId('tbodyAnggota').innerHTML = LOADING_ROW;
  let list;
  try {
    list = await callApp('GetAnggotaKelas', pageState.semesterId, kelasId);
  } catch (err) {
    if (serial !== loadSerial) return;
    pageLog('ERROR', `GetAnggotaKelas error: ${errorText(err)}`);
    byId('tbodyAnggota').innerHTML = failedRow(errorText(err));
    return;
  }
  if (serial !== loadSerial) return;
  daftarAnggota = Array.isArray(list) ? list : [];
  badge.textContent = countLabel(daftarAnggota.length);
  drawFiltered();
}

// Enter in the search box: a non-empty answer replaces the list, drawn
// whole; the selection stays.
async function searchServer() {
  const keyword = searchKeyword(byId('searchAnggota').value);
  if (!keyword) return;
  let list;
  try {
    list = await callApp('CariAnggotaSiswa', pageState.semesterId, keyword);
  } catch (err) {
    pageLog('ERROR', `CariAnggotaSiswa error: ${errorText(err)}`);
    return;
  }
  if (!Array.isArray(list) || !list.length) return;
  loadSerial++; // a member load still under way must not overwrite the result
  daftarAnggota = list;
  byId('badgeTotalAnggota').textContent = foundLabel(list.length);
  draw(list);
}

function onRowTick(event) {
  const box = event.target.closest('.check-anggota');
  if (!box) return;
  tick(selection, [box.value], box.checked);
  updateSelection();
}

function onTickAll(event) {
  const on = event.target.checked;
  const boxes = [...byId('tbodyAnggota').querySelectorAll('.check-anggota')];
  for (const box of boxes) box.checked = on;
  tick(selection, boxes.map((box) => box.value), on);
  updateSelection();
}

// ---- Moving ---------------------------------------------------------------

// After a successful move the class lists (and their member counts) are
// stale: the cache is refilled, the members reloaded, the figures refreshed.
async function afterMove() {
  kelasReguler = [];
  await fillClassSelects();
  loadMembers();
  reloadTab('dashboard');
}

async function moveBatch() {
  const targetId = byId('selectTargetKelasBatch').value;
  const refusal = batchRefusal(selection.size, targetId);
  if (refusal) {
    toast('Peringatan', refusal, 'warning');
    return;
  }
  const name = targetName(kelasReguler, targetId);
  const ids = [...selection];
  if (!hasDialogs()) {
    fallbackNotice(CONFIRM_TITLE, fallbackText(ids.length, name));
    return;
  }
  const confirmed = await confirmWideWrite({ title: CONFIRM_TITLE, text: confirmText(ids.length, name), confirmText: 'Ya, Pindahkan!' });
  if (confirmed === null) return;

  moving = true;
  try {
    await whileBusy(byId('btnPindahBatch'), 'Memproses...', () =>
      reportWrite(() => callApp('PindahAnggotaKelas', pageState.semesterId, targetId, ids), afterMove),
    );
  } finally {
    moving = false;
    updateSelection();
  }
}

function openMoveDialog(button) {
  const { id, nama, kelas, kelasId } = button.dataset;
  byId('pindahAnggotaRombelId').value = id;
  byId('pindahNamaSiswa').value = nama;
  byId('pindahKelasAsal').value = kelas;
  byId('pindahSelectKelasTujuan').innerHTML = classOptionsHtml(kelasReguler, TARGET_PLACEHOLDER, kelasId);
  modal('modalPindahSiswa', 'show');
}

async function moveSingle() {
  const targetId = byId('pindahSelectKelasTujuan').value;
  if (!targetId) {
    toast('Peringatan', 'Pilih kelas tujuan terlebih dahulu.', 'warning');
    return;
  }
  const id = byId('pindahAnggotaRombelId').value;
  await whileBusy(byId('btnSimpanPindahSingle'), 'Menyimpan...', async () => {
    let answer;
    try {
      answer = await callApp('PindahAnggotaKelas', pageState.semesterId, targetId, [id]);
    } catch (err) {
      // The dialog stays open, so the user can try again.
      toast('Error', `Terjadi kesalahan: ${errorText(err)}`, 'error');
      return;
    }
    modal('modalPindahSiswa', 'hide');
    await reportWrite(() => answer, afterMove);
  });
}

// ---- Wiring ---------------------------------------------------------------

// Wires the tab's controls once, when the tabs are loaded.
function init() {
  if (!byId('tbodyAnggota')) return;
  byId('filterAnggotaKelas').addEventListener('change', () => loadMembers());
  byId('selectTargetKelasBatch').addEventListener('change', updateSelection);
  byId('searchAnggota').addEventListener('input', drawFiltered);
  byId('searchAnggota').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      searchServer();
    }
  });
  byId('tbodyAnggota').addEventListener('change', onRowTick);
  byId('tbodyAnggota').addEventListener('click', (event) => {
    const button = event.target.closest('.btn-pindah-anggota');
    if (button) openMoveDialog(button);
  });
  byId('checkAllAnggota').addEventListener('change', onTickAll);
  byId('btnPindahBatch').addEventListener('click', moveBatch);
  byId('btnSimpanPindahSingle').addEventListener('click', moveSingle);
  wireExport(byId('btnEksporAnggota'), () => {
    const source = byId('filterAnggotaKelas');
    const kelas = source.value ? source.selectedOptions[0].text : '';
    const rows = filterRows(daftarAnggota, byId('searchAnggota').value);
    return [{ judul: `Anggota Kelas ${kelas}`.trim(), sheet: kelas || 'Anggota Kelas', columns: ANGGOTA_COLUMNS, rows }];
  });
}

// Runs every time the tab is opened: the class selects (the first class is
// chosen when none is), then the members.
async function show() {
  await fillClassSelects();
  const source = byId('filterAnggotaKelas');
  if (!source.value && kelasReguler.length) source.value = kelasReguler[0].rombongan_belajar_id;
  await loadMembers();
}

registerTab('anggotakelas', { init, show, afterLogin });
