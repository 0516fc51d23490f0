import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  EMPTY_ROW,
  LOADING_ROW,
  classBadgeText,
  failedRow,
  filterRows,
  filterValues,
  rowHtml,
} from '../../frontend/assets/js/tabs/pembelajaran-rules.js';

function pem(id, nm_kelas, nama_mata_pelajaran, nama_guru_lengkap = 'Belum Diatur', ptk_id = '') {
  return { pembelajaran_id: id, rombongan_belajar_id: `k-${nm_kelas}`, nama_mata_pelajaran, ptk_terdaftar_id: '', nm_kelas, tingkat: 7, ptk_id, nama_guru: nama_guru_lengkap, gelar_depan: '', gelar_belakang: '', nama_guru_lengkap };
}

const list = [
  pem('1', '7A', 'Matematika', 'Drs. Suryanto, M.Pd.', 't1'),
  pem('2', '7A', 'Informatika'),
  pem('3', '7B', 'Matematika', 'Rina Marlina, S.Pd.', 't2'),
  pem('4', '7B', 'bahasa Sunda', 'Drs. Suryanto, M.Pd.', 't1'),
  pem('5', 'VII-01', 'Matematika'),
  pem('6', '', ''),
];

const ids = (kept) => kept.map((p) => p.pembelajaran_id).join(' ');

test('filter lists: distinct, non-empty, character-code order', () => {
  assert.deepEqual(filterValues(list), {
    mapel: ['Informatika', 'Matematika', 'bahasa Sunda'],
    kelas: ['7A', '7B', 'VII-01'],
  });
  assert.deepEqual(filterValues(undefined), { mapel: [], kelas: [] });
});

test('subject, class and search together', async (t) => {
  const cases = [
    ['nothing chosen keeps all', {}, '1 2 3 4 5 6'],
    ['subject alone', { mapel: 'Matematika' }, '1 3 5'],
    ['class alone', { kelas: '7B' }, '3 4'],
    ['subject and class together', { mapel: 'Matematika', kelas: '7B' }, '3'],
    ['subject must match whole', { mapel: 'Matematik' }, ''],
    ['search in the subject, any case', { search: 'SUNDA' }, '4'],
    ['search in the class name', { search: 'vii-' }, '5'],
    ['search in the teacher', { search: 'suryanto' }, '1 4'],
    ['"Belum Diatur" is searchable', { search: ' belum diatur ' }, '2 5 6'],
    ['all three', { mapel: 'Matematika', kelas: '7A', search: 'drs' }, '1'],
    ['nothing matches', { kelas: '7A', search: 'rina' }, ''],
  ];
  for (const [name, filters, expected] of cases) {
    await t.test(name, () => assert.equal(ids(filterRows(list, filters)), expected));
  }
});

test('assignment row: cells and the button data', () => {
  assert.equal(
    rowHtml(list[0], 1),
    '<tr><td class="text-center small text-muted">1</td>' +
      '<td class="fw-bold text-dark">Matematika</td>' +
      '<td class="text-center"><span class="badge bg-primary">7A</span></td>' +
      '<td><span class="fw-bold text-dark">Drs. Suryanto, M.Pd.</span></td>' +
      '<td class="text-center"><button type="button" class="btn btn-sm btn-outline-primary btn-edit-pem"' +
      ' data-id="1" data-mapel="Matematika" data-kelas="7A" data-ptk="t1"><i class="bx bx-user-pin"></i>Ubah Guru</button></td></tr>',
  );
  assert.match(rowHtml(list[1], 2), /<td><span class="badge badge-soft-danger"><i class="bx bx-error-circle me-1"><\/i>Belum Diatur<\/span><\/td>/);
  const html = rowHtml(pem('"x"', '<7A>', "Seni & 'Budaya'", '<b>', 'p"q'), 3);
  assert.ok(html.includes('Seni &amp; &#039;Budaya&#039;') && html.includes('&lt;7A&gt;') && html.includes('&lt;b&gt;'));
  assert.ok(html.includes('data-id="&quot;x&quot;"') && html.includes('data-ptk="p&quot;q"'));
  assert.ok(!html.includes('<7A>') && !html.includes('<b>'));
});

test('dialog badge and message rows', () => {
  assert.equal(classBadgeText('8A'), 'Kelas 8A');
  assert.match(LOADING_ROW, /colspan="5".*spinner-border.*Memuat daftar pembelajaran\.\.\./);
  assert.equal(EMPTY_ROW, '<tr><td colspan="5" class="text-center py-4 text-muted">Tidak ada data pembelajaran.</td></tr>');
  assert.equal(failedRow('x'), '<tr><td colspan="5" class="text-center text-danger">Gagal memuat pembelajaran: x</td></tr>');
});
