// "Lembar Isian" in the real program: the fill-in sheets of the chosen
// classes, as openpyxl reads them and after LibreOffice has re-saved them
// (as a school's spreadsheet program would).
import { after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { tempDir } from './harness.mjs';
import { convertWithLibreOffice, editWorkbook, readWorkbook } from './sheets.mjs';
import { fixtureSuite } from './suite.mjs';

const BAGAS = 'a1000000-0000-4000-8000-000000000003';

const folder = tempDir('sorvanta-isian-');
let app;
let murid;
let state;
const { test, sql } = fixtureSuite('lembarisian', {
  extraEnv: { SORVANTA_TEST_DOWNLOAD_DIR: folder },
  async ready(started) {
    app = started;
    murid = app.murid;
    state = await app.pageState();
    await murid.open();
  },
});

after(() => fs.rmSync(folder, { recursive: true, force: true }));

const HEADER = [
  'No', 'Nama Murid', 'NISN', 'Kelas', 'Alamat Siswa', 'Status dalam Keluarga', 'Anak Ke', 'Sekolah Asal',
  'Diterima di Kelas', 'Alamat Orang Tua', 'Telepon Orang Tua', 'Alamat Wali', 'Telepon Wali', 'ID Murid',
];

function checkSheets(sheets, label) {
  assert.deepEqual(sheets.map((s) => [s.title, s.state]), [['7A', 'visible'], ['8B', 'visible'], ['Data Ekspor', 'hidden']], label);
  const [kelas, , data] = sheets;
  assert.deepEqual(kelas.rows[1], HEADER, label);
  assert.equal(kelas.protected, true, label);
  assert.equal(kelas.password, null, `${label}: no password`);
  // LibreOffice headless keeps no view, so no frozen panes after its save.
  if (label === 'as made') assert.equal(kelas.freeze, 'C3', label);
  assert.equal(kelas.rows.slice(2).filter((r) => r[13]).length, 6, `${label}: the six students of 7A`);
  assert.ok(kelas.rows.slice(8).some((r) => r.includes('Wali Kelas')), `${label}: the signature place below them`);
  // Bagas Prasetyo: identity locked, fields open, ids in the hidden column.
  const bagas = kelas.rows[2];
  assert.deepEqual(bagas.slice(0, 4), [1, 'Bagas Prasetyo', '0128450103', '7A'], label);
  assert.equal(bagas[13], BAGAS, label);
  assert.equal(kelas.locked.B3, true, label);
  assert.equal(kelas.locked.F3, false, label);
  assert.equal(kelas.locked.M3, false, label);
  const rules = Object.fromEntries(kelas.validations.map((v) => [v.ranges.split(' ')[0].replace(/\d+.*/, ''), v]));
  assert.equal(rules.F.type, 'list', label);
  assert.equal(rules.F.formula1, '"Anak Kandung,Anak Angkat,Anak Tiri"', label);
  assert.equal(rules.I.formula1, '"VII,VIII,IX"', label);
  assert.equal(rules.G.type, 'whole', label);
  assert.deepEqual([rules.G.formula1, rules.G.formula2], ['0', '999'], label);
  assert.match(rules.G.error, /bilangan bulat dari 0 sampai 999/, label);
  // Bagas has no status (only blanks) and no admitted grade: highlighted.
  assert.ok(kelas.fills.F3 && kelas.fills.I3, `${label}: ${JSON.stringify(kelas.fills)}`);

  assert.equal(data.protected, true, label);
  assert.deepEqual(data.rows[0].slice(0, 3), ['Format', 'lembar-isian-murid', 1], label);
  assert.equal(data.rows[3][1], state.semesterId, label);
  assert.equal(data.rows[4][1], state.semesterName, label);
  assert.ok(data.rows[5][1] && data.rows[5][1].date, `${label}: the moment as a date`);
  const ids = data.rows.slice(8).map((r) => r[0]);
  assert.equal(ids.length, 11, `${label}: 6 students of 7A and 5 of 8B`);
  assert.ok(ids.includes(BAGAS), label);
}

test('fill-in sheets of two classes, read by openpyxl before and after LibreOffice re-saves them', async () => {
  const name = await murid.buatLembarIsian(['7A', '8B']);
  assert.equal(name, `Lembar Isian Data Murid - ${state.schoolName} - ${state.semesterName.replace(/\//g, '-')}.xlsx`);
  const file = path.join(folder, name);
  checkSheets(readWorkbook(file), 'as made');
  checkSheets(readWorkbook(convertWithLibreOffice(file, 'xlsx')), 'as LibreOffice saves it');
});

test('one class puts its name in the file name', async () => {
  const name = await murid.buatLembarIsian(['9A']);
  assert.match(name, /^Lembar Isian Data Murid 9A - /);
  assert.deepEqual(readWorkbook(path.join(folder, name)).map((s) => s.title), ['9A', 'Data Ekspor']);
});

// ---- Import: a round trip through openpyxl and LibreOffice ------------------

const ZAHRA = 'a1000000-0000-4000-8000-000000000001';
const AHMAD = 'a1000000-0000-4000-8000-000000000002';
const RAFI = 'a1000000-0000-4000-8000-000000000028';
const DIMAS = 'a1000000-0000-4000-8000-000000000005';

const fingerprint = () =>
  sql("SELECT md5(string_agg(t, ',' ORDER BY t)) FROM (SELECT p::text AS t FROM tabel_siswa_pelengkap p UNION ALL SELECT s::text FROM tabel_siswa s) x");
const pelengkap = (id, column) =>
  sql(`SELECT COALESCE(string_agg(COALESCE(${column}::text, '<null>'), '|'), '<tidak ada>') FROM tabel_siswa_pelengkap WHERE peserta_didik_id = '${id}'`);

// Edits the class sheet 7A the way a teacher would: cells found by the
// student id of the hidden last column, columns by letter.
function teacherEdits(file, edits) {
  editWorkbook(
    file,
    `edits = ${JSON.stringify(edits)}
wb = openpyxl.load_workbook(path)
ws = wb['7A']
for row in ws.iter_rows(min_row=3):
    sid = row[13].value
    for e in edits:
        if e['id'] == sid:
            ws[e['cell'] + str(row[0].row)] = e['value']
wb.save(path)`,
  );
}

test('import: preview, apply as one entry, the table shows it, undo from the history', async () => {
  const made = path.join(folder, await murid.buatLembarIsian(['7A']));
  const edited = path.join(folder, 'isian-guru.xlsx');
  fs.copyFileSync(made, edited);
  teacherEdits(edited, [
    { id: BAGAS, cell: 'F', value: 'Anak Kandung' },
    { id: BAGAS, cell: 'I', value: 'VII' },
    { id: RAFI, cell: 'G', value: '2.0' },
    { id: AHMAD, cell: 'K', value: 81234500099 },
    { id: ZAHRA, cell: 'J', value: 'Jl. Guru No. 7' },
    { id: DIMAS, cell: 'H', value: 'S'.repeat(150) },
  ]);
  const resaved = convertWithLibreOffice(edited, 'xlsx');
  // Meanwhile someone changes Zahra's parents' address in the program.
  sql(`UPDATE tabel_siswa_pelengkap SET alamat_ortu = 'Jl. Admin No. 1' WHERE peserta_didik_id = '${ZAHRA}'`);
  const before = fingerprint();

  const preview = await murid.imporLembarIsian(resaved);
  assert.ok(!preview.refused, preview.refused);
  assert.equal(preview.summary, '4 murid berubah · 1 tanpa perubahan · 1 ditolak · 1 konflik · 2 dengan peringatan');
  const byId = Object.fromEntries(preview.rows.map((r) => [r.id, r.cells]));
  assert.match(byId[BAGAS][2], /Status dalam Keluarga: \(kosong\) → Anak Kandung/);
  assert.match(byId[BAGAS][2], /Diterima di Kelas: \(kosong\) → VII/);
  assert.match(byId[RAFI][2], /Anak Ke: \(kosong\) → 2/);
  assert.match(byId[RAFI][2], /tertulis "2.0"; dibaca 2/);
  assert.match(byId[AHMAD][2], /Telepon Orang Tua: 081234500002 → 81234500099/);
  assert.match(byId[AHMAD][2], /tersimpan sebagai angka/);
  assert.match(byId[ZAHRA][2], /Alamat Orang Tua: Jl. Admin No. 1 → Jl. Guru No. 7/);
  assert.match(byId[ZAHRA][2], /saat ekspor: Jl. Melati No. 4, Karangsari/);
  const refused = preview.rows.find((r) => r.cells[0] === 'Ditolak');
  assert.match(refused.cells[1], /Dimas Saputra/);
  assert.match(refused.cells[2], /Sekolah Asal' terlalu panjang \(150 karakter, paling banyak 100\)/);
  assert.equal(fingerprint(), before, 'the preview writes nothing');

  await murid.useSheetValue(ZAHRA, 'alamat_ortu');
  await murid.leaveOut(AHMAD);
  assert.match(await murid.applyImport(), /Lembar isian diterapkan: 3 murid diperbarui\./);
  assert.equal(pelengkap(BAGAS, 'status_dalam_kel'), 'Anak Kandung');
  assert.equal(pelengkap(BAGAS, 'diterima_kelas'), 'VII');
  assert.equal(pelengkap(RAFI, 'anak_ke'), '2');
  assert.equal(pelengkap(ZAHRA, 'alamat_ortu'), 'Jl. Guru No. 7');
  assert.equal(pelengkap(AHMAD, 'telepon_ortu'), '081234500002');
  const rows = await murid.rows();
  assert.deepEqual(rows.find((r) => r[1] === 'Bagas Prasetyo').slice(5, 7), ['Anak Kandung', 'VII']);

  // The history names the import and undoes it as one entry.
  await app.riwayat.open();
  assert.match((await app.riwayat.rows())[0][2], /^Impor lembar isian \(3 murid\)/);
  await app.riwayat.openDetail();
  await app.riwayat.pressUndo();
  await app.confirm();
  assert.match(await app.toast(), /Berhasil/);
  await app.riwayat.closeDetail();
  assert.equal(fingerprint(), before, 'the undo restores the snapshot');
  await murid.open();
});

test('import: a conflict decided per field, the other field keeps the database value', async () => {
  const CITRA = 'a1000000-0000-4000-8000-000000000004';
  const made = path.join(folder, await murid.buatLembarIsian(['7A']));
  const edited = path.join(folder, 'isian-konflik.xlsx');
  fs.copyFileSync(made, edited);
  teacherEdits(edited, [
    { id: CITRA, cell: 'H', value: 'SD Lembar' },
    { id: CITRA, cell: 'J', value: 'Jl. Lembar No. 2' },
  ]);
  // Both fields change in the program after the export.
  sql(`UPDATE tabel_siswa_pelengkap SET sekolah_asal = 'SD Admin', alamat_ortu = 'Jl. Admin No. 2' WHERE peserta_didik_id = '${CITRA}'`);

  const preview = await murid.imporLembarIsian(edited);
  assert.ok(!preview.refused, preview.refused);
  assert.match(preview.summary, /1 murid berubah .* 1 konflik/);
  const cells = preview.rows.find((r) => r.id === CITRA).cells[2];
  assert.match(cells, /Sekolah Asal: SD Admin → SD Lembar/);
  assert.match(cells, /Alamat Orang Tua: Jl. Admin No. 2 → Jl. Lembar No. 2/);

  await murid.useSheetValue(CITRA, 'sekolah_asal');
  assert.match(await murid.applyImport(), /Lembar isian diterapkan: 1 murid diperbarui\./);
  assert.equal(pelengkap(CITRA, 'sekolah_asal'), 'SD Lembar');
  assert.equal(pelengkap(CITRA, 'alamat_ortu'), 'Jl. Admin No. 2', 'the database value chosen stays');
});

test('import refuses what is no fill-in sheet of this school and semester, writing nothing', async (t) => {
  const before = fingerprint();
  const made = path.join(folder, await murid.buatLembarIsian(['7A']));
  const write = (name, bytes) => {
    const file = path.join(folder, name);
    fs.writeFileSync(file, bytes);
    return file;
  };
  const otherSemester = path.join(folder, 'semester-lain.xlsx');
  fs.copyFileSync(made, otherSemester);
  editWorkbook(otherSemester, "wb = openpyxl.load_workbook(path)\nwb['Data Ekspor']['B4'] = '20242'\nwb.save(path)");
  const list = path.join(folder, await murid.exportList());
  const bomb = path.join(folder, 'bom.xlsx');
  execFileSync('/usr/bin/python3', ['-c', `import zipfile
with zipfile.ZipFile(${JSON.stringify(bomb)}, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('xl/workbook.xml', '<workbook/>')
    z.writestr('xl/worksheets/sheet1.xml', '0' * (200 * 1024 * 1024))`]);
  assert.ok(fs.statSync(bomb).size < 1024 * 1024);
  const whole = fs.readFileSync(made);
  const cases = [
    ['not a workbook', write('catatan.xlsx', 'ini hanya catatan'), /bukan buku kerja Excel/],
    ['a list, no fill-in sheet', list, /bukan Lembar Isian Data Murid/],
    ['a truncated file', write('terpotong.xlsx', whole.subarray(0, whole.length / 2)), /bukan buku kerja Excel/],
    ['a 50 MB file', write('besar.xlsx', Buffer.alloc(50 * 1024 * 1024, 1)), /terlalu besar/],
    ['a file that unpacks far beyond its size', bomb, /mengembang terlalu besar/],
    ['another semester', otherSemester, /semester lain \(20242\)/],
  ];
  for (const [name, file, message] of cases) {
    await t.test(name, async () => {
      const answer = await murid.imporLembarIsian(file);
      assert.match(answer.refused || '', message);
    });
  }
  assert.equal(fingerprint(), before);
});
