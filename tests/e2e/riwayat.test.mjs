// The history tab in the real program against a copy of the fixture: a bulk
// completion run through its dialog becomes the newest entry, its detail
// names the students, "Batalkan" says how many rows go back and the student
// table shows the old values again; a refused undo names the changed row;
// an entry the program could not finish reads as incomplete after a
// restart. The suite writes, so it owns its database and drops it afterwards.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { dropFixtureCopy, makeFixtureCopy, psql, startProgram, tempDir, testDbEnv } from './harness.mjs';
import { AppPage } from './page.mjs';

const DB = `riwayat_e2e_${process.pid}`;
const BAGAS = 'a1000000-0000-4000-8000-000000000003';

let env;
let app;
let page;

const sql = (statement) => psql(env, DB, statement);
const journal = (statement) => execFileSync('sqlite3', [path.join(app.dataDir, 'riwayat.sqlite'), statement], { encoding: 'utf8' }).trim();

// ---- The tab's own reads and actions -------------------------------------------

const historyRows = () => app.tableRows('#tbodyRiwayat');
const studentRows = () => app.tableRows('#tbodyMurid');
// The detail's cells hold lines (one column a line): read as shown.
async function detailRows() {
  await app.frame();
  return page.$$eval('#tbodyDetailRiwayat tr', (rows) => rows.map((tr) => [...tr.cells].map((td) => td.innerText.trim())));
}
const text = (selector) => page.$eval(selector, (el) => el.innerText.trim());

async function openHistory() {
  await app.openTab('riwayat');
  await page.waitForFunction(() => !document.querySelector('#tbodyRiwayat .spinner-border'));
}

async function openDetail(id) {
  await app.openModal('modalDetailRiwayat', () => page.click(`#tbodyRiwayat .btn-detail-riwayat[data-id="${id}"]`));
}

async function closeDetail() {
  await app.closeModal('modalDetailRiwayat');
  await app.backdropGone();
}

async function start(dataDir) {
  app = await AppPage.start({ env: { ...env, SORVANTA_RAPOR_DBNAME: DB }, dataDir });
  page = app.page;
  await app.login();
}

// ---- Suite ------------------------------------------------------------------

before(async () => {
  env = testDbEnv();
  if (!env) return;
  makeFixtureCopy(env, DB);
  await start();
});

after(async () => {
  await app?.stop();
  if (env) dropFixtureCopy(env, DB);
});

test('a bulk completion, then Batalkan in the history tab: the students are as before', async (t) => {
  if (!env) return t.skip('no test database');
  await openHistory();
  assert.deepEqual(await historyRows(), [['Belum ada perubahan yang tercatat.']]);
  assert.equal(await text('#badgeTotalRiwayat'), '0 Entri');

  await app.openTab('murid');
  const before = await studentRows();
  assert.deepEqual(before.find((cells) => cells[1] === 'Bagas Prasetyo').slice(5, 7), ['Belum Diatur', 'Kosong']);
  await page.click('#btnPerbaikiPelengkap');
  await app.dialog();
  await app.confirm();
  assert.match(await app.toast(), /Berhasil[\s\S]*Pelengkap diperbarui/);
  await app.until(studentRows, (rows) => rows.find((cells) => cells[1] === 'Bagas Prasetyo')[5] === 'Anak Kandung');

  await openHistory();
  const [row] = await historyRows();
  assert.equal(row[0], '#1');
  assert.match(row[1], /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
  assert.deepEqual(row.slice(2), ['Perbaiki pelengkap murid PerbaikiPelengkap', 'Administrator Sekolah', '10', 'Berhasil', 'Detail']);
  assert.equal(await text('#badgeTotalRiwayat'), '1 Entri');
  assert.match(await text('#infoBerkasRiwayat'), /^Berkas riwayat [\d,]+ KB · entri disimpan 180 hari$/);
  assert.equal(await page.$eval('#alertRiwayat', (el) => el.style.display), 'none');

  // The detail: each complement row by its student, what it was and became.
  await openDetail(1);
  assert.equal(await text('#modalDetailRiwayatTitle'), 'Detail Riwayat #1');
  const summary = await text('#ringkasanDetailRiwayat');
  assert.match(summary, /Pelengkap diperbarui: Status Anak \(8 murid\) & Diterima di Kelas \(7 murid\)\./);
  assert.match(summary, /Argumen\s+20251/);
  const rows = await detailRows();
  assert.equal(rows.length, 10);
  const bagas = rows.find((cells) => cells[1].startsWith('Bagas Prasetyo'));
  assert.deepEqual(bagas.slice(0, 3), ['Pelengkap murid\ntabel_siswa_pelengkap', `Bagas Prasetyo\n${BAGAS.replace('a1', 'a3')}`, 'Diubah']);
  assert.equal(bagas[3], 'diterima_kelas: ""\nstatus_dalam_kel: "   "');
  assert.equal(bagas[4], 'diterima_kelas: VII\nstatus_dalam_kel: Anak Kandung');
  const dimas = rows.find((cells) => cells[1].startsWith('Dimas Saputra'));
  assert.equal(dimas[2], 'Ditambah');
  assert.equal(dimas[3], '—');

  // Batalkan: the confirmation says how many rows go back.
  await page.click('#btnBatalkanRiwayat');
  const dialog = await app.dialog();
  assert.match(dialog, /Batalkan Perubahan\?/);
  assert.match(dialog, /10 baris akan dipulihkan ke keadaan sebelum entri #1 \(Perbaiki pelengkap murid\)\./);
  assert.equal(await page.$eval('.swal2-confirm', (b) => b.textContent), 'Ya, Batalkan');
  await app.confirm();
  assert.match(await app.toast(), /Berhasil[\s\S]*Entri #1 dibatalkan: 10 baris dipulihkan\./);
  await page.waitForFunction(() => document.getElementById('btnBatalkanRiwayat').disabled);
  assert.match(await text('#ringkasanDetailRiwayat'), /Berhasil Dibatalkan #2/);
  assert.equal(await text('#alertDetailRiwayat'), 'Entri ini sudah dibatalkan oleh entri #2.');
  await closeDetail();

  const list = await historyRows();
  assert.deepEqual(list.map((cells) => [cells[0], cells[2], cells[4], cells[5]]), [
    ['#2', 'Batalkan entri #1 BatalkanRiwayat', '10', 'Berhasil'],
    ['#1', 'Perbaiki pelengkap murid PerbaikiPelengkap', '10', 'Berhasil Dibatalkan #2'],
  ]);

  // The student table shows the old values again, every one of them.
  await app.openTab('murid');
  assert.deepEqual(await studentRows(), before);
});

test('a refused undo names the row that changed and leaves it as it is', async (t) => {
  if (!env) return t.skip('no test database');
  // Entry #2 (the undo) left Bagas' status as blanks; someone types one.
  sql(`UPDATE tabel_siswa_pelengkap SET status_dalam_kel = 'Anak Tiri' WHERE peserta_didik_id = '${BAGAS}'`);
  await openHistory();
  await openDetail(2);
  await page.click('#btnBatalkanRiwayat');
  await app.dialog();
  await app.confirm();
  assert.match(await app.toast(), /Gagal[\s\S]*Entri #2 tidak dibatalkan dan tidak ada yang dipulihkan: 1 baris sudah berubah sejak entri itu\./);
  await page.waitForFunction(() => document.getElementById('alertDetailRiwayat').style.display !== 'none');
  const refusal = await text('#alertDetailRiwayat');
  assert.match(refusal, /- tabel_siswa_pelengkap Bagas Prasetyo \(a3000000-0000-4000-8000-000000000003\): status_dalam_kel sekarang "Anak Tiri", seharusnya "   "/);
  assert.equal(sql(`SELECT status_dalam_kel FROM tabel_siswa_pelengkap WHERE peserta_didik_id = '${BAGAS}'`), 'Anak Tiri');
  assert.equal(await page.$eval('#btnBatalkanRiwayat', (b) => b.disabled), false, 'still undoable once the row is back');
  await closeDetail();

  // The failed attempt is an entry of its own; the filter finds the undos.
  await page.select('#filterOperasiRiwayat', 'BatalkanRiwayat');
  await app.until(historyRows, (rows) => rows.length === 2 && rows[0][0] === '#3');
  assert.deepEqual((await historyRows()).map((cells) => [cells[0], cells[5]]), [['#3', 'Gagal'], ['#2', 'Berhasil']]);
  await page.select('#filterOperasiRiwayat', '');
  await app.until(historyRows, (rows) => rows.length === 3);
});

test('an entry the program could not finish reads as incomplete after a restart', async (t) => {
  if (!env) return t.skip('no test database');
  const dataDir = app.dataDir;
  await app.stop();
  // As if the program had died between the database's commit and the
  // journal's last word about entry #1.
  journal("UPDATE entri SET status = 'menunggu' WHERE id = 1");
  fs.rmSync(path.join(dataDir, 'app.log')); // the next run's lines only
  await start(dataDir);
  await openHistory();
  assert.equal(await page.$eval('#alertRiwayat', (el) => el.style.display), '');
  assert.match(await text('#alertRiwayat'), /^1 entri tidak lengkap\. Program berhenti sebelum hasilnya tercatat/);
  const rows = await historyRows();
  assert.deepEqual(rows.at(-1).slice(0, 1).concat(rows.at(-1).slice(5, 6)), ['#1', 'Tidak lengkap Dibatalkan #2']);
  assert.equal(journal('PRAGMA integrity_check'), 'ok');
});

test('without a data folder the tab says there is no journal, and writes go on', async (t) => {
  if (!env) return t.skip('no test database');
  const absent = path.join(tempDir(), 'tidak-ada');
  const other = new AppPage(await startProgram({ dataDir: absent, env: { ...env, SORVANTA_RAPOR_DBNAME: DB } }));
  try {
    // No app.log to wait on: the login view is ready once its pick lists are.
    await other.page.waitForFunction(() => document.getElementById('semester').options.length === 3);
    await other.login();
    await other.openTab('riwayat');
    assert.match(
      await other.page.$eval('#alertRiwayat', (el) => el.innerText),
      /^Riwayat perubahan tidak tersedia\. Folder data program tidak ada \(.*tidak-ada\), sehingga perubahan tidak dicatat\./,
    );
    assert.deepEqual(await other.tableRows('#tbodyRiwayat'), [['Belum ada perubahan yang tercatat.']]);
    assert.equal(await other.page.$eval('#infoBerkasRiwayat', (el) => el.textContent), '');
    assert.equal((await other.backend('KelolaSemuaLokal')).status, 'success');
    assert.equal(fs.existsSync(absent), false, 'the program never makes the folder');
  } finally {
    await other.stop();
  }
});
