// A school whose report-card database PostgreSQL on Windows made in
// WIN1252: names and addresses in é, ü, ’ and – show in the page as the
// database holds them, a save stores the same characters, an emoji the
// database cannot hold is refused with the field and the character named,
// and the connection test says which encoding the database has.
import assert from 'node:assert/strict';
import { fixtureSuite } from './suite.mjs';

const ZAHRA = 'a1000000-0000-4000-8000-000000000001';

let app;
let murid;
const { test, sql, env } = fixtureSuite('aksara', {
  template: 'rapor_win1252_template',
  async ready(started) {
    app = started;
    murid = app.murid;
    await murid.open();
  },
});
const alamat = () => sql(`SELECT alamat_siswa FROM tabel_siswa WHERE peserta_didik_id = '${ZAHRA}'`);

test('the student list and its dialog show the names as the database holds them; a save keeps them', async () => {
  await murid.setFilters({ kelas: '7A' });
  assert.ok((await murid.rows()).some((cells) => cells[1] === 'José Müller’s'));
  await murid.openEdit(ZAHRA);
  assert.deepEqual(await murid.editValues(['nama', 'alamatSiswa', 'sekolahAsal']), ['José Müller’s', 'Jl. Cikini – Blok É', 'SD Santa Ursula’s']);
  await murid.setValue('alamatSiswa', 'Jl. Kebon Jeruk – Gang Ü’s');
  await murid.click('simpan');
  assert.match(await app.toast(), /Berhasil/);
  await murid.dialogClosed('edit');
  assert.equal(alamat(), 'Jl. Kebon Jeruk – Gang Ü’s');
});

test('an emoji the database cannot hold is refused with the field and the character named', async () => {
  await murid.openEdit(ZAHRA);
  await murid.setValue('alamatSiswa', 'Jl. Ceria 😀');
  await murid.click('simpan');
  assert.match(await app.toast(), /Gagal[\s\S]*Alamat Siswa berisi karakter yang tidak dapat disimpan oleh database ini: "😀" \(U\+1F600; database WIN1252\)\./);
  await murid.cancelDialog('edit');
  assert.equal(alamat(), 'Jl. Kebon Jeruk – Gang Ü’s');
});

test('the teacher list shows the names too, and the connection test names the encoding', async () => {
  await app.guru.open();
  assert.ok((await app.guru.rows()).some((cells) => cells.some((c) => c.includes('Drs. Renée Süßmann, M.Pd.'))));
  await app.openConnectionSettings('app');
  await app.fillConnection('rapor', { password: env.SORVANTA_RAPOR_PASSWORD });
  const result = await app.testConnection('rapor');
  assert.match(result.text, /Encoding database: WIN1252\./);
  await app.closeConnectionSettings();
});
