// Backups in the real program with the cluster's own pg_dump: a bulk
// completion confirmed with "Cadangkan dulu" ticked shows the backup's
// progress, then runs; "Cadangkan Sekarang" on the backups tab; both
// backups are listed and named in the history.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fixtureSuite } from './suite.mjs';

let app;
const { test } = fixtureSuite('cadangan', {
  // A backup is offered before a wide write when the newest is older than this.
  extraEnv: { SORVANTA_CADANGAN_JAM: '12' },
  async ready(started) {
    app = started;
  },
});

const backupFiles = () =>
  fs.readdirSync(path.join(app.dataDir, 'cadangan')).filter((name) => name.endsWith('.dump'));

test('a bulk completion with "Cadangkan dulu": the backup runs with its progress, then the completion', async () => {
  await app.murid.open();
  await app.murid.click('perbaiki');
  const text = await app.dialog();
  assert.match(text, /Cadangkan dulu/);
  assert.equal(await app.page.$eval('#swalCadangkanDulu', (box) => box.checked), true, 'ticked by default');
  await app.confirm();
  await app.page.waitForSelector('#swalProgresCadangan');
  assert.match(await app.toast(), /Berhasil[\s\S]*Pelengkap diperbarui/);
  assert.equal(backupFiles().length, 1);

  await app.cadangan.open();
  const rows = await app.cadangan.backups();
  assert.equal(rows.length, 1);
  assert.equal(rows[0][5], 'Otomatis');
  assert.equal(rows[0][3], '20251');
});

test('"Cadangkan Sekarang": progress, the list, the history names both backups', async () => {
  await app.cadangan.open();
  assert.match(await app.cadangan.text('info'), /Program: pg_dump 15/);
  await app.cadangan.click('cadangkan');
  assert.match(await app.toast(), /Berhasil[\s\S]*tersimpan/);
  assert.match(await app.cadangan.text('progres'), /Pencadangan selesai\.[\s\S]*tabel/);
  const rows = await app.cadangan.backups();
  assert.equal(rows.length, 2);
  assert.deepEqual(rows.map((r) => r[5]).sort(), ['Manual', 'Otomatis']);
  assert.equal(backupFiles().length, 2);

  await app.riwayat.open();
  // Newest first: each backup an entry of its own, the automatic one just
  // before the completion it preceded.
  const titles = (await app.riwayat.rows()).map((cells) => cells[2]);
  assert.deepEqual(titles, [
    'Cadangkan database CadangkanSekarang',
    'Perbaiki pelengkap murid PerbaikiPelengkap',
    'Cadangkan database (otomatis) CadangkanSekarang',
  ]);
});

test('"Periksa" reads the newest backup through, and its row says so', async () => {
  await app.cadangan.open();
  // The list drawn first: a click while it is drawn would meet a row
  // replaced under it.
  await app.cadangan.backups();
  await app.cadangan.click('periksa');
  assert.match(await app.dialog(), /Cadangan Utuh[\s\S]*utuh dan dapat dipulihkan/);
  await app.closeDialogs();
  await app.cadangan.firstChecked();
  const rows = await app.cadangan.backups();
  assert.match(rows[0][5], /^Manual\s*Utuh\s*\d{4}-\d{2}-\d{2}$/);
});

test('a write within the hours after a backup asks without the box', async () => {
  await app.murid.open();
  await app.murid.click('perbaiki');
  assert.doesNotMatch(await app.dialog(), /Cadangkan dulu/);
  await app.cancel();
});
