import { test } from 'node:test';
import assert from 'node:assert/strict';
import { examplesHtml, findings, listHtml, repairPlan, rowHtml, summary } from '../../frontend/assets/js/tabs/kesiapan-rules.js';

const check = (kode, tingkat, jumlah, fields = {}) => ({
  kode,
  judul: `Judul ${kode}`,
  keterangan: `Keterangan ${kode}`,
  tingkat,
  jumlah,
  contoh: jumlah ? [{ id: `id-${kode}`, nama: 'Zahra', kelas: '7A', rincian: 'rincian' }] : [],
  tab: kode === 'nisn_ganda' ? '' : 'murid',
  error: '',
  ...fields,
});

test('summary by severity', () => {
  const cases = [
    ['nothing found', [check('a', 'error', 0), check('b', 'warning', 0)], { text: 'Siap cetak', kind: 'success' }],
    ['no answer at all', undefined, { text: 'Siap cetak', kind: 'success' }],
    ['errors and warnings', [check('a', 'error', 3), check('b', 'error', 1), check('c', 'warning', 9)], { text: 'Belum siap: 2 harus diperbaiki, 1 peringatan', kind: 'danger' }],
    ['warnings only', [check('a', 'error', 0), check('c', 'warning', 2)], { text: 'Belum siap: 1 peringatan', kind: 'warning' }],
    ['a failed check counts as a finding', [check('a', 'error', 0, { error: 'putus' })], { text: 'Belum siap: 1 harus diperbaiki', kind: 'danger' }],
  ];
  for (const [name, checks, expected] of cases) assert.deepEqual(summary(checks), expected, name);
});

test('only checks with findings get a row', () => {
  const list = [check('a', 'error', 0), check('b', 'warning', 2)];
  assert.deepEqual(findings(list).map((c) => c.kode), ['b']);
  assert.match(listHtml([check('a', 'error', 0)]), /siap dicetak/);
  assert.equal((listHtml(list).match(/sv-kesiapan-row/g) || []).length, 1);
});

test('where each check is repaired', () => {
  const cases = [
    ['status_keluarga_kosong', { tab: 'murid', label: 'Lengkapi', filter: { kondisi: 'status_kosong' } }],
    ['alamat_ortu_kosong', { tab: 'murid', label: 'Salin alamat', filter: { kondisi: 'ortu_kosong' } }],
    ['wali_kelas_kosong', { tab: 'kelas', label: 'Atur wali kelas', filter: { search: 'belum diatur' } }],
    ['rapor_tidak_ikut', { tab: 'anggotakelas', label: 'Atur anggota', align: true }],
  ];
  const tabs = { status_keluarga_kosong: 'murid', alamat_ortu_kosong: 'murid', wali_kelas_kosong: 'kelas', rapor_tidak_ikut: 'anggotakelas' };
  for (const [kode, expected] of cases) {
    assert.deepEqual(repairPlan({ kode, tab: tabs[kode] }), expected, kode);
  }
  assert.equal(repairPlan({ kode: 'nisn_ganda', tab: '' }), null, 'shown only');
});

test('a row: buttons by what the check allows, every text escaped', () => {
  const html = rowHtml(check('rapor_tidak_ikut', 'error', 1, { tab: 'anggotakelas', judul: 'Rapor <b>&', keterangan: "O'Neil" }));
  assert.match(html, /data-aksi="contoh"/);
  assert.match(html, /data-aksi="selaraskan"/);
  assert.match(html, /data-aksi="perbaiki"[^>]*>Atur anggota</);
  assert.match(html, /Rapor &lt;b&gt;&amp;/);
  assert.match(html, /O&#039;Neil/);
  assert.match(html, /badge-soft-danger">1</);
  const nisn = rowHtml(check('nisn_ganda', 'warning', 2));
  assert.doesNotMatch(nisn, /data-aksi="perbaiki"/);
  assert.match(nisn, /badge-soft-warning">2</);
  const failed = rowHtml(check('kelas_ganda', 'error', 0, { error: 'relation "x" <hilang>' }));
  assert.match(failed, /Gagal memeriksa: relation &quot;x&quot; &lt;hilang&gt;/);
  assert.doesNotMatch(failed, /data-aksi/);
});

test('examples: a table, and how many of all are shown', () => {
  const html = examplesHtml(check('a', 'error', 70, { contoh: [{ id: '1', nama: '<i>', kelas: '7A', rincian: 'x' }] }));
  assert.match(html, /<td>&lt;i&gt;<\/td>/);
  assert.match(html, /Menampilkan 1 dari 70\./);
  assert.doesNotMatch(examplesHtml(check('a', 'error', 1)), /Menampilkan/);
});
