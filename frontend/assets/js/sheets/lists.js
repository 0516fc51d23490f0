// What each list's workbook holds: its title and, per column, the header,
// the cell type and where the value comes from. Nothing here touches the DOM;
// the tabs hand their lists to exportList() in export.js.
import { KOLOM_MURID } from '../records/kolom-murid.js';
import { displayName } from '../records/guru.js';
import { kindLabel } from '../records/kelas.js';
import { namaTabel, valueText } from '../records/riwayat.js';

const number = (_, index) => index + 1;
const text = (header, key) => ({ header, type: 'text', value: (row) => row[key] });
const numbered = { header: 'No', type: 'number', value: number };

// The student list: who the student is, then every editable field in the
// backend's order (the child order as a number).
export function muridColumns() {
  return [
    numbered,
    text('Nama', 'nm_siswa'),
    text('NIS', 'nis'),
    text('NISN', 'nisn'),
    text('JK', 'jenis_kelamin'),
    text('Kelas', 'nm_kelas'),
    { header: 'Tingkat', type: 'number', value: (m) => m.tingkat || null },
    ...KOLOM_MURID.map((k) =>
      k.jenis === 'anak_ke'
        ? { header: k.label, type: 'number', value: (m) => m[k.kunci] }
        : text(k.label, k.kunci),
    ),
  ];
}

export function guruStatus(guru) {
  if (!guru.is_lokal) return 'Dapodik';
  return Number(guru.soft_delete) ? 'Pending (Lokal)' : 'Aktif (Lokal)';
}

export const GURU_COLUMNS = [
  numbered,
  { header: 'Nama Lengkap', type: 'text', value: displayName },
  text('NIP', 'nip'),
  text('NUPTK', 'nuptk'),
  text('JK', 'jenis_kelamin'),
  { header: 'Status', type: 'text', value: guruStatus },
];

export const KELAS_COLUMNS = [
  numbered,
  text('Kelas', 'nama_rombel'),
  { header: 'Jenis', type: 'text', value: (k) => kindLabel(k.jenis_rombel) },
  { header: 'Tingkat', type: 'number', value: (k) => k.tingkat },
  text('Kurikulum', 'nama_kurikulum'),
  text('Wali Kelas / Pembina', 'nama_walas_lengkap'),
  { header: 'Jumlah Murid', type: 'number', value: (k) => k.jml_siswa ?? 0 },
];

export const PEMBELAJARAN_COLUMNS = [
  numbered,
  text('Mata Pelajaran', 'nama_mata_pelajaran'),
  text('Kelas', 'nm_kelas'),
  { header: 'Tingkat', type: 'number', value: (p) => p.tingkat },
  text('Guru Pengampu', 'nama_guru_lengkap'),
];

export const ANGGOTA_COLUMNS = [
  numbered,
  text('NIS', 'nis'),
  text('NISN', 'nisn'),
  text('Nama', 'nm_siswa'),
  text('JK', 'jenis_kelamin'),
  text('Kelas', 'nm_kelas'),
  { header: 'Tingkat', type: 'number', value: (a) => a.tingkat },
];

// The readiness findings: one row per example, the check's own columns
// repeated, and one row for a check with findings but no example (or whose
// statement failed).
export function barisKesiapan(checks) {
  const rows = [];
  for (const check of checks || []) {
    const examples = Array.isArray(check.contoh) ? check.contoh : [];
    if (!examples.length) rows.push({ check, contoh: null });
    for (const contoh of examples) rows.push({ check, contoh });
  }
  return rows;
}

export const KESIAPAN_COLUMNS = [
  numbered,
  { header: 'Pemeriksaan', type: 'text', value: (r) => r.check.judul },
  { header: 'Tingkat', type: 'text', value: (r) => (r.check.tingkat === 'error' ? 'Harus diperbaiki' : 'Peringatan') },
  { header: 'Jumlah Temuan', type: 'number', value: (r) => r.check.jumlah },
  { header: 'Keterangan', type: 'text', value: (r) => r.check.error || r.check.keterangan },
  { header: 'Contoh', type: 'text', value: (r) => r.contoh?.nama },
  { header: 'Kelas', type: 'text', value: (r) => r.contoh?.kelas },
  { header: 'Rincian', type: 'text', value: (r) => r.contoh?.rincian },
];

const STATUS = { menunggu: 'Menunggu', berhasil: 'Berhasil', gagal: 'Gagal', tidak_lengkap: 'Tidak lengkap' };

export const RIWAYAT_COLUMNS = [
  { header: 'No. Entri', type: 'number', value: (e) => e.id },
  { header: 'Waktu', type: 'datetime', value: (e) => e.waktu },
  text('Perubahan', 'judul'),
  text('Operasi', 'operasi'),
  text('Pengguna', 'pengguna'),
  { header: 'Jumlah Baris', type: 'number', value: (e) => e.jumlah_baris },
  { header: 'Status', type: 'text', value: (e) => STATUS[e.status] || e.status },
  { header: 'Dibatalkan oleh', type: 'number', value: (e) => e.dibatalkan_oleh || null },
  { header: 'Membatalkan', type: 'number', value: (e) => e.membatalkan || null },
  text('Pesan', 'pesan'),
  text('Basis Data', 'basis'),
];

const JENIS = { insert: 'Ditambah', update: 'Diubah', delete: 'Dihapus' };

// "column: value" lines of one side of a row, ids by name.
function sideText(values, names) {
  if (!values || typeof values !== 'object') return null;
  return Object.entries(values)
    .map(([column, value]) => `${column}: ${valueText(value, names)}`)
    .join('\n');
}

// The rows of one entry; `names` maps ids to readable names, `labels` table
// names to the catalogue's labels.
export function riwayatDetailColumns(names = {}, labels = {}) {
  return [
    numbered,
    { header: 'Tabel', type: 'text', value: (b) => namaTabel(b.tabel, labels) },
    text('Nama Tabel', 'tabel'),
    text('Nama', 'nama'),
    text('Kunci', 'kunci'),
    { header: 'Jenis', type: 'text', value: (b) => JENIS[b.jenis] || b.jenis },
    { header: 'Sebelum', type: 'text', value: (b) => sideText(b.sebelum, names), width: 50 },
    { header: 'Sesudah', type: 'text', value: (b) => sideText(b.sesudah, names), width: 50 },
  ];
}
