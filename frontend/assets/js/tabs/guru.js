// Teacher tab: teachers and local teachers, the add dialog and the
// local-teacher dialog. Its list is also the teacher cache of the page state,
// which the class pages' teacher pick lists read. The rules live in
// guru-rules.js; this module reads the controls and writes the page.
import { callApp } from '../ui/bridge.js';
import { whileBusy } from '../ui/busy.js';
import { errorText } from '../ui/errors.js';
import { modal } from '../ui/modal.js';
import { confirmDialog, fallbackNotice, hasDialogs, reportWrite, toast } from '../ui/notify.js';
import { pageState } from '../ui/state.js';
import { windowedTable } from '../ui/table.js';
import { wireExport } from '../sheets/export.js';
import { GURU_COLUMNS } from '../sheets/lists.js';
import * as dashboard from './dashboard.js';
import {
  COLUMNS,
  EMPTY_ROW,
  KELOLA_LOADING_ROW,
  LOADING_ROW,
  filterGuru,
  guruErrorRow,
  guruRowHtml,
  hapusConfirm,
  kelolaBodyHtml,
  kelolaErrorRow,
  simpanArgs,
} from './guru-rules.js';

const byId = (id) => document.getElementById(id);

// ---- Teacher list -----------------------------------------------------------

let table = null;

// Loads the list, makes it the teacher cache and draws it whole (text left
// in the search field applies again at its next change). A failure keeps the
// previous cache.
export async function loadGuru() {
  if (!table) return;
  table.message(LOADING_ROW);
  let list;
  try {
    list = await callApp('GetGuruList', pageState.semesterId, false);
  } catch (err) {
    table.message(guruErrorRow(errorText(err)));
    return;
  }
  pageState.guruCache = Array.isArray(list) ? list : [];
  table.show(pageState.guruCache);
}

function search() {
  table.show(filterGuru(pageState.guruCache, byId('searchGuru').value), { remeasure: false });
}

// ---- Add dialog -------------------------------------------------------------

function openTambah() {
  byId('formTambahGuru').reset();
  modal('modalTambahGuru', 'show');
}

function tambahValues() {
  const chosen = document.querySelector('input[name="jkGuruBaru"]:checked');
  return {
    nama: byId('namaGuruBaru').value,
    nip: byId('nipGuruBaru').value,
    tempatLahir: byId('tempatLahirGuruBaru').value,
    tanggalLahir: byId('tanggalLahirGuruBaru').value,
    jenisKelamin: chosen ? chosen.value : '',
  };
}

// The form's own validation has already held back empty required fields.
async function saveTambah(event) {
  event.preventDefault();
  const args = simpanArgs(tambahValues(), pageState.semesterId);
  await whileBusy(byId('btnSimpanGuruLokal'), 'Menyimpan...', () =>
    reportWrite(
      () => callApp('SimpanGuruLokal', ...args),
      () => {
        modal('modalTambahGuru', 'hide');
        loadGuru();
        dashboard.show();
      },
      { errorPrefix: 'Gagal simpan guru: ' },
    ),
  );
}

// ---- Local-teacher dialog ---------------------------------------------------

// Lists every local teacher, pending ones too; the teacher cache is left alone.
async function loadKelola() {
  const body = byId('tbodyKelolaLokal');
  body.innerHTML = KELOLA_LOADING_ROW;
  try {
    body.innerHTML = kelolaBodyHtml(await callApp('GetGuruList', pageState.semesterId, true));
  } catch (err) {
    body.innerHTML = kelolaErrorRow(errorText(err));
  }
}

// After a change: the dialog's list, the teacher list and the dashboard.
function reloadAfterChange() {
  loadKelola();
  loadGuru();
  dashboard.show();
}

async function openKelola() {
  await loadKelola();
  modal('modalKelolaLokal', 'show');
}

// No confirmation and no answer shown; the lists reload whatever the answer.
async function toggleOne(button) {
  try {
    await callApp('ToggleStatusGuru', button.dataset.id, Number.parseInt(button.dataset.nilai, 10));
  } catch (err) {
    toast('Error', errorText(err), 'error');
  }
  reloadAfterChange();
}

async function hapus(button) {
  const options = hapusConfirm(button.dataset.nama);
  if (!hasDialogs()) {
    fallbackNotice(options.title, options.text);
    return;
  }
  if (!(await confirmDialog(options))) return;
  // A failed call shows its own "Error" toast, like every other write.
  await reportWrite(() => callApp('HapusGuruLokal', button.dataset.id), reloadAfterChange, { errorPrefix: '' });
}

function toggleAll() {
  return whileBusy(byId('btnToggleAllLokal'), null, () =>
    reportWrite(() => callApp('KelolaSemuaLokal'), reloadAfterChange, { errorPrefix: '' }),
  );
}

function onKelolaClick(event) {
  const toggle = event.target.closest('.btn-toggle-lokal');
  if (toggle) {
    toggleOne(toggle);
    return;
  }
  const remove = event.target.closest('.btn-hapus-lokal');
  if (remove) hapus(remove);
}

// ---- Wiring -----------------------------------------------------------------

// Wires the tab's controls once, when the page script loads.
export function init() {
  if (!byId('tbodyGuru')) return;
  table = windowedTable({
    above: 'tbodyGuruAtas',
    body: 'tbodyGuru',
    below: 'tbodyGuruBawah',
    columns: COLUMNS,
    rowHtml: guruRowHtml,
    emptyHtml: EMPTY_ROW,
  });
  byId('searchGuru').addEventListener('input', search);
  wireExport(byId('btnEksporGuru'), () => [
    { judul: 'Data Guru', columns: GURU_COLUMNS, rows: filterGuru(pageState.guruCache, byId('searchGuru').value) },
  ]);
}

// Runs every time the tab is opened.
export function show() {
  return loadGuru();
}

// Wires the tab's dialogs; the start-up routine calls it once.
export function wireDialogs() {
  if (!byId('modalTambahGuru')) return;
  byId('btnBukaModalTambahGuru').addEventListener('click', openTambah);
  byId('formTambahGuru').addEventListener('submit', saveTambah);
  byId('btnBukaModalKelolaLokal').addEventListener('click', openKelola);
  byId('btnToggleAllLokal').addEventListener('click', toggleAll);
  byId('tbodyKelolaLokal').addEventListener('click', onKelolaClick);
}
