// Backups tab: "Cadangkan Sekarang" with its progress and stop, the list of
// backups newest first with check, restore (beside or over the database)
// and delete, and the folder. The rules live in cadangan-rules.js.
import { callApp, onBackendEvent } from '../ui/bridge.js';
import { whileBusy } from '../ui/busy.js';
import { errorText } from '../ui/errors.js';
import { escapeHtml } from '../ui/escape.js';
import { alertDialog, confirmChoice, confirmDialog, hasDialogs, reportWrite, toast } from '../ui/notify.js';
import { registerTab } from '../ui/tabs.js';
import { PROGRESS_EVENT, progressView } from '../records/cadangan.js';
import { EMPTY_ROW, infoText, rowHtml } from './cadangan-rules.js';

const byId = (id) => document.getElementById(id);

let wired = false;
let running = false;
// The database's name, typed to confirm a restore over it.
let basis = '';

function drawProgress(event) {
  const view = progressView(event);
  const card = byId('containerProgressCadangan');
  if (!card) return;
  card.style.display = '';
  byId('textProgressCadangan').textContent = view.text;
  byId('detailProgressCadangan').textContent = view.detail;
  const bar = byId('barProgressCadangan');
  bar.style.width = `${view.percent}%`;
  const finished = view.done || view.failed;
  bar.classList.toggle('progress-bar-animated', !finished);
  bar.classList.toggle('bg-danger', view.failed);
  byId('spinnerCadangan').classList.toggle('d-none', finished);
  byId('btnHentikanCadangan').classList.toggle('d-none', finished);
}

async function loadList() {
  const body = byId('tbodyCadangan');
  let daftar;
  try {
    daftar = await callApp('GetDaftarCadangan');
  } catch (err) {
    body.innerHTML = `<tr><td colspan="7" class="text-center text-danger">Daftar cadangan tidak terbaca: ${escapeHtml(errorText(err))}</td></tr>`;
    return;
  }
  const items = Array.isArray(daftar?.cadangan) ? daftar.cadangan : [];
  basis = items[0]?.basis || basis;
  body.innerHTML = items.length ? items.map(rowHtml).join('') : EMPTY_ROW;
  byId('infoCadangan').textContent = infoText(daftar);
  const alert = byId('alertAlatCadangan');
  const problem = daftar?.alat?.pesan || '';
  alert.style.display = problem ? '' : 'none';
  alert.className = 'alert alert-warning small mb-3';
  alert.textContent = problem;
  byId('btnCadangkanSekarang').disabled = Boolean(problem) || running;
}

async function backUpNow() {
  if (running) return;
  running = true;
  drawProgress({ tahap: 'mulai' });
  try {
    await whileBusy(byId('btnCadangkanSekarang'), 'Mencadangkan...', () =>
      reportWrite(() => callApp('CadangkanSekarang', false), loadList),
    );
  } finally {
    running = false;
    loadList();
  }
}

async function stopBackup() {
  try {
    await callApp('BatalkanCadangan');
  } catch (err) {
    toast('Error', errorText(err), 'error');
  }
}

async function check(nama, button) {
  await whileBusy(button, null, async () => {
    try {
      const answer = await callApp('PeriksaCadangan', nama);
      // The row shows what the check found, and when.
      loadList();
      await alertDialog(answer?.status === 'success' ? 'Cadangan Utuh' : 'Cadangan Bermasalah', answer?.message || '', answer?.status === 'success' ? 'success' : 'error');
    } catch (err) {
      toast('Error', errorText(err), 'error');
    }
  });
}

async function restoreBeside(nama, button) {
  if (!hasDialogs()) return;
  const confirmed = await confirmDialog({
    title: 'Pulihkan ke Database Baru?',
    icon: 'question',
    text: `Isi cadangan ${nama} dipulihkan ke database baru di samping database sekolah. Database sekolah tidak berubah.`,
    confirmText: 'Pulihkan',
  });
  if (!confirmed) return;
  await whileBusy(button, null, () => reportWrite(() => callApp('PulihkanCadangan', nama, 'baru', ''), loadList));
}

async function restoreOver(nama, button) {
  if (!hasDialogs()) return;
  const typed = await confirmChoice(
    {
      title: 'Pulihkan di Atas Database?',
      destructive: true,
      html:
        `<p class="small text-start">Seluruh isi database <strong>${escapeHtml(basis)}</strong> diganti dengan isi cadangan ` +
        `${escapeHtml(nama)}. Keadaan sekarang dicadangkan dulu secara otomatis. Aplikasi lain yang memakai database ini harus ditutup.</p>` +
        `<label class="form-label small" for="swalKetikBasis">Ketik nama database untuk memastikan:</label>` +
        '<input id="swalKetikBasis" class="form-control form-control-sm" autocomplete="off">',
      confirmText: 'Pulihkan',
    },
    (popup) => popup.querySelector('#swalKetikBasis')?.value.trim() || '',
  );
  if (typed === null) return;
  await whileBusy(button, null, () => reportWrite(() => callApp('PulihkanCadangan', nama, 'timpa', typed), loadList));
}

async function remove(nama, button) {
  if (!hasDialogs()) return;
  const confirmed = await confirmDialog({ title: 'Hapus Cadangan?', text: `Berkas ${nama} dihapus dari folder cadangan.`, confirmText: 'Hapus', destructive: true });
  if (!confirmed) return;
  await whileBusy(button, null, () => reportWrite(() => callApp('HapusCadangan', nama), loadList));
}

async function openFolder() {
  try {
    const answer = await callApp('BukaFolderCadangan');
    if (answer?.status !== 'success') toast('Gagal', answer?.message || '', 'error');
  } catch (err) {
    toast('Error', errorText(err), 'error');
  }
}

const ACTIONS = [
  ['sv-cadangan-periksa', check],
  ['sv-cadangan-baru', restoreBeside],
  ['sv-cadangan-timpa', restoreOver],
  ['sv-cadangan-hapus', remove],
];

function init() {
  if (!byId('tbodyCadangan')) return;
  byId('btnCadangkanSekarang').addEventListener('click', backUpNow);
  byId('btnHentikanCadangan').addEventListener('click', stopBackup);
  byId('btnBukaFolderCadangan').addEventListener('click', openFolder);
  byId('tbodyCadangan').addEventListener('click', (event) => {
    const button = event.target.closest('button[data-nama]');
    if (!button) return;
    const action = ACTIONS.find(([cls]) => button.classList.contains(cls));
    if (action) action[1](button.dataset.nama, button);
  });
}

function show() {
  if (!wired) {
    wired = true;
    onBackendEvent(PROGRESS_EVENT, drawProgress, -1);
  }
  loadList();
}

registerTab('cadangan', { init, show });
