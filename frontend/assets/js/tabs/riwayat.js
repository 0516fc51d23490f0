// History tab: the journal's entries newest first, a page at a time from the
// backend, filtered by operation and date; the detail of one entry with its
// rows; and "Batalkan", which undoes an entry after a confirmation. The
// rules live in riwayat-rules.js; this module reads the controls and writes
// the page.
import { callApp } from '../ui/bridge.js';
import { whileBusy } from '../ui/busy.js';
import { errorText } from '../ui/errors.js';
import { modal } from '../ui/modal.js';
import { confirmDialog, hasDialogs, reportWrite, toast } from '../ui/notify.js';
import { loadList, windowedTable } from '../ui/table.js';
import { registerTab } from '../ui/tabs.js';
import { wireExport } from '../sheets/export.js';
import { RIWAYAT_COLUMNS, riwayatDetailColumns } from '../sheets/lists.js';
import {
  COLUMNS,
  DETAIL_EMPTY_ROW,
  DETAIL_LOADING_ROW,
  DETAIL_STEP,
  EMPTY_ROW,
  LOADING_ROW,
  changeRowHtml,
  countLabel,
  detailNotice,
  failedRow,
  fileInfo,
  filterRequest,
  firstLine,
  moreText,
  notice,
  operasiOptions,
  paging,
  rowHtml,
  summaryHtml,
  tabelLabels,
  undoConfirm,
} from './riwayat-rules.js';

const byId = (id) => document.getElementById(id);
const ROWS = { loadingRow: LOADING_ROW, failedRow };

let table = null;
let page = 1;
let detail = null;
let shownRows = 0;
// The backend's names of the journaled writes and written tables, asked
// for once.
let labels = null;

function showAlert(id, shown) {
  const box = byId(id);
  if (!shown) {
    box.style.display = 'none';
    box.textContent = '';
    return;
  }
  box.className = `alert alert-${shown.kind} small mb-3 sv-riwayat-pesan`;
  if (shown.html !== undefined) box.innerHTML = shown.html;
  else box.textContent = shown.text;
  box.style.display = '';
}

// The list loader: runs each time the tab opens, after a filter changes and
// after an undo. A failure keeps the filter and shows one row.
async function loadEntries() {
  if (!table) return;
  const loaded = await loadList(table, ROWS, () => callApp('GetRiwayat', filterRequest((id) => byId(id).value, page)));
  if (!loaded) return;
  const answer = loaded.answer || {};
  showAlert('alertRiwayat', notice(answer));
  byId('infoBerkasRiwayat').textContent = fileInfo(answer);
  byId('badgeTotalRiwayat').textContent = countLabel(answer.total);
  const pages = paging(answer);
  byId('infoHalamanRiwayat').textContent = pages.text;
  byId('btnRiwayatSebelumnya').disabled = !pages.hasPrev;
  byId('btnRiwayatBerikutnya').disabled = !pages.hasNext;
  table.show(Array.isArray(answer.entri) ? answer.entri : []);
}

// Every entry the filter lets through, page by page, newest first.
async function allEntries() {
  const entries = [];
  for (let halaman = 1; ; halaman++) {
    const answer = (await callApp('GetRiwayat', filterRequest((id) => byId(id).value, halaman))) || {};
    const batch = Array.isArray(answer.entri) ? answer.entri : [];
    entries.push(...batch);
    if (!batch.length || entries.length >= Number(answer.total || 0)) return entries;
  }
}

function goTo(next) {
  page = Math.max(1, next);
  return loadEntries();
}

// ---- Detail ---------------------------------------------------------------

function drawMoreRows() {
  const rows = detail.baris || [];
  const end = Math.min(rows.length, shownRows + DETAIL_STEP);
  let html = '';
  for (let i = shownRows; i < end; i++) html += changeRowHtml(rows[i], detail.nama || {}, labels || {});
  byId('tbodyDetailRiwayat').insertAdjacentHTML('beforeend', html);
  shownRows = end;
  byId('infoLebihRiwayat').textContent = moreText(shownRows, rows.length);
  byId('btnLebihRiwayat').style.display = shownRows < rows.length ? '' : 'none';
}

function drawDetail(refusal = '') {
  byId('modalDetailRiwayatTitle').lastChild.textContent = `Detail Riwayat #${detail.id}`;
  byId('ringkasanDetailRiwayat').innerHTML = summaryHtml(detail);
  showAlert('alertDetailRiwayat', refusal ? { kind: 'danger', text: refusal } : detailNotice(detail));
  byId('btnBatalkanRiwayat').disabled = !detail.bisa_dibatalkan;
  const body = byId('tbodyDetailRiwayat');
  shownRows = 0;
  if (!(detail.baris || []).length) {
    body.innerHTML = DETAIL_EMPTY_ROW;
    byId('infoLebihRiwayat').textContent = '';
    byId('btnLebihRiwayat').style.display = 'none';
    return;
  }
  body.innerHTML = '';
  drawMoreRows();
}

async function fetchDetail(id) {
  const answer = await callApp('GetRiwayatDetail', id);
  if (!answer || !answer.id) throw new Error(`entri #${id} tidak ditemukan`);
  detail = answer;
}

async function openDetail(id) {
  byId('tbodyDetailRiwayat').innerHTML = DETAIL_LOADING_ROW;
  try {
    await fetchDetail(id);
  } catch (err) {
    toast('Error', `Gagal memuat detail riwayat: ${errorText(err)}`, 'error');
    return;
  }
  drawDetail();
  modal('modalDetailRiwayat', 'show');
}

// Undoes the entry shown, after a confirmation that says how many rows go
// back. A refusal names every row that changed since: its first line is the
// toast, the whole of it stays in the dialog.
async function batalkan() {
  if (!detail || !detail.bisa_dibatalkan) return;
  if (!hasDialogs()) {
    toast('Error', 'Komponen dialog tidak tersedia.', 'error');
    return;
  }
  if (!(await confirmDialog(undoConfirm(detail)))) return;
  const id = detail.id;
  let answer = null;
  await whileBusy(byId('btnBatalkanRiwayat'), 'Membatalkan...', () =>
    reportWrite(async () => {
      answer = (await callApp('BatalkanRiwayat', id)) || {};
      return { status: answer.status, message: firstLine(answer.message) };
    }),
  );
  try {
    await fetchDetail(id);
  } catch {
    // The list below still shows the outcome.
  }
  drawDetail(answer && answer.status !== 'success' ? answer.message : '');
  await loadEntries();
}

// ---- Wiring ---------------------------------------------------------------

// Wires the tab's controls once, when the tabs are loaded.
function init() {
  if (!byId('tbodyRiwayat')) return;
  table = windowedTable({
    above: 'tbodyRiwayatAtas',
    body: 'tbodyRiwayat',
    below: 'tbodyRiwayatBawah',
    columns: COLUMNS,
    rowHtml: rowHtml,
    emptyHtml: EMPTY_ROW,
  });
  byId('filterOperasiRiwayat').innerHTML = operasiOptions();
  for (const id of ['filterOperasiRiwayat', 'filterDariRiwayat', 'filterSampaiRiwayat']) {
    byId(id).addEventListener('change', () => goTo(1));
  }
  byId('btnRiwayatSebelumnya').addEventListener('click', () => goTo(page - 1));
  byId('btnRiwayatBerikutnya').addEventListener('click', () => goTo(page + 1));
  byId('tbodyRiwayat').addEventListener('click', (event) => {
    const button = event.target.closest('.btn-detail-riwayat');
    if (button) openDetail(Number(button.dataset.id));
  });
  byId('btnLebihRiwayat').addEventListener('click', drawMoreRows);
  byId('btnBatalkanRiwayat').addEventListener('click', batalkan);
  wireExport(byId('btnEksporRiwayat'), async () => [
    { judul: 'Riwayat Perubahan', columns: RIWAYAT_COLUMNS, rows: await allEntries() },
  ]);
  wireExport(byId('btnEksporDetailRiwayat'), () =>
    detail
      ? [
          {
            judul: `Detail Riwayat #${detail.id}`,
            columns: riwayatDetailColumns(detail.nama || {}, labels || {}),
            rows: detail.baris || [],
          },
        ]
      : null,
  );
}

// Runs every time the tab is opened: the newest entries, on the first page.
async function show() {
  page = 1;
  if (!labels) {
    try {
      const katalog = await callApp('GetKatalogRiwayat');
      labels = tabelLabels(katalog.tabel);
      byId('filterOperasiRiwayat').innerHTML = operasiOptions(katalog.operasi);
    } catch {
      // The filter then offers "all" only; rows show their table names.
    }
  }
  return loadEntries();
}

registerTab('riwayat', { init, show, hide: () => table?.trim(), prefetch: show });
