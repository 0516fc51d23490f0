// A backup's progress and the offer to back up first, as the backups tab
// and the wide writes' confirmations show them; free of the DOM.

// The backend's event for a backup's progress.
export const PROGRESS_EVENT = 'progresCadangan';

// A file's size in words.
export function sizeText(bytes) {
  const n = Number(bytes) || 0;
  if (n >= 1024 * 1024 * 1024) return `${(n / (1024 * 1024 * 1024)).toFixed(1)} GB`;
  if (n >= 1024 * 1024) return `${(n / (1024 * 1024)).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(n / 1024))} KB`;
}

// A progress event ({ tahap, selesai, total, byte, pesan }) as the card
// shows it.
export function progressView({ tahap = '', selesai = 0, total = 0, byte = 0, pesan = '' } = {}) {
  const percent = tahap === 'selesai' ? 100 : total > 0 ? Math.min(99, Math.round((selesai / total) * 100)) : 0;
  const texts = {
    mulai: 'Memulai pencadangan...',
    tabel: 'Mencadangkan tabel...',
    selesai: 'Pencadangan selesai.',
    gagal: pesan || 'Pencadangan gagal.',
  };
  const detail = `${selesai} dari ${total} tabel${byte ? ` · ${sizeText(byte)} ditulis` : ''}`;
  return { percent, text: texts[tahap] || texts.mulai, detail, done: tahap === 'selesai', failed: tahap === 'gagal' };
}

// The box in a wide write's confirmation, ticked.
export function backupFirstHtml(jam) {
  return (
    '<div class="form-check text-start small mt-3">' +
    '<input class="form-check-input" type="checkbox" id="swalCadangkanDulu" checked>' +
    `<label class="form-check-label" for="swalCadangkanDulu">Cadangkan dulu (cadangan terakhir lebih dari ${Number(jam) || 0} jam lalu atau belum ada)</label>` +
    '</div>'
  );
}
