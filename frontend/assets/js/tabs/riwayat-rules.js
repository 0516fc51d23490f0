// The history tab's rules: the entry rows and their badges, the filter and
// its pages, what the tab says about the journal, the detail of one entry
// (each row before and after, ids shown by name) and the undo confirmation.
// Nothing here touches the DOM; riwayat.js puts the results on the page.
import { namaTabel, valueText } from '../records/riwayat.js';
import { escapeHtml } from '../ui/escape.js';
import { formatNumber } from '../ui/numbers.js';
import { badge, emptyRow, errorRow, loadingRow } from '../ui/table.js';

export const COLUMNS = 7;
export const DETAIL_COLUMNS = 5;
// Rows of an entry drawn at once in the detail; more on request.
export const DETAIL_STEP = 200;

// The filter's choices: every journaled operation as the backend's
// catalogue lists them ({ id, nama }), after "all".
export function operasiOptions(operasi = []) {
  return (
    '<option value="">-- Semua Perubahan --</option>' +
    operasi.map(({ id, nama }) => `<option value="${escapeHtml(id)}">${escapeHtml(nama)}</option>`).join('')
  );
}

// The catalogue's tables ({ id, nama }) as a lookup of their labels.
export const tabelLabels = (tabel = []) => Object.fromEntries(tabel.map(({ id, nama }) => [id, nama]));

// The filter as the backend takes it; dates as the date fields give them.
export function filterRequest(read, halaman = 1) {
  return {
    operasi: read('filterOperasiRiwayat'),
    dari: read('filterDariRiwayat'),
    sampai: read('filterSampaiRiwayat'),
    halaman,
  };
}

const number = (n) => formatNumber(n || 0);

export const countLabel = (n) => `${number(n)} Entri`;

// Which page of how many, and whether there is one before or after it.
export function paging({ halaman = 1, per_halaman: perHalaman = 0, total = 0 } = {}) {
  const pages = perHalaman > 0 ? Math.max(1, Math.ceil(total / perHalaman)) : 1;
  const page = Math.min(Math.max(1, halaman), pages);
  return {
    text: `Halaman ${number(page)} dari ${number(pages)}`,
    hasPrev: page > 1,
    hasNext: page < pages,
    page,
  };
}

// Bytes in the units people read, with a decimal comma: "12,3 KB".
export function formatSize(bytes) {
  const n = Number(bytes) || 0;
  if (n < 1024) return `${n} B`;
  const units = ['KB', 'MB', 'GB'];
  let value = n / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${formatNumber(value, 1)} ${units[unit]}`;
}

export function fileInfo(daftar) {
  if (!daftar || !daftar.tersedia) return '';
  return `Berkas riwayat ${formatSize(daftar.ukuran_berkas)} · entri disimpan ${number(daftar.hari_simpan)} hari`;
}

// What the tab says above the table, or null: no journal at all, or
// entries whose outcome the program could not record.
export function notice(daftar) {
  if (!daftar) return null;
  // Writes of this run the journal could not record: said until the next start.
  const lost =
    daftar.jumlah_tidak_tercatat > 0
      ? `<strong>${number(daftar.jumlah_tidak_tercatat)} perubahan terakhir tidak tercatat; tidak dapat dibatalkan dari sini.</strong>`
      : '';
  if (!daftar.tersedia) {
    return {
      kind: 'danger',
      html:
        '<i class="bx bx-error-circle me-1"></i><strong>Riwayat perubahan tidak tersedia.</strong> ' +
        `${escapeHtml(daftar.pesan)} Perubahan tetap tersimpan ke database, tetapi tidak tercatat dan tidak dapat dibatalkan.` +
        (lost ? `<br>${lost}` : ''),
    };
  }
  if (daftar.pesan) {
    return { kind: 'danger', html: `<i class="bx bx-error-circle me-1"></i>${escapeHtml(daftar.pesan)}${lost ? `<br>${lost}` : ''}` };
  }
  const open =
    daftar.jumlah_tidak_lengkap > 0
      ? `<strong>${number(daftar.jumlah_tidak_lengkap)} entri tidak lengkap.</strong> ` +
        'Hasilnya tidak diketahui (program berhenti atau koneksi terputus saat menyimpan), jadi perubahannya mungkin sudah tersimpan di database. ' +
        'Periksa barisnya di detail; Batalkan hanya berjalan bila baris masih sesuai catatan.'
      : '';
  if (lost) return { kind: 'warning', html: `<i class="bx bx-error me-1"></i>${lost}${open ? `<br>${open}` : ''}` };
  if (open) return { kind: 'info', html: `<i class="bx bx-info-circle me-1"></i>${open}` };
  return null;
}

const STATUS = {
  berhasil: ['success', 'Berhasil'],
  gagal: ['danger', 'Gagal'],
  tidak_lengkap: ['warning', 'Tidak lengkap'],
  tidak_diterapkan: ['neutral', 'Tidak diterapkan'],
  menunggu: ['info', 'Berjalan'],
};

export function statusBadge(entri) {
  const [kind, label] = STATUS[entri.status] || ['neutral', entri.status || '-'];
  const main = badge(kind, escapeHtml(label));
  return entri.dibatalkan_oleh ? `${main} ${badge('neutral', `Dibatalkan #${escapeHtml(String(entri.dibatalkan_oleh))}`)}` : main;
}

// One entry of the list; the number is the entry's own, not its place.
export function rowHtml(entri) {
  const id = escapeHtml(String(entri.id));
  return (
    '<tr>' +
    `<td class="text-center small text-muted">#${id}</td>` +
    `<td class="small">${escapeHtml(entri.waktu)}</td>` +
    `<td><span class="fw-bold text-dark">${escapeHtml(entri.judul)}</span>` +
    ` <span class="small text-muted ms-1">${escapeHtml(entri.operasi)}</span></td>` +
    `<td class="small">${escapeHtml(entri.pengguna || '-')}</td>` +
    `<td class="text-center"><span class="sv-count">${escapeHtml(number(entri.jumlah_baris))}</span></td>` +
    `<td class="text-center">${statusBadge(entri)}</td>` +
    '<td class="text-center">' +
    `<button type="button" class="btn btn-sm btn-outline-primary btn-detail-riwayat" data-id="${id}">` +
    '<i class="bx bx-detail"></i>Detail</button></td>' +
    '</tr>'
  );
}

export const LOADING_ROW = loadingRow(COLUMNS, 'Memuat riwayat perubahan...');
export const EMPTY_ROW = emptyRow(COLUMNS, 'Belum ada perubahan yang tercatat.');
export const failedRow = (text) => errorRow(COLUMNS, `Gagal memuat riwayat: ${text}`);

// ---- Detail -----------------------------------------------------------------

const JENIS = {
  insert: ['success', 'Ditambah'],
  update: ['primary', 'Diubah'],
  delete: ['danger', 'Dihapus'],
};

export function changeKindBadge(jenis) {
  const [kind, label] = JENIS[jenis] || ['neutral', jenis || '-'];
  return badge(kind, escapeHtml(label));
}

// "column: value" lines of one side of a row; "—" for the side where the
// row did not exist.
export function valuesHtml(values, names = {}) {
  if (!values || typeof values !== 'object') return '<span class="text-muted">—</span>';
  const lines = Object.entries(values).map(([column, value]) => {
    const text = valueText(value, names);
    const muted = value === null || value === undefined ? ' text-muted' : '';
    return `<div><span class="text-muted">${escapeHtml(column)}:</span> <span class="${muted.trim()}">${escapeHtml(text)}</span></div>`;
  });
  return lines.join('') || '<span class="text-muted">—</span>';
}

// A row whose write may not have landed (its connection broke as it was
// sent): the undo looks at it before restoring it.
const RAGU_BADGE =
  '<div class="mt-1" title="Koneksi terputus saat menulis baris ini: pembatalan memeriksa dulu apakah tertulis.">' +
  `${badge('warning', 'Tidak pasti')}</div>`;

export function changeRowHtml(baris, names = {}, labels = {}) {
  const nama = baris.nama ? `<div class="fw-bold text-dark">${escapeHtml(baris.nama)}</div>` : '';
  return (
    '<tr>' +
    `<td><div>${escapeHtml(namaTabel(baris.tabel, labels))}</div><div class="small text-muted">${escapeHtml(baris.tabel)}</div></td>` +
    `<td>${nama}<div class="small text-muted sv-riwayat-kunci">${escapeHtml(baris.kunci)}</div></td>` +
    `<td class="text-center">${changeKindBadge(baris.jenis)}${baris.ragu ? RAGU_BADGE : ''}</td>` +
    `<td class="sv-riwayat-nilai">${valuesHtml(baris.sebelum, names)}</td>` +
    `<td class="sv-riwayat-nilai">${valuesHtml(baris.sesudah, names)}</td>` +
    '</tr>'
  );
}

export const DETAIL_EMPTY_ROW = emptyRow(DETAIL_COLUMNS, 'Entri ini tidak mengubah baris apa pun.');
export const DETAIL_LOADING_ROW = loadingRow(DETAIL_COLUMNS, 'Memuat detail...');

// The arguments as the page sent them, each on its own, ids by name.
export function argumentsText(args, names = {}) {
  if (!Array.isArray(args) || !args.length) return '-';
  return args
    .map((a) => {
      if (Array.isArray(a)) return a.map((x) => valueText(x, names)).join(', ') || '-';
      if (a && typeof a === 'object') {
        return Object.entries(a)
          .filter(([, v]) => v !== '' && v !== null)
          .map(([k, v]) => `${k}: ${valueText(v, names)}`)
          .join(', ');
      }
      return valueText(a, names);
    })
    .join(' · ');
}

export function summaryHtml(detail) {
  const names = detail.nama || {};
  const rows = [
    ['Waktu', escapeHtml(detail.waktu)],
    ['Perubahan', `${escapeHtml(detail.judul)} <span class="small text-muted ms-1">${escapeHtml(detail.operasi)}</span>`],
    ['Pengguna', escapeHtml(detail.pengguna || '-')],
    ['Database', escapeHtml(detail.basis || '-')],
    ['Hasil', statusBadge(detail)],
    ['Pesan', escapeHtml(detail.pesan || '-')],
    ['Argumen', escapeHtml(argumentsText(detail.argumen, names))],
    ['Baris', escapeHtml(number(detail.jumlah_baris))],
  ];
  if (detail.membatalkan) rows.push(['Membatalkan', `Entri #${escapeHtml(String(detail.membatalkan))}`]);
  return (
    '<dl class="row small mb-3">' +
    rows.map(([k, v]) => `<dt class="col-sm-2 text-muted">${k}</dt><dd class="col-sm-10 mb-1 text-break">${v}</dd>`).join('') +
    '</dl>'
  );
}

// What the detail says above its rows, or null.
export function detailNotice(detail) {
  if (detail.catatan) {
    return { kind: 'danger', text: `Perubahan entri ini tidak tercatat lengkap, jadi tidak dapat dibatalkan: ${detail.catatan}` };
  }
  if (detail.status === 'tidak_lengkap') {
    return {
      kind: 'info',
      text: 'Entri tidak lengkap: hasilnya tidak diketahui (program berhenti atau koneksi terputus saat menyimpan). Perubahan di bawah mungkin sudah tersimpan di database.',
    };
  }
  if (detail.status === 'tidak_diterapkan') {
    return {
      kind: 'light',
      text: 'Entri tidak diterapkan: perubahan ini tidak pernah tersimpan ke database (program berhenti atau koneksi terputus sebelumnya). Baris di bawah tidak pernah berubah, jadi tidak ada yang dibatalkan.',
    };
  }
  if (detail.dibatalkan_oleh) return { kind: 'light', text: `Entri ini sudah dibatalkan oleh entri #${detail.dibatalkan_oleh}.` };
  if (detail.basis_lain) {
    return {
      kind: 'warning',
      text: `Entri ini mengubah database lain (${detail.basis || '-'}). Hubungkan program ke database itu untuk membatalkannya.`,
    };
  }
  return null;
}

export function moreText(shown, total) {
  return shown < total ? `Menampilkan ${number(shown)} dari ${number(total)} baris.` : '';
}

// The undo's confirmation: how many rows go back, and to when.
export function undoConfirm(detail) {
  const n = detail.baris_dipulihkan || detail.jumlah_baris || 0;
  return {
    title: 'Batalkan Perubahan?',
    text: `${number(n)} baris akan dipulihkan ke keadaan sebelum entri #${detail.id} (${detail.judul}). Pembatalan ini juga tercatat di riwayat.`,
    confirmText: 'Ya, Batalkan',
    destructive: true,
  };
}

// A long answer (a refused undo names every row) shown by its first line in
// a toast; the whole of it goes into the detail.
export const firstLine = (text) => String(text || '').split('\n')[0];
