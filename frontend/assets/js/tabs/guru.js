// Teacher tab: teachers and local teachers, the add dialog and the
// local-teacher dialog. Its list is also the teacher list of ui/teachers.js,
// which the class pages' teacher pick lists read. The rules live in
// guru-rules.js; this module reads the controls and writes the page.
import { callApp } from '../ui/bridge.js';
import { whileBusy } from '../ui/busy.js';
import { errorText } from '../ui/errors.js';
import { modal } from '../ui/modal.js';
import { confirmDialog, fallbackNotice, hasDialogs, reportWrite, toast } from '../ui/notify.js';
import { pageState } from '../ui/state.js';
import { loadList, windowedTable } from '../ui/table.js';
import { registerTab, reloadTab } from '../ui/tabs.js';
import { daftarGuru, rememberTeachers, teachersPreloaded } from '../ui/teachers.js';
import { wireExport } from '../sheets/export.js';
import { GURU_COLUMNS } from '../sheets/lists.js';
import {
  COLUMNS,
  EMPTY_ROW,
  LOADING_ROW,
  LOCAL_LOADING_ROW,
  deleteConfirm,
  failedRow,
  filterRows,
  localBodyHtml,
  localFailedRow,
  rowHtml,
  saveArgs,
} from './guru-rules.js';

const byId = (id) => document.getElementById(id);
const ROWS = { loadingRow: LOADING_ROW, failedRow };

// ---- Teacher list -----------------------------------------------------------

let table = null;

// Loads the list, makes it the teacher list of ui/teachers.js and draws it
// whole (text left in the search field applies again at its next change). A
// failure keeps the previous list.
async function loadTeachers() {
  if (!table) return;
  const loaded = await loadList(table, ROWS, () => callApp('GetGuruList', pageState.semesterId, false));
  if (!loaded) return;
  rememberTeachers(loaded.answer);
  table.show(daftarGuru);
}

// After a login the table shows the list the login's preload fetched, the
// same call this tab makes, instead of asking for it a second time.
async function prefetch() {
  if (await teachersPreloaded()) table?.show(daftarGuru);
  else await loadTeachers();
}

function search() {
  table.show(filterRows(daftarGuru, byId('searchGuru').value), { remeasure: false, now: true });
}

// ---- Add dialog -------------------------------------------------------------

function openAdd() {
  byId('formTambahGuru').reset();
  modal('modalTambahGuru', 'show');
}

function addValues() {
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
async function saveAdd(event) {
  event.preventDefault();
  const args = saveArgs(addValues(), pageState.semesterId);
  await whileBusy(byId('btnSimpanGuruLokal'), 'Menyimpan...', () =>
    reportWrite(
      () => callApp('SimpanGuruLokal', ...args),
      () => {
        modal('modalTambahGuru', 'hide');
        loadTeachers();
        reloadTab('dashboard');
      },
      { errorPrefix: 'Gagal simpan guru: ' },
    ),
  );
}

// ---- Local-teacher dialog ---------------------------------------------------

// Lists every local teacher, pending ones too; the teacher cache is left alone.
async function loadLocal() {
  const body = byId('tbodyKelolaLokal');
  body.innerHTML = LOCAL_LOADING_ROW;
  try {
    body.innerHTML = localBodyHtml(await callApp('GetGuruList', pageState.semesterId, true));
  } catch (err) {
    body.innerHTML = localFailedRow(errorText(err));
  }
}

// After a change: the dialog's list, the teacher list and the dashboard.
function reloadAfterChange() {
  loadLocal();
  loadTeachers();
  reloadTab('dashboard');
}

async function openLocal() {
  await loadLocal();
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
  const options = deleteConfirm(button.dataset.nama);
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

function onLocalClick(event) {
  const toggle = event.target.closest('.btn-toggle-lokal');
  if (toggle) {
    toggleOne(toggle);
    return;
  }
  const remove = event.target.closest('.btn-hapus-lokal');
  if (remove) hapus(remove);
}

// ---- Wiring -----------------------------------------------------------------

// Wires the tab's controls and dialogs once, when the tabs are loaded.
function init() {
  if (!byId('tbodyGuru')) return;
  table = windowedTable({
    above: 'tbodyGuruAtas',
    body: 'tbodyGuru',
    below: 'tbodyGuruBawah',
    columns: COLUMNS,
    rowHtml: rowHtml,
    emptyHtml: EMPTY_ROW,
  });
  byId('searchGuru').addEventListener('input', search);
  wireExport(byId('btnEksporGuru'), () => [
    { judul: 'Data Guru', columns: GURU_COLUMNS, rows: filterRows(daftarGuru, byId('searchGuru').value) },
  ]);
  byId('btnBukaModalTambahGuru').addEventListener('click', openAdd);
  byId('formTambahGuru').addEventListener('submit', saveAdd);
  byId('btnBukaModalKelolaLokal').addEventListener('click', openLocal);
  byId('btnToggleAllLokal').addEventListener('click', toggleAll);
  byId('tbodyKelolaLokal').addEventListener('click', onLocalClick);
}

registerTab('guru', { init, show: loadTeachers, hide: () => table?.trim(), prefetch });
