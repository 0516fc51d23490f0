// The import preview's markup: per student the fields that would change
// (old → new) with a box to apply them, a choice where the database changed
// since the export, the warnings, and the refused rows with their reason.
// Nothing here touches the DOM; murid.js puts it in the dialog.
import { escapeHtml } from '../ui/escape.js';
import { badge } from '../ui/table.js';
import { kolomMurid } from '../records/kolom-murid.js';

const label = (kunci) => kolomMurid(kunci)?.label || kunci;
const shown = (text) => (text === '' ? '<span class="text-muted">(kosong)</span>' : escapeHtml(text));

export function summaryText({ baris = [], jumlah_ubah: ubah = 0, jumlah_tolak: tolak = 0, jumlah_konflik: konflik = 0, jumlah_peringatan: peringatan = 0 }) {
  const tetap = baris.filter((b) => b.status === 'tetap').length;
  return `${ubah} murid berubah · ${tetap} tanpa perubahan · ${tolak} ditolak · ${konflik} konflik · ${peringatan} dengan peringatan`;
}

function changeHtml(p, id) {
  const line = `<div><span class="text-muted">${escapeHtml(label(p.kolom))}:</span> ${shown(p.lama)} → <b>${shown(p.baru)}</b></div>`;
  if (!p.konflik) return line;
  return (
    line +
    `<div class="small text-warning">Berubah di basis data sejak ekspor (saat ekspor: ${shown(p.ekspor)}).</div>` +
    `<select class="form-select form-select-sm w-auto sv-isian-pilih" data-id="${escapeHtml(id)}" data-kolom="${escapeHtml(p.kolom)}" aria-label="Pilihan konflik ${escapeHtml(label(p.kolom))}">` +
    '<option value="basis" selected>Pakai nilai basis data</option>' +
    '<option value="lembar">Pakai nilai lembar isian</option>' +
    '</select>'
  );
}

export function rowHtml(b) {
  // Where the row stands; the sheet is named only when it is not the class's.
  const place = [b.nm_kelas, b.lembar !== b.nm_kelas ? `lembar ${b.lembar}` : '', `baris ${b.baris}`].filter(Boolean).join(' · ');
  const who = `<div class="fw-semibold">${escapeHtml(b.nm_siswa || b.peserta_didik_id || '-')}</div><div class="small text-muted">${escapeHtml(place)}</div>`;
  if (b.status === 'tolak') {
    return (
      '<tr class="sv-isian-tolak">' +
      '<td class="text-center">' + badge('danger', 'Ditolak') + '</td>' +
      `<td>${who}</td>` +
      `<td class="small text-danger">${escapeHtml(b.alasan)}</td>` +
      '</tr>'
    );
  }
  const id = b.peserta_didik_id;
  const warnings = (b.peringatan || []).map((w) => `<div class="small text-warning"><i class="bx bx-error"></i>${escapeHtml(w)}</div>`).join('');
  return (
    '<tr class="sv-isian-ubah">' +
    `<td class="text-center"><input type="checkbox" class="form-check-input sv-isian-terapkan" data-id="${escapeHtml(id)}" checked aria-label="Terapkan"></td>` +
    `<td>${who}</td>` +
    `<td>${(b.perubahan || []).map((p) => changeHtml(p, id)).join('')}${warnings}</td>` +
    '</tr>'
  );
}

// Rows with changes first, then the refused ones; unchanged rows are only counted.
export function previewHtml({ baris = [] }) {
  const changed = baris.filter((b) => b.status === 'ubah');
  const refused = baris.filter((b) => b.status === 'tolak');
  if (!changed.length && !refused.length) {
    return '<tr><td colspan="3" class="text-center py-4 text-muted">Tidak ada perubahan di lembar isian ini.</td></tr>';
  }
  return [...changed, ...refused].map(rowHtml).join('');
}

// What "Terapkan" sends: every field the preview shows for each student
// ticked, with the database's value it showed, and for a conflict whether
// the sheet's value was chosen (`sheetChosen(id, kolom)`), so the backend
// keeps a field that changed since the preview.
export function applyChoices({ baris = [] }, ticked, sheetChosen) {
  const wanted = new Set(ticked);
  return baris
    .filter((b) => b.status === 'ubah' && wanted.has(b.peserta_didik_id))
    .flatMap((b) =>
      (b.perubahan || []).map((p) => ({
        peserta_didik_id: b.peserta_didik_id,
        kolom: p.kolom,
        lama: p.lama,
        pakai_lembar: Boolean(p.konflik && sheetChosen(b.peserta_didik_id, p.kolom)),
      })),
    );
}
