// The report-card readiness card: its summary, one row per check with
// findings, the examples and where each repair happens. Nothing here touches
// the DOM; kesiapan.js puts the results on the page.
import { escapeHtml } from '../ui/escape.js';
import { badge } from '../ui/table.js';

// Checks with findings (or a failed statement), in the order answered.
export function findings(checks) {
  return (Array.isArray(checks) ? checks : []).filter((c) => c && (Number(c.jumlah) > 0 || c.error));
}

// The summary badge: "Siap cetak" when nothing is wrong, else the number of
// checks with findings by severity.
export function summary(checks) {
  const found = findings(checks);
  if (!found.length) return { text: 'Siap cetak', kind: 'success' };
  const errors = found.filter((c) => c.tingkat === 'error').length;
  const warnings = found.length - errors;
  const parts = [];
  if (errors) parts.push(`${errors} harus diperbaiki`);
  if (warnings) parts.push(`${warnings} peringatan`);
  return { text: `Belum siap: ${parts.join(', ')}`, kind: errors ? 'danger' : 'warning' };
}

// Where each finding is repaired: the tab, and the filter it opens with (the
// student tab's condition, or the search of the class and assignment tabs;
// see each tab's show()). A check without a tab (duplicate NISN) is only
// shown.
const REPAIR = {
  pelengkap_tidak_ada: { label: 'Lengkapi', filter: { kondisi: 'status_kosong' } },
  status_keluarga_kosong: { label: 'Lengkapi', filter: { kondisi: 'status_kosong' } },
  diterima_kosong: { label: 'Lengkapi', filter: { kondisi: 'diterima_kosong' } },
  alamat_ortu_kosong: { label: 'Salin alamat', filter: { kondisi: 'ortu_kosong' } },
  alamat_siswa_kosong: { label: 'Tarik alamat' },
  kelas_ganda: { label: 'Atur anggota' },
  rapor_tidak_ikut: { label: 'Atur anggota', align: true },
  wali_kelas_kosong: { label: 'Atur wali kelas', filter: { search: 'belum diatur' } },
  pengampu_kosong: { label: 'Atur pengampu', filter: { search: 'belum diatur' } },
};

export function repairPlan(check) {
  if (!check || !check.tab) return null;
  return { tab: check.tab, label: 'Perbaiki', ...(REPAIR[check.kode] || {}) };
}

const icon = (tingkat) =>
  tingkat === 'error'
    ? '<i class="bx bxs-error-circle text-danger fs-4" aria-hidden="true"></i>'
    : '<i class="bx bxs-error text-warning fs-4" aria-hidden="true"></i>';

// One row of the card. Buttons carry the check's code; every text from the
// answer is escaped.
export function rowHtml(check) {
  const kode = escapeHtml(check.kode);
  const plan = repairPlan(check);
  const severity = check.tingkat === 'error' ? 'Harus diperbaiki' : 'Peringatan';
  const detail = check.error ? `Gagal memeriksa: ${check.error}` : check.keterangan;
  const detailClass = check.error ? 'text-danger' : 'text-muted';
  const count = check.error ? '' : badge(check.tingkat === 'error' ? 'danger' : 'warning', escapeHtml(String(check.jumlah)));
  const buttons = [];
  const judul = escapeHtml(check.judul);
  if (!check.error && check.contoh && check.contoh.length) {
    buttons.push(`<button type="button" class="btn btn-sm btn-outline-primary sv-btn-icon" data-aksi="contoh" data-kode="${kode}" title="Lihat contoh" aria-label="Lihat contoh: ${judul}"><i class="bx bx-list-ul"></i></button>`);
  }
  if (!check.error && plan && plan.align && check.contoh && check.contoh.length) {
    buttons.push(`<button type="button" class="btn btn-sm btn-outline-primary" data-aksi="selaraskan" data-kode="${kode}"><i class="bx bx-git-merge"></i>Selaraskan</button>`);
  }
  if (!check.error && plan) {
    buttons.push(`<button type="button" class="btn btn-sm btn-primary" data-aksi="perbaiki" data-kode="${kode}">${escapeHtml(plan.label)}</button>`);
  }
  return (
    `<div class="sv-kesiapan-row" data-kode="${kode}" title="${escapeHtml(detail)}">` +
    icon(check.tingkat) +
    '<div class="sv-kesiapan-text">' +
    `<div class="fw-semibold">${judul} <span class="visually-hidden">(${severity})</span></div>` +
    `<div class="small ${detailClass} text-truncate">${escapeHtml(detail)}</div>` +
    '</div>' +
    count +
    `<div class="d-flex gap-1 flex-shrink-0">${buttons.join('')}</div>` +
    '</div>'
  );
}

export function listHtml(checks) {
  const found = findings(checks);
  if (!found.length) {
    return '<div class="text-success small sv-kesiapan-lolos"><i class="bx bx-check-circle me-1"></i>Semua pemeriksaan lolos: rapor semester ini siap dicetak.</div>';
  }
  return found.map(rowHtml).join('');
}

// The examples of one check as a small table for the dialog.
export function examplesHtml(check) {
  const rows = (check.contoh || [])
    .map(
      (c, i) =>
        `<tr><td class="text-muted">${i + 1}</td><td>${escapeHtml(c.nama)}</td><td>${escapeHtml(c.kelas)}</td><td class="small">${escapeHtml(c.rincian)}</td></tr>`,
    )
    .join('');
  const more = Number(check.jumlah) > (check.contoh || []).length
    ? `<p class="small text-muted mb-0 mt-2">Menampilkan ${(check.contoh || []).length} dari ${escapeHtml(String(check.jumlah))}.</p>`
    : '';
  return (
    '<div class="text-start"><div class="table-responsive sv-kesiapan-contoh">' +
    '<table class="table table-sm table-striped align-middle mb-0 small"><thead><tr><th>No</th><th>Nama</th><th>Kelas</th><th>Rincian</th></tr></thead>' +
    `<tbody>${rows}</tbody></table></div>${more}</div>`
  );
}
