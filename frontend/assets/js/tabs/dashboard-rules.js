// What the dashboard shows for one answer of GetDashboardStats, kept free of
// the DOM so the rules can be checked on their own.
import { formatNumber } from '../ui/numbers.js';

// Head counts in the Indonesian format: thousands grouped with a full stop.
// A missing or unreadable count shows as 0.
export function formatFigure(value) {
  const number = Number(value);
  return formatNumber(Number.isFinite(number) ? number : 0);
}

const orDash = (text) => (text ? String(text) : '-');

// Element id and text for every field of the profile card and the tiles.
export function dashboardTexts(stats) {
  const s = stats || {};
  return [
    ['stat-nama-sekolah', orDash(s.nama_sekolah)],
    ['stat-npsn', orDash(s.npsn)],
    ['stat-nama-ks', s.nama_ks ? String(s.nama_ks) : 'Belum Diatur'],
    ['stat-nip-ks', orDash(s.nip_ks)],
    ['stat-alamat', orDash(s.alamat)],
    ['stat-siswa', formatFigure(s.total_siswa)],
    ['stat-guru', formatFigure(s.total_guru)],
    ['stat-rombel', formatFigure(s.total_rombel)],
    ['stat-pem', formatFigure(s.total_pem)],
  ];
}
