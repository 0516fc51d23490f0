// "Lembar Isian" in the real program: the fill-in sheets of the chosen
// classes, as openpyxl reads them and after LibreOffice has re-saved them
// (as a school's spreadsheet program would).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { tempDir, testDbEnv } from './harness.mjs';
import { AppPage } from './page.mjs';
import { convertWithLibreOffice, readWorkbook } from './sheets.mjs';

const DB = `lembarisian_e2e_${process.pid}`;
const BAGAS = 'a1000000-0000-4000-8000-000000000003';

let env;
let app;
let folder;
let state;

before(async () => {
  env = testDbEnv();
  if (!env) return;
  folder = tempDir('sorvanta-isian-');
  app = await AppPage.onFixtureCopy(env, DB, { extraEnv: { SORVANTA_TEST_DOWNLOAD_DIR: folder } });
  state = await app.pageState();
  await app.openTab('murid');
});

after(async () => {
  await app?.stop();
  if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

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
  assert.equal(kelas.rows.length, 2 + 6, `${label}: the six students of 7A`);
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

test('fill-in sheets of two classes, read by openpyxl before and after LibreOffice re-saves them', async (t) => {
  if (!env) return t.skip('no test database');
  const name = await app.makeLembarIsian(['7A', '8B']);
  assert.equal(name, `Lembar Isian Data Murid - ${state.schoolName} - ${state.semesterName.replace(/\//g, '-')}.xlsx`);
  const file = path.join(folder, name);
  checkSheets(readWorkbook(file), 'as made');
  checkSheets(readWorkbook(convertWithLibreOffice(file, 'xlsx')), 'as LibreOffice saves it');
});

test('one class puts its name in the file name', async (t) => {
  if (!env) return t.skip('no test database');
  const name = await app.makeLembarIsian(['9A']);
  assert.match(name, /^Lembar Isian Data Murid 9A - /);
  assert.deepEqual(readWorkbook(path.join(folder, name)).map((s) => s.title), ['9A', 'Data Ekspor']);
});
