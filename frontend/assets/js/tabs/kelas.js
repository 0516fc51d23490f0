// Homeroom tab: the classes of the semester with their homeroom teachers,
// the search and the edit-homeroom dialog. The rules live in kelas-rules.js;
// this module reads the controls and writes the page.
import { callApp } from '../ui/bridge.js';
import { whileBusy } from '../ui/busy.js';
import { modal } from '../ui/modal.js';
import { reportWrite } from '../ui/notify.js';
import { pageState } from '../ui/state.js';
import { asList, loadList, windowedTable } from '../ui/table.js';
import { registerTab } from '../ui/tabs.js';
import { daftarGuru, fillTeacherSelect } from '../ui/teachers.js';
import { wireExport } from '../sheets/export.js';
import { KELAS_COLUMNS } from '../sheets/lists.js';
import { COLUMNS, EMPTY_ROW, LOADING_ROW, failedRow, saringKelas, rowHtml } from './kelas-rules.js';

const byId = (id) => document.getElementById(id);
const ROWS = { loadingRow: LOADING_ROW, failedRow };

let table = null;
// The classes last loaded (GetKelasList of the login's semester).
export let daftarKelas = [];

function applySearch() {
  table.show(saringKelas(daftarKelas, byId('searchKelas').value), { remeasure: false, now: true });
}

// Runs each time the tab opens and after a homeroom teacher is saved. The
// whole list is drawn, unless `search` is given: then the field holds it and
// the list is drawn filtered. Otherwise a search text left in the field
// applies again at its next change.
async function loadClasses(search) {
  if (!table) return;
  if (search !== undefined) byId('searchKelas').value = search;
  const loaded = await loadList(table, ROWS, () => callApp('GetKelasList', pageState.semesterId));
  if (!loaded) return;
  daftarKelas = asList(loaded.answer);
  if (search !== undefined) applySearch();
  else table.show(daftarKelas);
}

function openEdit({ id, nama, jenis, ptk }) {
  byId('editRombelID').value = id || '';
  byId('editRombelNama').textContent = nama || '-';
  byId('editRombelJenis').textContent = jenis || '-';
  fillTeacherSelect(byId('editWalasPTK'), daftarGuru, '-- Pilih Guru --', ptk || '');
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
        loadClasses();
      },
    ),
  );
}

// Wires the tab's controls and dialog once, when the tabs are loaded.
function init() {
  if (!byId('tbodyKelas')) return;
  table = windowedTable({
    above: 'tbodyKelasAtas',
    body: 'tbodyKelas',
    below: 'tbodyKelasBawah',
    columns: COLUMNS,
    rowHtml: rowHtml,
    emptyHtml: EMPTY_ROW,
  });
  byId('searchKelas').addEventListener('input', applySearch);
  wireExport(byId('btnEksporKelas'), () => [
    { judul: 'Data Wali Kelas', columns: KELAS_COLUMNS, rows: saringKelas(daftarKelas, byId('searchKelas').value) },
  ]);
  byId('tbodyKelas').addEventListener('click', (event) => {
    const button = event.target.closest('.btn-edit-walas');
    if (button) openEdit(button.dataset);
  });
  byId('formEditWalas').addEventListener('submit', saveEdit);
}

// Runs every time the tab is opened. With `filter.search` (the readiness
// card's repair) the list opens searched for it.
function show({ filter } = {}) {
  return loadClasses(filter?.search);
}

registerTab('kelas', { init, show, hide: () => table?.trim(), prefetch: show });
