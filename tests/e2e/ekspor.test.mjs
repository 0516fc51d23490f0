// "Ekspor Excel" on every list in the real program: the file goes through
// the web engine's download flow into the test's folder, opens in openpyxl
// with its title row, bold frozen header, autofilter and typed cells, and
// LibreOffice converts it without complaint.
import { after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { tempDir } from './harness.mjs';
import { convertWithLibreOffice, readWorkbook } from './sheets.mjs';
import { fixtureSuite } from './suite.mjs';

const ZAHRA = 'a1000000-0000-4000-8000-000000000001';

const folder = tempDir('sorvanta-ekspor-');
let app;
let state;
const { test } = fixtureSuite('ekspor', {
  extraEnv: { SORVANTA_TEST_DOWNLOAD_DIR: folder },
  async ready(started) {
    app = started;
    state = await app.pageState();
  },
});

after(() => fs.rmSync(folder, { recursive: true, force: true }));

const suffix = () => `${state.schoolName} - ${state.semesterName.replace(/\//g, '-')}.xlsx`;

// Presses the tab's (or its dialog's) "Ekspor Excel" and reads the file saved.
async function exported(tab, button = 'ekspor') {
  const name = await tab.exportList(button);
  const file = path.join(folder, name);
  assert.ok(fs.existsSync(file), `${file} saved`);
  return { name, file, sheet: readWorkbook(file)[0] };
}

test('the student list, filters applied: title, header, typed cells, and LibreOffice reads it', async () => {
  await app.murid.open();
  await app.murid.choose('kelas', '7A');
  const { name, file, sheet } = await exported(app.murid);
  assert.equal(name, `Data Murid - ${suffix()}`);

  assert.match(sheet.rows[0][0], new RegExp(`^Data Murid — ${state.schoolName} — Semester ${state.semesterName} — Diekspor \\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d$`));
  assert.deepEqual(sheet.rows[1].slice(0, 7), ['No', 'Nama', 'NIS', 'NISN', 'JK', 'Kelas', 'Tingkat']);
  assert.ok(sheet.headerBold.every(Boolean));
  assert.equal(sheet.freeze, 'A3');
  assert.equal(sheet.autofilter, 'A2:P2');
  const students = sheet.rows.slice(2);
  assert.equal(students.length, 6, 'the six students of 7A');
  // Bagas Prasetyo: NISN with its leading zero, as text; counts as numbers.
  assert.deepEqual(students[0].slice(0, 7), [1, 'Bagas Prasetyo', '25003', '0128450103', 'L', '7A', 7]);
  // Rafi Ardiansyah has no sex and no complement row: empty cells (his NIS
  // and NISN are "-" in the list as the backend answers it).
  assert.deepEqual(students[3].slice(1, 5), ['Rafi Ardiansyah', '-', '-', null]);
  assert.deepEqual(students[3].slice(7), Array(9).fill(null));
  for (const row of students) assert.ok(row[9] === null || Number.isInteger(row[9]), `Anak Ke ${row[9]}`);
  assert.ok(Object.values(sheet.widths).every((w) => w >= 6 && w <= 60));

  const csv = fs.readFileSync(convertWithLibreOffice(file, 'csv'), 'utf8');
  assert.match(csv, /Bagas Prasetyo,25003,0128450103,L,7A,7/);
});

test('every other list has its workbook', async (t) => {
  // A save first, so the history has an entry with rows.
  const [zahra] = await app.backend('GetMurid', state.semesterId, ZAHRA);
  const fields = ['peserta_didik_id', 'alamat_siswa', 'status_dalam_kel', 'anak_ke', 'sekolah_asal', 'diterima_kelas', 'alamat_ortu', 'alamat_wali', 'telepon_wali'];
  await app.backend('UpdateDataMurid', { ...Object.fromEntries(fields.map((f) => [f, zahra[f]])), telepon_ortu: '089900000001' });
  const cases = [
    ['guru', 'Data Guru', ['No', 'Nama Lengkap', 'NIP', 'NUPTK', 'JK', 'Status']],
    ['kelas', 'Data Wali Kelas', ['No', 'Kelas', 'Jenis', 'Tingkat', 'Kurikulum', 'Wali Kelas / Pembina', 'Jumlah Murid']],
    ['anggotakelas', 'Anggota Kelas', ['No', 'NIS', 'NISN', 'Nama', 'JK', 'Kelas', 'Tingkat']],
    ['pembelajaran', 'Data Pembelajaran', ['No', 'Mata Pelajaran', 'Kelas', 'Tingkat', 'Guru Pengampu']],
    ['dashboard', 'Kesiapan Rapor', ['No', 'Pemeriksaan', 'Tingkat', 'Jumlah Temuan', 'Keterangan', 'Contoh', 'Kelas', 'Rincian']],
    ['riwayat', 'Riwayat Perubahan', ['No. Entri', 'Waktu', 'Perubahan', 'Operasi', 'Pengguna', 'Jumlah Baris', 'Status']],
  ];
  for (const [key, judul, header] of cases) {
    await t.test(key, async () => {
      await app[key].open();
      const { name, sheet } = await exported(app[key]);
      assert.ok(name.startsWith(judul) && name.endsWith(suffix()), name);
      assert.deepEqual(sheet.rows[1].slice(0, header.length), header);
      assert.equal(sheet.freeze, 'A3');
      assert.ok(sheet.rows.length > 2, 'rows below the header');
      if (key === 'guru') assert.ok(sheet.rows.slice(2).every((r) => r[2] === null || typeof r[2] === 'string'), 'NIP as text');
      if (key === 'kelas') assert.ok(sheet.rows.slice(2).every((r) => Number.isInteger(r[6])), 'member counts as numbers');
      if (key === 'riwayat') {
        const [entry] = sheet.rows.slice(2);
        assert.equal(entry[2], 'Simpan data murid');
        assert.ok(entry[1] && entry[1].date, 'the time as a date');
        assert.equal(typeof entry[5], 'number');
      }
    });
  }
  await t.test('one history entry', async () => {
    await app.riwayat.open();
    await app.riwayat.openDetail();
    const { name, sheet } = await exported(app.riwayat, 'eksporDetail');
    assert.match(name, /^Detail Riwayat #\d+ - /);
    const rows = sheet.rows.slice(2);
    assert.ok(rows.length >= 1);
    assert.ok(rows.some((r) => String(r[7]).includes('telepon_ortu: 089900000001')), JSON.stringify(rows));
  });
});
