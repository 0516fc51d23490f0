// Homeroom tab: the classes of the semester with their homeroom teachers,
// the search and the edit-homeroom dialog. The rules live in kelas-rules.js;
// this module reads the controls and writes the page.
import { callApp } from '../ui/bridge.js';
import { whileBusy } from '../ui/busy.js';
import { errorText } from '../ui/errors.js';
import { modal } from '../ui/modal.js';
import { reportWrite } from '../ui/notify.js';
import { pageState } from '../ui/state.js';
import { windowedTable } from '../ui/table.js';
import { wireExport } from '../sheets/export.js';
import { KELAS_COLUMNS } from '../sheets/lists.js';
import { fillTeacherSelect } from '../ui/teachers.js';
import { COLUMNS, EMPTY_ROW, LOADING_ROW, filterKelas, kelasErrorRow, kelasRowHtml } from './kelas-rules.js';

const byId = (id) => document.getElementById(id);

let table = null;

function applySearch() {
  table.show(filterKelas(pageState.kelasList, byId('searchKelas').value), { remeasure: false });
}

// Runs each time the tab opens and after a homeroom teacher is saved. The
// whole list is drawn; a search text left in the field applies again at its
// next change.
export async function loadKelas() {
  if (!table) return;
  table.message(LOADING_ROW);
  let list;
  try {
    list = await callApp('GetKelasList', pageState.semesterId);
  } catch (err) {
    table.message(kelasErrorRow(errorText(err)));
    return;
  }
  pageState.kelasList = Array.isArray(list) ? list : [];
  table.show(pageState.kelasList);
}

function openEdit({ id, nama, jenis, ptk }) {
  byId('editRombelID').value = id || '';
  byId('editRombelNama').textContent = nama || '-';
  byId('editRombelJenis').textContent = jenis || '-';
  fillTeacherSelect(byId('editWalasPTK'), pageState.guruCache, '-- Pilih Guru --', ptk || '');
  modal('modalEditWalas', 'show');
}

// The required select keeps the browser from submitting without a teacher.
async function saveEdit(event) {
  event.preventDefault();
  const rombelId = byId('editRombelID').value;
  const ptkId = byId('editWalasPTK').value;
  await whileBusy(byId('btnSimpanWalas'), 'Menyimpan...', () =>
    reportWrite(
      () => callApp('UpdateWaliKelas', rombelId, ptkId),
      () => {
        modal('modalEditWalas', 'hide');
        loadKelas();
      },
    ),
  );
}

// Wires the tab's controls once, when the page script loads.
export function init() {
  if (!byId('tbodyKelas')) return;
  table = windowedTable({
    above: 'tbodyKelasAtas',
    body: 'tbodyKelas',
    below: 'tbodyKelasBawah',
    columns: COLUMNS,
    rowHtml: kelasRowHtml,
    emptyHtml: EMPTY_ROW,
  });
  byId('searchKelas').addEventListener('input', applySearch);
  wireExport(byId('btnEksporKelas'), () => [
    { judul: 'Data Wali Kelas', columns: KELAS_COLUMNS, rows: filterKelas(pageState.kelasList, byId('searchKelas').value) },
  ]);
  byId('tbodyKelas').addEventListener('click', (event) => {
    const button = event.target.closest('.btn-edit-walas');
    if (button) openEdit(button.dataset);
  });
}

// Runs every time the tab is opened.
export function show() {
  return loadKelas();
}

// Wires the tab's dialogs; the start-up routine calls it once.
export function wireDialogs() {
  const form = byId('formEditWalas');
  if (form) form.addEventListener('submit', saveEdit);
}
