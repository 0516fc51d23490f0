// The history tab in the real program against a copy of the fixture: a bulk
// completion run through its dialog becomes the newest entry, its detail
// names the students, "Batalkan" says how many rows go back and the student
// table shows the old values again; a refused undo names the changed row;
// an entry the program could not finish reads as incomplete after a
// restart. The suite writes, so it owns its database and drops it afterwards.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { startProgram, tempDir } from './harness.mjs';
import { AppPage } from './page.mjs';
import { fixtureSuite } from './suite.mjs';

const BAGAS = 'a1000000-0000-4000-8000-000000000003';

let app;
let riwayat;
const suite = fixtureSuite('riwayat', {
  async ready(started) {
    app = started;
    riwayat = app.riwayat;
  },
});
const { test, sql } = suite;

const journal = (statement, dataDir = app.dataDir) =>
  execFileSync('sqlite3', [path.join(dataDir, 'riwayat.sqlite'), statement], { encoding: 'utf8' }).trim();

test('a bulk completion, then Batalkan in the history tab: the students are as before', async (t) => {
  await riwayat.open();
  assert.deepEqual(await riwayat.rows(), [['Belum ada perubahan yang tercatat.']]);
  assert.equal(await riwayat.shownText('count'), '0 Entri');

  await app.murid.open();
  const before = await app.murid.rows();
  assert.deepEqual(before.find((cells) => cells[1] === 'Bagas Prasetyo').slice(5, 7), ['Belum Diatur', 'Kosong']);
  await app.murid.click('perbaiki');
  await app.dialog();
  await app.confirm();
  assert.match(await app.toast(), /Berhasil[\s\S]*Pelengkap diperbarui/);
  await app.until(() => app.murid.rows(), (rows) => rows.find((cells) => cells[1] === 'Bagas Prasetyo')[5] === 'Anak Kandung');

  await riwayat.open();
  const [row] = await riwayat.rows();
  assert.equal(row[0], '#1');
  assert.match(row[1], /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
  assert.deepEqual(row.slice(2), ['Perbaiki pelengkap murid PerbaikiPelengkap', 'Administrator Sekolah', '10', 'Berhasil', 'Detail']);
  assert.equal(await riwayat.shownText('count'), '1 Entri');
  assert.match(await riwayat.shownText('fileInfo'), /^Berkas riwayat [\d,]+ KB · entri disimpan 180 hari$/);
  assert.equal(await riwayat.display('notice'), 'none');

  // The detail: each complement row by its student, what it was and became.
  await riwayat.openDetail(1);
  assert.equal(await riwayat.shownText('detailTitle'), 'Detail Riwayat #1');
  const summary = await riwayat.shownText('summary');
  assert.match(summary, /Pelengkap diperbarui: Status Anak \(8 murid\) & Diterima di Kelas \(7 murid\)\./);
  assert.match(summary, /Argumen\s+20251/);
  const rows = await riwayat.detailRows();
  assert.equal(rows.length, 10);
  const bagas = rows.find((cells) => cells[1].startsWith('Bagas Prasetyo'));
  assert.deepEqual(bagas.slice(0, 3), ['Pelengkap murid\ntabel_siswa_pelengkap', `Bagas Prasetyo\n${BAGAS.replace('a1', 'a3')}`, 'Diubah']);
  assert.equal(bagas[3], 'diterima_kelas: ""\nstatus_dalam_kel: "   "');
  assert.equal(bagas[4], 'diterima_kelas: VII\nstatus_dalam_kel: Anak Kandung');
  const dimas = rows.find((cells) => cells[1].startsWith('Dimas Saputra'));
  assert.equal(dimas[2], 'Ditambah');
  assert.equal(dimas[3], '—');

  // Batalkan: the confirmation says how many rows go back.
  const dialog = await riwayat.pressUndo();
  assert.match(dialog, /Batalkan Perubahan\?/);
  assert.match(dialog, /10 baris akan dipulihkan ke keadaan sebelum entri #1 \(Perbaiki pelengkap murid\)\./);
  assert.equal((await app.dialogParts()).confirm, 'Ya, Batalkan');
  await app.confirm();
  assert.match(await app.toast(), /Berhasil[\s\S]*Entri #1 dibatalkan: 10 baris dipulihkan\./);
  await riwayat.waitDisabled('batalkan');
  assert.match(await riwayat.shownText('summary'), /Berhasil Dibatalkan #2/);
  assert.equal(await riwayat.shownText('detailNotice'), 'Entri ini sudah dibatalkan oleh entri #2.');
  await riwayat.closeDetail();

  const list = await riwayat.rows();
  assert.deepEqual(list.map((cells) => [cells[0], cells[2], cells[4], cells[5]]), [
    ['#2', 'Batalkan entri #1 BatalkanRiwayat', '10', 'Berhasil'],
    ['#1', 'Perbaiki pelengkap murid PerbaikiPelengkap', '10', 'Berhasil Dibatalkan #2'],
  ]);

  // The student table shows the old values again, every one of them.
  await app.murid.open();
  assert.deepEqual(await app.murid.rows(), before);
});

test('a refused undo names the row that changed and leaves it as it is', async (t) => {
  // Entry #2 (the undo) left Bagas' status as blanks; someone types one.
  sql(`UPDATE tabel_siswa_pelengkap SET status_dalam_kel = 'Anak Tiri' WHERE peserta_didik_id = '${BAGAS}'`);
  await riwayat.open();
  await riwayat.openDetail(2);
  await riwayat.pressUndo();
  await app.confirm();
  assert.match(await app.toast(), /Gagal[\s\S]*Entri #2 tidak dibatalkan dan tidak ada yang dipulihkan: 1 baris sudah berubah sejak entri itu\./);
  await riwayat.waitDetailNotice();
  const refusal = await riwayat.shownText('detailNotice');
  assert.match(refusal, /- tabel_siswa_pelengkap Bagas Prasetyo \(a3000000-0000-4000-8000-000000000003\): status_dalam_kel sekarang "Anak Tiri", seharusnya "   "/);
  assert.equal(sql(`SELECT status_dalam_kel FROM tabel_siswa_pelengkap WHERE peserta_didik_id = '${BAGAS}'`), 'Anak Tiri');
  assert.equal(await riwayat.disabled('batalkan'), false, 'still undoable once the row is back');
  await riwayat.closeDetail();

  // The failed attempt is an entry of its own; the filter finds the undos.
  await riwayat.select('operasi', 'BatalkanRiwayat');
  await app.until(() => riwayat.rows(), (rows) => rows.length === 2 && rows[0][0] === '#3');
  assert.deepEqual((await riwayat.rows()).map((cells) => [cells[0], cells[5]]), [['#3', 'Gagal'], ['#2', 'Berhasil']]);
  await riwayat.select('operasi', '');
  await app.until(() => riwayat.rows(), (rows) => rows.length === 3);
});

test('an entry the program could not finish reads as incomplete after a restart', async (t) => {
  app = await suite.restart((dataDir) => {
    // As if the program had died between the database's commit and the
    // journal's last word about entry #1.
    journal("UPDATE entri SET status = 'menunggu' WHERE id = 1", dataDir);
    fs.rmSync(path.join(dataDir, 'app.log')); // the next run's lines only
  });
  riwayat = app.riwayat;
  await riwayat.open();
  assert.equal(await riwayat.display('notice'), '');
  assert.match(await riwayat.shownText('notice'), /^1 entri tidak lengkap\. Hasilnya tidak diketahui/);
  const rows = await riwayat.rows();
  assert.deepEqual(rows.at(-1).slice(0, 1).concat(rows.at(-1).slice(5, 6)), ['#1', 'Tidak lengkap Dibatalkan #2']);
  assert.equal(journal('PRAGMA integrity_check'), 'ok');
});

test('without a data folder the tab says there is no journal, and writes go on', async (t) => {
  const absent = path.join(tempDir(), 'tidak-ada');
  const other = new AppPage(await startProgram({ dataDir: absent, env: suite.programEnv() }));
  try {
    // No app.log to wait on: the login view is ready once its pick lists are.
    await other.until(() => other.semesterChoices(), (list) => list.length === 3);
    await other.login();
    await other.riwayat.open();
    assert.match(
      await other.riwayat.shownText('notice'),
      /^Riwayat perubahan tidak tersedia\. Folder data program tidak ada \(.*tidak-ada\), sehingga perubahan tidak dicatat\./,
    );
    assert.deepEqual(await other.riwayat.rows(), [['Belum ada perubahan yang tercatat.']]);
    assert.equal(await other.riwayat.textContent('fileInfo'), '');
    assert.equal((await other.backend('KelolaSemuaLokal')).status, 'success');
    assert.equal(fs.existsSync(absent), false, 'the program never makes the folder');
  } finally {
    await other.stop();
  }
});
