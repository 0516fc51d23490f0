import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  EMPTY_ROW,
  LOADING_ROW,
  failedRow,
  saringKelas,
  rowHtml,
} from '../../frontend/assets/js/tabs/kelas-rules.js';
import { kindLabel } from '../../frontend/assets/js/records/kelas.js';

function kelas(id, fields = {}) {
  return {
    rombongan_belajar_id: id,
    nama_rombel: id.toUpperCase(),
    jenis_rombel: 1,
    tingkat: 7,
    nama_kurikulum: 'Kurikulum Merdeka SMP',
    nama_guru: 'Suryanto',
    ptk_id: 't1',
    gelar_depan: 'Drs.',
    gelar_belakang: 'M.Pd.',
    nama_walas_lengkap: 'Drs. Suryanto, M.Pd.',
    jml_siswa: 6,
    ...fields,
  };
}

const list = [
  kelas('7a'),
  kelas('8b', { nama_guru: '-', ptk_id: '', nama_walas_lengkap: 'Belum Diatur', jml_siswa: 0 }),
  kelas('pramuka', { nama_rombel: 'Pramuka', jenis_rombel: 51, nama_kurikulum: '-', nama_walas_lengkap: 'Fitri Handayani, S.Pd.' }),
  kelas('k13', { nama_rombel: '9A', nama_kurikulum: 'Kurikulum 2013 SMP', nama_walas_lengkap: 'Dra. Lestari Handayani' }),
];

const ids = (kept) => kept.map((k) => k.rombongan_belajar_id).join(' ');

test('class search: name, curriculum or homeroom teacher, any case, trimmed', async (t) => {
  const cases = [
    ['empty search keeps all', '', '7a 8b pramuka k13'],
    ['blanks only keep all', '   ', '7a 8b pramuka k13'],
    ['class name, upper-case search', 'PRAM', 'pramuka'],
    ['curriculum, which no column shows', '2013', 'k13'],
    ['curriculum shared by three', 'merdeka', '7a 8b'],
    ['homeroom teacher with titles', 'dra.', 'k13'],
    ['"Belum Diatur" is searchable', 'belum', '8b'],
    ['blanks around the text', '  8b ', '8b'],
    ['nothing', 'tidak ada', ''],
  ];
  for (const [name, search, expected] of cases) {
    await t.test(name, () => assert.equal(ids(saringKelas(list, search)), expected));
  }
  await t.test('a missing list gives nothing', () => assert.deepEqual(saringKelas(undefined, 'x'), []));
  await t.test('fields missing from a record do not break the search', () =>
    assert.equal(ids(saringKelas([{ rombongan_belajar_id: 'x', nama_rombel: null }], 'a')), ''));
});

test('kind label: 1 is regular, every other kind a group', () => {
  for (const [jenis, label] of [[1, 'Reguler'], [51, 'Ekstrakurikuler'], [16, 'Ekstrakurikuler'], [0, 'Ekstrakurikuler']]) {
    assert.equal(kindLabel(jenis), label, String(jenis));
  }
});

test('class row: cells, badges and the button data', () => {
  assert.equal(
    rowHtml(list[0], 1),
    '<tr><td class="text-center small text-muted">1</td>' +
      '<td class="text-center fw-bold text-dark">7A</td>' +
      '<td class="text-center"><span class="badge bg-primary">Reguler</span></td>' +
      '<td class="text-center">7</td>' +
      '<td><span class="fw-bold text-dark">Drs. Suryanto, M.Pd.</span></td>' +
      '<td class="text-center"><span class="badge badge-soft-neutral">6 Murid</span></td>' +
      '<td class="text-center"><button type="button" class="btn btn-sm btn-outline-primary btn-edit-walas"' +
      ' data-id="7a" data-nama="7A" data-jenis="Reguler" data-ptk="t1"><i class="bx bx-edit"></i>Ubah</button></td></tr>',
  );
  const tanpaWali = rowHtml(list[1], 2);
  assert.match(tanpaWali, /<td><span class="badge badge-soft-danger"><i class="bx bx-error-circle me-1"><\/i>Belum Diatur<\/span><\/td>/);
  assert.match(tanpaWali, /badge-soft-neutral">0 Murid</);
  assert.match(tanpaWali, /data-ptk=""/);
  assert.match(rowHtml(list[2], 3), /<span class="badge bg-info">Ekstrakurikuler<\/span>.*data-jenis="Ekstrakurikuler"/);
});

test('class row escapes every data text, in cells and in attributes', () => {
  const html = rowHtml(kelas('"x"', { nama_rombel: '<7A & "B">', nama_walas_lengkap: "O'Neil <i>", ptk_id: 'a"b' }), 1);
  assert.ok(!html.includes('<7A'), html);
  assert.ok(html.includes('&lt;7A &amp; &quot;B&quot;&gt;'));
  assert.ok(html.includes('O&#039;Neil &lt;i&gt;'));
  assert.ok(html.includes('data-id="&quot;x&quot;"') && html.includes('data-ptk="a&quot;b"'));
});

test('message rows of the class table', () => {
  assert.match(LOADING_ROW, /colspan="7".*spinner-border.*Memuat daftar kelas\.\.\./);
  assert.equal(EMPTY_ROW, '<tr><td colspan="7" class="text-center py-4 text-muted">Tidak ada data rombongan belajar.</td></tr>');
  assert.equal(failedRow('a <b>'), '<tr><td colspan="7" class="text-center text-danger">Gagal memuat data kelas: a &lt;b&gt;</td></tr>');
});
