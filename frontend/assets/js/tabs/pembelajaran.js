// Teaching-assignment tab: the subjects of the semester with their teachers,
// the subject and class filters, the search and the edit-assignment dialog.
// The rules live in pembelajaran-rules.js; this module reads the controls and
// writes the page.
import { callApp } from '../ui/bridge.js';
import { whileBusy } from '../ui/busy.js';
import { modal } from '../ui/modal.js';
import { reportWrite } from '../ui/notify.js';
import { pageState } from '../ui/state.js';
import { asList, loadList, windowedTable } from '../ui/table.js';
import { registerTab } from '../ui/tabs.js';
import { daftarGuru, fillTeacherSelect } from '../ui/teachers.js';
import { wireExport } from '../sheets/export.js';
import { PEMBELAJARAN_COLUMNS } from '../sheets/lists.js';
import {
  CLASS_ALL,
  COLUMNS,
  EMPTY_ROW,
  LOADING_ROW,
  SUBJECT_ALL,
  classBadgeText,
  failedRow,
  filterRows,
  filterValues,
  rowHtml,
} from './pembelajaran-rules.js';

const byId = (id) => document.getElementById(id);
const ROWS = { loadingRow: LOADING_ROW, failedRow };

let table = null;
// The assignments last loaded (GetPembelajaranList of the login's semester).
let daftarPembelajaran = [];

// The assignments the filters and the search let through.
function shownAssignments() {
  return filterRows(daftarPembelajaran, {
    mapel: byId('filterMapel').value,
    kelas: byId('filterKelas').value,
    search: byId('searchPem').value,
  });
}

function applyFilters() {
  table.show(shownAssignments(), { remeasure: false, now: true });
}

function fillFilter(select, allText, values) {
  select.replaceChildren(new Option(allText, ''), ...values.map((v) => new Option(v, v)));
  select.value = '';
}

// Runs each time the tab opens and after a teacher is saved: both filters
// return to "all" and the whole list is drawn, unless `search` is given:
// then the field holds it and the list is drawn searched. Otherwise a search
// text left in the field applies again at its next change.
async function loadAssignments(search) {
  if (!table) return;
  if (search !== undefined) byId('searchPem').value = search;
  const loaded = await loadList(table, ROWS, () => callApp('GetPembelajaranList', pageState.semesterId));
  if (!loaded) return;
  daftarPembelajaran = asList(loaded.answer);
  const { mapel, kelas } = filterValues(daftarPembelajaran);
  fillFilter(byId('filterMapel'), SUBJECT_ALL, mapel);
  fillFilter(byId('filterKelas'), CLASS_ALL, kelas);
  if (search !== undefined) applyFilters();
  else table.show(daftarPembelajaran);
}

function openEdit({ id, mapel, kelas, ptk }) {
  byId('editPemID').value = id || '';
  byId('editPemMapel').textContent = mapel || '-';
  byId('editPemKelas').textContent = classBadgeText(kelas);
  fillTeacherSelect(byId('editPemPTK'), daftarGuru, '-- Kosongkan (Belum Ada Guru) --', ptk || '');
  modal('modalEditPembelajaran', 'show');
}

// An empty choice clears the assignment's teacher.
async function saveEdit(event) {
  event.preventDefault();
  const pembelajaranId = byId('editPemID').value;
  const ptkId = byId('editPemPTK').value;
  await whileBusy(byId('btnSimpanPem'), 'Menyimpan...', () =>
    reportWrite(
      () => callApp('UpdateGuruMapel', pembelajaranId, ptkId, pageState.semesterId),
      () => {
        modal('modalEditPembelajaran', 'hide');
        loadAssignments();
      },
    ),
  );
}

// Wires the tab's controls and dialog once, when the tabs are loaded.
function init() {
  if (!byId('tbodyPem')) return;
  table = windowedTable({
    above: 'tbodyPemAtas',
    body: 'tbodyPem',
    below: 'tbodyPemBawah',
    columns: COLUMNS,
    rowHtml: rowHtml,
    emptyHtml: EMPTY_ROW,
  });
  byId('filterMapel').addEventListener('change', applyFilters);
  byId('filterKelas').addEventListener('change', applyFilters);
  byId('searchPem').addEventListener('input', applyFilters);
  wireExport(byId('btnEksporPembelajaran'), () => [
    { judul: 'Data Pembelajaran', columns: PEMBELAJARAN_COLUMNS, rows: shownAssignments() },
  ]);
  byId('tbodyPem').addEventListener('click', (event) => {
    const button = event.target.closest('.btn-edit-pem');
    if (button) openEdit(button.dataset);
  });
  byId('formEditPem').addEventListener('submit', saveEdit);
}

// Runs every time the tab is opened. With `filter.search` (the readiness
// card's repair) the list opens searched for it.
function show({ filter } = {}) {
  return loadAssignments(filter?.search);
}

registerTab('pembelajaran', { init, show, hide: () => table?.trim(), prefetch: show });
