// The backups tab's rules, free of the DOM: a backup's row and the tools'
// line.
import { sizeText } from '../records/cadangan.js';
import { escapeHtml } from '../ui/escape.js';

export const EMPTY_ROW = '<tr><td colspan="7" class="text-center text-muted">Belum ada cadangan.</td></tr>';

// What the last check of a backup found, as a badge below its kind: none
// before a first check; the moment and the damage named in its title.
export function checkBadge(item) {
  if (!item.diperiksa) return '';
  const when = escapeHtml(item.diperiksa);
  if (item.hasil_periksa === 'utuh') {
    return `<span class="badge badge-soft-success d-block mt-1 text-wrap" title="Diperiksa ${when}: utuh">Utuh<br><span class="text-nowrap">${when.slice(0, 10)}</span></span>`;
  }
  return `<span class="badge badge-soft-danger d-block mt-1 text-wrap" title="Diperiksa ${when}: ${escapeHtml(item.hasil_periksa)}">Rusak<br><span class="text-nowrap">${when.slice(0, 10)}</span></span>`;
}

// One backup's row with its actions (buttons carry the file's name).
export function rowHtml(item) {
  const nama = escapeHtml(item.nama);
  const button = (cls, icon, label, kind = 'outline-primary') =>
    `<button type="button" class="btn btn-sm btn-${kind} ${cls}" data-nama="${nama}" title="${label}" aria-label="${label} ${nama}"><i class="bx ${icon} me-0"></i></button>`;
  return (
    '<tr>' +
    `<td>${escapeHtml(item.waktu)}</td>` +
    `<td class="text-break small">${nama}</td>` +
    `<td class="text-end">${sizeText(item.ukuran)}</td>` +
    `<td>${escapeHtml(item.semester || '-')}</td>` +
    `<td>${escapeHtml(item.versi || '-')}</td>` +
    `<td class="text-center"><span class="badge ${item.otomatis ? 'badge-soft-secondary' : 'badge-soft-primary'}">${item.otomatis ? 'Otomatis' : 'Manual'}</span>${checkBadge(item)}</td>` +
    '<td class="text-center"><div class="d-inline-flex gap-1">' +
    button('sv-cadangan-periksa', 'bx-check-shield', 'Periksa') +
    button('sv-cadangan-baru', 'bx-duplicate', 'Pulihkan ke database baru') +
    button('sv-cadangan-timpa', 'bx-revision', 'Pulihkan di atas database', 'outline-warning') +
    button('sv-cadangan-hapus', 'bx-trash', 'Hapus', 'outline-danger') +
    '</div></td>' +
    '</tr>'
  );
}

// The line under the title: which pg_dump, where the files go, what is kept.
export function infoText(daftar) {
  const { alat = {}, folder = '', simpan_otomatis: simpan = 0, batas_jam: jam = 0 } = daftar || {};
  const program = alat.pg_dump ? `pg_dump ${alat.versi} (${alat.pg_dump})` : 'pg_dump tidak ditemukan';
  const offer = jam
    ? `sebelum perubahan massal ditawarkan "Cadangkan dulu" bila cadangan terakhir lebih dari ${jam} jam lalu.`
    : '"Cadangkan dulu" tidak ditawarkan sebelum perubahan massal (SORVANTA_CADANGAN_JAM=0).';
  return (
    `Program: ${program}. Folder: ${folder}. ` +
    `Disimpan ${simpan} cadangan otomatis terakhir (cadangan manual disimpan sampai dihapus); ${offer}`
  );
}

