// The address pull tab's rules: what the Dapodik status box, the progress
// card and the result box show for each answer and event. Nothing here
// touches the DOM; tarikalamat.js puts the results on the page.
import { escapeHtml } from '../ui/escape.js';

export const PROGRESS_EVENT = 'tarik-alamat-progress';

export const CONFIRM = Object.freeze({
  title: 'Mulai Tarik Alamat?',
  text: 'Proses ini akan membaca alamat murid dari database Dapodik dan menyimpannya ke database Wirantu.',
  confirmText: 'Ya, Mulai!',
});

// The start button's label while a pull runs (after a small spinner).
export const BUSY_LABEL = ' Memproses Sinkronisasi...';

// The Dapodik badge while the check runs.
export const CHECKING = Object.freeze({ badgeClass: 'badge bg-secondary', badgeText: 'Mengecek...' });

// The Dapodik box for a check answer. `info` and `hint` are the new texts of
// the info line and the hint; `connected` enables the start button.
export function connectionView(status) {
  if (status && status.terhubung === true) {
    return {
      badgeClass: 'badge bg-success',
      badgeText: 'Terhubung',
      info: `${Number(status.total_alamat) || 0} alamat murid terdeteksi`,
      hint: '',
      connected: true,
    };
  }
  return {
    badgeClass: 'badge bg-secondary',
    badgeText: 'Tidak Terhubung',
    info: 'Dapodik tidak terdeteksi',
    hint: 'Dapodik tidak terpasang di komputer yang sama.',
    connected: false,
  };
}

// The Dapodik box when the check call itself failed: the info line and the
// hint keep what they show.
export const CHECK_FAILED = Object.freeze({ badgeClass: 'badge bg-secondary', badgeText: 'Tidak Terhubung', connected: false });

// The progress card for one event. `counter` and `detail` are present only
// when the event carries a total, so the first two events leave them alone.
export function progressView(progress) {
  const p = progress || {};
  const persen = Number(p.persen) || 0;
  const view = {
    width: `${persen}%`,
    barText: persen >= 10 ? `${persen}%` : '',
    persenText: `${persen}%`,
    status: p.pesan === undefined || p.pesan === null ? '' : String(p.pesan),
  };
  if (Number(p.total) > 0) {
    view.counter = `${p.berhasil} / ${p.total} murid`;
    view.detail = `Sedang memproses... ${p.berhasil} data berhasil diperbarui.`;
  }
  return view;
}

// The progress card as a confirmed pull starts.
export const RESET_VIEW = Object.freeze({
  width: '3%',
  barText: '',
  persenText: '3%',
  status: 'Menghubungkan ke database Dapodik...',
  detail: 'Menyiapkan proses sinkronisasi...',
  counter: '0 / 0',
});

const BOX_BASE = 'mt-3 p-3 border-0 radius-10 d-flex align-items-center shadow-sm';
export const RESULT_HIDDEN_CLASS = 'alert mt-3 mb-0';

function resultBox(success, heading, text) {
  const tone = success ? 'success' : 'danger';
  const icon = success ? 'bx-check-circle' : 'bx-error-circle';
  return {
    boxClass: `alert alert-${tone} ${BOX_BASE}`,
    boxHtml:
      `<i class="bx ${icon} fs-1 text-${tone} me-3"></i>` +
      `<div><h6 class="mb-1 fw-bold text-${tone}">${escapeHtml(heading)}</h6>` +
      `<div class="small text-secondary">${escapeHtml(text)}</div></div>`,
  };
}

// What a finished pull shows: the result box, the toast, and for a success
// the completed progress card (other outcomes keep the last event's card).
export function outcomeView(answer) {
  if (answer && answer.status === 'success') {
    const message = answer.message === undefined || answer.message === null ? '' : String(answer.message);
    return {
      ...resultBox(true, 'Sinkronisasi Alamat Sukses!', message),
      progress: { width: '100%', barText: '100%', persenText: '100%', status: 'Sinkronisasi Selesai!', detail: message },
      toast: ['Berhasil', message, 'success'],
    };
  }
  const text = (answer && answer.message) || 'Gagal melakukan sinkronisasi alamat.';
  return { ...resultBox(false, 'Gagal Sinkronisasi', text), toast: ['Gagal', text, 'error'] };
}

// What a pull shows when the call itself failed, given the error's text.
export function callFailedView(text) {
  return { ...resultBox(false, 'Terjadi Kesalahan', text), toast: ['Error', `Terjadi kesalahan: ${text}`, 'error'] };
}
