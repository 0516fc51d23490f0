// Student tab: the active students of the semester with their complementary
// data, the edit dialog and the two bulk completions. The rules live in
// murid-rules.js; this module reads the controls and writes the page.
import { KOLOM_MURID, NO_FIELD_LIST } from '../records/kolom-murid.js';
import { callApp } from '../ui/bridge.js';
import { whileBusy } from '../ui/busy.js';
import { errorText } from '../ui/errors.js';
import { modal } from '../ui/modal.js';
import { backupDue, confirmWideWrite } from '../ui/backup.js';
import { afterNextPaint, alertDialog, confirmChoice, hasDialogs, reportWrite, toast } from '../ui/notify.js';
import { pageState } from '../ui/state.js';
import { asList, loadList, windowedTable } from '../ui/table.js';
import { registerTab } from '../ui/tabs.js';
import { eksporIsian, printPaper, wireExport } from '../sheets/export.js';
import { JUDUL as ISIAN_JUDUL, chooserHtml } from '../sheets/isian.js';
import { checkArchive, bacaIsian } from '../sheets/isian-baca.js';
import { applyChoices, previewHtml, summaryText } from '../sheets/isian-pratinjau.js';
import { excelLibrary, zipLibrary } from '../sheets/excel.js';
import { muridColumns } from '../sheets/lists.js';
import {
  COLUMNS,
  EMPTY_ROW,
  LOADING_ROW,
  addressCounts,
  addressDialogBody,
  classFilter,
  countLabel,
  editValues,
  failedRow,
  fieldHtml,
  fieldId,
  filterRows,
  offeredValues,
  repairCounts,
  repairDialogBody,
  replaceStudent,
  rowHtml,
  selectChoice,
  updateRequest,
} from './murid-rules.js';

const byId = (id) => document.getElementById(id);
const ROWS = { loadingRow: LOADING_ROW, failedRow };

// ---- List, filters and table ----------------------------------------------

let table = null;

// The students last loaded (GetMuridList of the login's semester).
export let daftarMurid = [];

// The students the filters and the search let through, as the table shows them.
function shownStudents() {
  return filterRows(daftarMurid, {
    kelasId: byId('filterKelasMurid').value,
    kondisi: byId('filterStatusMurid').value,
    search: byId('searchMurid').value,
  });
}

// `remeasure`: the list was loaded anew, not only filtered. A change of the
// filters or the search is drawn at once, before the next frame, and the
// count after it: its new text would otherwise be laid out once for the
// table's measuring and again in the frame.
function applyFilters(remeasure = false) {
  const kept = shownStudents();
  table.show(kept, { remeasure, now: !remeasure });
  byId('badgeTotalMurid').textContent = countLabel(kept.length);
}

// The options are written only when the classes changed: rebuilding a
// select's options on every load costs a style and layout pass for nothing.
let classFilterHtml = null;

function rebuildClassFilter() {
  const select = byId('filterKelasMurid');
  const { html, value } = classFilter(daftarMurid, select.value);
  if (html !== classFilterHtml) {
    select.innerHTML = html;
    classFilterHtml = html;
  }
  select.value = value;
}

// The student-list loader: runs each time the tab opens and after every
// successful write. A failure keeps the previous list and count.
async function loadStudents() {
  if (!table) return;
  const loaded = await loadList(table, ROWS, () => callApp('GetMuridList', pageState.semesterId));
  if (!loaded) return;
  daftarMurid = asList(loaded.answer);
  rebuildClassFilter();
  applyFilters(true);
}

// After a save only the saved student's row can have changed (the save
// writes nothing else): the save's answer carries that row as the list shows
// it, and it is put in its place instead of fetching and drawing the whole
// list (about 1 MB in a large school). Should it belong elsewhere now, or be
// missing, the whole list is loaded as after any other write.
function showSaved(answer) {
  const rows = asList(answer && answer.murid);
  const list = rows.length === 1 ? replaceStudent(daftarMurid, rows[0]) : null;
  if (!list) return loadStudents();
  daftarMurid = list;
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

// The editable fields, drawn once from the backend's list: the student's
// own row above, the complement row's below.
function drawFields() {
  const siswa = byId('editMuridKolomSiswa');
  if (siswa.childElementCount) return;
  const html = (tabelSiswa) =>
    KOLOM_MURID.filter((k) => (k.tabel === 'tabel_siswa') === tabelSiswa)
      .map(fieldHtml)
      .join('');
  siswa.innerHTML = html(true);
  byId('editMuridKolomPelengkap').innerHTML = html(false);
  // The copy button sits beside the student's address, which it copies.
  const label = siswa.querySelector(`label[for="${fieldId('alamat_siswa')}"]`);
  if (label) {
    const row = document.createElement('div');
    row.className = 'd-flex justify-content-between align-items-center mb-2';
    label.classList.add('mb-0');
    label.replaceWith(row);
    row.append(label, byId('btnSalinAlamatSingle'));
  }
}

function openEdit(id) {
  const murid = daftarMurid.find((m) => m.peserta_didik_id === id);
  if (!murid) {
    toast('Peringatan', 'Data murid tidak ditemukan.', 'warning');
    return;
  }
  drawFields();
  for (const [field, value] of Object.entries(editValues(murid))) byId(field).value = value;
  for (const kolom of KOLOM_MURID) {
    if (kolom.jenis === 'pilihan') setSelect(fieldId(kolom.kunci), offeredValues(kolom), murid[kolom.kunci]);
  }
  modal('modalEditMurid', 'show');
}

function copyAddress() {
  const address = byId(fieldId('alamat_siswa')).value.trim();
  if (!address) {
    toast('Peringatan', 'Alamat siswa masih kosong.', 'warning');
    return;
  }
  byId(fieldId('alamat_ortu')).value = address;
  toast('Disalin', 'Alamat siswa disalin ke Alamat Ortu.', 'info');
}

async function saveEdit(event) {
  event.preventDefault();
  const fields = updateRequest((id) => byId(id).value);
  if (!fields) {
    toast('Gagal', NO_FIELD_LIST, 'danger');
    return;
  }
  const request = { ...fields, semester_id: pageState.semesterId };
  await whileBusy(byId('btnSimpanEditMurid'), 'Menyimpan...', () =>
    reportWrite(
      () => callApp('UpdateDataMurid', request),
      (answer) => {
        showSaved(answer);
        // The row first: closing the dialog restyles all of its fields.
        afterNextPaint().then(() => modal('modalEditMurid', 'hide'));
      },
    ),
  );
}

// ---- Bulk completions -----------------------------------------------------

// Runs one bulk operation with its button disabled and reports the answer;
// the list is reloaded after a success.
function runBulk(button, operation, ...args) {
  return whileBusy(button, null, () => reportWrite(() => callApp(operation, pageState.semesterId, ...args), loadStudents));
}

async function perbaikiPelengkap() {
  const counts = repairCounts(daftarMurid);
  if (!hasDialogs()) {
    toast('Error', 'Komponen dialog tidak tersedia.', 'error');
    return;
  }
  const confirmed = await confirmWideWrite({
    title: 'Perbaiki Pelengkap Murid?',
    icon: 'question',
    html: repairDialogBody(counts),
    confirmText: 'Ya, Perbaiki',
  });
  if (confirmed === null) return;
  await runBulk(byId('btnPerbaikiPelengkap'), 'PerbaikiPelengkap');
}

async function isiAlamatOrtu() {
  const counts = addressCounts(daftarMurid);
  if (!hasDialogs()) {
    toast('Error', 'Komponen dialog tidak tersedia.', 'error');
    return;
  }
  // The overwrite choice, or null when the dialog was dismissed.
  const timpa = await confirmWideWrite(
    { title: 'Isi Alamat Ortu', icon: 'question', html: addressDialogBody(counts), confirmText: 'Salin Sekarang' },
    (popup) => Boolean(popup.querySelector('#swalModeOrtuSemua:checked')),
  );
  if (timpa === null) return;
  await runBulk(byId('btnIsiAlamatOrtu'), 'IsiAlamatOrtu', timpa);
}

// ---- Fill-in sheets -------------------------------------------------------

// Asks which classes get a sheet (all are ticked) and offers the workbook.
async function lembarIsian() {
  const list = daftarMurid;
  if (!list.length) {
    toast('Peringatan', 'Belum ada murid aktif untuk dibuatkan lembar isian.', 'warning');
    return;
  }
  if (!hasDialogs()) {
    toast('Error', 'Komponen dialog tidak tersedia.', 'error');
    return;
  }
  const kertasNow = await printPaper();
  const answer = await confirmChoice(
    { title: ISIAN_JUDUL, icon: 'info', html: chooserHtml(list, kertasNow), confirmText: 'Buat Lembar Isian' },
    (popup) => ({
      chosen: [...popup.querySelectorAll('.sv-isian-kelas:checked')].map((box) => box.value),
      kertas: popup.querySelector('#isianKertas')?.value || kertasNow,
    }),
  );
  if (answer === null) return;
  const { chosen, kertas } = answer;
  if (!chosen.length) {
    toast('Peringatan', 'Pilih minimal satu kelas.', 'warning');
    return;
  }
  await whileBusy(byId('btnLembarIsian'), 'Menyiapkan...', async () => {
    // A changed paper is kept for the next workbooks too; this one uses it
    // whether or not it could be kept.
    if (kertas !== kertasNow) await keepPaper(kertas);
    try {
      await eksporIsian(list, chosen, kertas);
    } catch (err) {
      toast('Error', `Gagal membuat lembar isian: ${errorText(err)}`, 'error');
    }
  });
}

// Stores the paper chosen; says so only when it could not be kept.
async function keepPaper(kertas) {
  try {
    const answer = await callApp('SimpanPengaturanCetak', kertas);
    if (answer?.status !== 'success') toast('Perhatian', answer?.message || 'Ukuran kertas tidak tersimpan.', 'warning');
  } catch (err) {
    toast('Perhatian', `Ukuran kertas tidak tersimpan: ${errorText(err)}`, 'warning');
  }
}

// ---- Import of completed fill-in sheets ------------------------------------

// The sheet being imported, as sent to the preview, and its preview, until
// it is applied.
let importing = null;

// Reads the chosen file in the page (guards first, then the workbook) and
// asks the backend for the preview; nothing is written before "Terapkan".
async function readChosenFile(file) {
  const bytes = await file.arrayBuffer();
  await checkArchive(await zipLibrary(), bytes);
  const ExcelJS = await excelLibrary();
  const workbook = new ExcelJS.Workbook();
  try {
    await workbook.xlsx.load(bytes);
  } catch {
    throw new Error('Berkas ini bukan buku kerja Excel (.xlsx) atau rusak.');
  }
  return bacaIsian(workbook);
}

async function imporLembarIsian(event) {
  const input = event.target;
  const file = input.files && input.files[0];
  input.value = '';
  if (!file) return;
  await whileBusy(byId('btnImporLembarIsian'), 'Membaca...', async () => {
    let lembar;
    let answer;
    try {
      lembar = await readChosenFile(file);
      answer = (await callApp('PratinjauLembarIsian', pageState.semesterId, pageState.schoolId, lembar)) || {};
    } catch (err) {
      await alertDialog('Impor Ditolak', errorText(err), 'error');
      return;
    }
    if (answer.status !== 'success') {
      await alertDialog('Impor Ditolak', answer.message || 'Lembar isian tidak dapat dibaca.', 'error');
      return;
    }
    importing = { lembar, preview: answer };
    byId('ringkasanImporIsian').textContent = summaryText(answer);
    byId('tbodyImporIsian').innerHTML = previewHtml(answer);
    byId('btnTerapkanIsian').disabled = !answer.jumlah_ubah;
    modal('modalImporIsian', 'show');
  });
}

async function terapkanIsian() {
  if (!importing) return;
  const body = byId('tbodyImporIsian');
  const ticked = [...body.querySelectorAll('.sv-isian-terapkan:checked')].map((box) => box.dataset.id);
  if (!ticked.length) {
    toast('Peringatan', 'Tidak ada murid yang dipilih untuk diterapkan.', 'warning');
    return;
  }
  const sheetChosen = (id, kolom) =>
    [...body.querySelectorAll('.sv-isian-pilih')].some(
      (select) => select.dataset.id === id && select.dataset.kolom === kolom && select.value === 'lembar',
    );
  const { lembar, preview } = importing;
  const pilihan = applyChoices(preview, ticked, sheetChosen);
  // A wide write: a backup first when one is due.
  if ((await backupDue()) !== null) {
    const go = await confirmWideWrite({
      title: 'Terapkan Lembar Isian?',
      icon: 'question',
      text: `Data ${ticked.length} murid akan diubah.`,
      confirmText: 'Terapkan',
    });
    if (go === null) return;
  }
  await whileBusy(byId('btnTerapkanIsian'), 'Menerapkan...', () =>
    reportWrite(
      () => callApp('TerapkanLembarIsian', pageState.semesterId, pageState.schoolId, lembar, pilihan),
      () => {
        importing = null;
        modal('modalImporIsian', 'hide');
        loadStudents();
      },
    ),
  );
}

// ---- Wiring ---------------------------------------------------------------

function init() {
  if (!byId('tbodyMurid')) return;
  table = windowedTable({
    above: 'tbodyMuridAtas',
    body: 'tbodyMurid',
    below: 'tbodyMuridBawah',
    columns: COLUMNS,
    rowHtml: rowHtml,
    emptyHtml: EMPTY_ROW,
  });
  byId('filterKelasMurid').addEventListener('change', () => applyFilters());
  byId('filterStatusMurid').addEventListener('change', () => applyFilters());
  byId('searchMurid').addEventListener('input', () => applyFilters());
  byId('tbodyMurid').addEventListener('click', (event) => {
    const button = event.target.closest('.btn-edit-murid');
    if (button) openEdit(button.dataset.id);
  });
  byId('btnSalinAlamatSingle').addEventListener('click', copyAddress);
  byId('formEditMurid').addEventListener('submit', saveEdit);
  byId('btnPerbaikiPelengkap').addEventListener('click', perbaikiPelengkap);
  byId('btnIsiAlamatOrtu').addEventListener('click', isiAlamatOrtu);
  byId('btnLembarIsian').addEventListener('click', lembarIsian);
  byId('btnImporLembarIsian').addEventListener('click', () => byId('fileLembarIsian').click());
  byId('fileLembarIsian').addEventListener('change', imporLembarIsian);
  byId('btnTerapkanIsian').addEventListener('click', terapkanIsian);
  wireExport(byId('btnEksporMurid'), () => [{ judul: 'Data Murid', columns: muridColumns(), rows: shownStudents() }]);
}

// Runs every time the tab is opened. With `filter.kondisi` (the readiness
// card's repair) it opens on that condition, all classes and no search.
function show({ filter } = {}) {
  if (filter && filter.kondisi !== undefined) {
    byId('filterKelasMurid').value = '';
    byId('filterStatusMurid').value = filter.kondisi;
    byId('searchMurid').value = '';
  }
  return loadStudents();
}

registerTab('murid', { init, show, hide: () => table?.trim(), prefetch: show });
