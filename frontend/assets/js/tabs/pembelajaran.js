// Teaching-assignment tab: the subjects of the semester with their teachers,
// the subject and class filters, the search and the edit-assignment dialog.
// The rules live in pembelajaran-rules.js; this module reads the controls and
// writes the page.
import { callApp } from '../ui/bridge.js';
import { whileBusy } from '../ui/busy.js';
import { errorText } from '../ui/errors.js';
import { modal } from '../ui/modal.js';
import { reportWrite } from '../ui/notify.js';
import { pageState } from '../ui/state.js';
import { windowedTable } from '../ui/table.js';
import { wireExport } from '../sheets/export.js';
import { PEMBELAJARAN_COLUMNS } from '../sheets/lists.js';
import { fillTeacherSelect } from '../ui/teachers.js';
import {
  COLUMNS,
  EMPTY_ROW,
  KELAS_ALL,
  LOADING_ROW,
  MAPEL_ALL,
  filterPembelajaran,
  filterValues,
  kelasBadgeText,
  pembelajaranErrorRow,
  pembelajaranRowHtml,
} from './pembelajaran-rules.js';

const byId = (id) => document.getElementById(id);

let table = null;

// The assignments the filters and the search let through.
function shownPembelajaran() {
  return filterPembelajaran(pageState.pembelajaranList, {
    mapel: byId('filterMapel').value,
    kelas: byId('filterKelas').value,
    search: byId('searchPem').value,
  });
}

function applyFilters() {
  const kept = shownPembelajaran();
  table.show(kept, { remeasure: false });
}

function fillFilter(select, allText, values) {
  select.replaceChildren(new Option(allText, ''), ...values.map((v) => new Option(v, v)));
  select.value = '';
}

// Runs each time the tab opens and after a teacher is saved: both filters
// return to "all" and the whole list is drawn; a search text left in the
// field applies again at its next change.
export async function loadPembelajaran() {
  if (!table) return;
  table.message(LOADING_ROW);
  let list;
  try {
    list = await callApp('GetPembelajaranList', pageState.semesterId);
  } catch (err) {
    table.message(pembelajaranErrorRow(errorText(err)));
    return;
  }
  pageState.pembelajaranList = Array.isArray(list) ? list : [];
  const { mapel, kelas } = filterValues(pageState.pembelajaranList);
  fillFilter(byId('filterMapel'), MAPEL_ALL, mapel);
  fillFilter(byId('filterKelas'), KELAS_ALL, kelas);
  table.show(pageState.pembelajaranList);
}

function openEdit({ id, mapel, kelas, ptk }) {
  byId('editPemID').value = id || '';
  byId('editPemMapel').textContent = mapel || '-';
  byId('editPemKelas').textContent = kelasBadgeText(kelas);
  fillTeacherSelect(byId('editPemPTK'), pageState.guruCache, '-- Kosongkan (Belum Ada Guru) --', ptk || '');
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
        loadPembelajaran();
      },
    ),
  );
}

// Wires the tab's controls once, when the page script loads.
export function init() {
  if (!byId('tbodyPem')) return;
  table = windowedTable({
    above: 'tbodyPemAtas',
    body: 'tbodyPem',
    below: 'tbodyPemBawah',
    columns: COLUMNS,
    rowHtml: pembelajaranRowHtml,
    emptyHtml: EMPTY_ROW,
  });
  byId('filterMapel').addEventListener('change', applyFilters);
  byId('filterKelas').addEventListener('change', applyFilters);
  byId('searchPem').addEventListener('input', applyFilters);
  wireExport(byId('btnEksporPembelajaran'), () => [
    { judul: 'Data Pembelajaran', columns: PEMBELAJARAN_COLUMNS, rows: shownPembelajaran() },
  ]);
  byId('tbodyPem').addEventListener('click', (event) => {
    const button = event.target.closest('.btn-edit-pem');
    if (button) openEdit(button.dataset);
  });
}

// Runs every time the tab is opened.
export function show() {
  return loadPembelajaran();
}

// Wires the tab's dialogs; the start-up routine calls it once.
export function wireDialogs() {
  const form = byId('formEditPem');
  if (form) form.addEventListener('submit', saveEdit);
}
