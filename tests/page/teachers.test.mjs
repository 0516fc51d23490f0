import { test } from 'node:test';
import assert from 'node:assert/strict';
import { teacherCell, teacherOptions } from '../../frontend/assets/js/ui/teachers.js';

const cache = [
  { ptk_id: 't1', nama: 'Suryanto', nama_lengkap: 'Drs. Suryanto, M.Pd.' },
  { ptk_id: 't2', nama: 'Rina Marlina', nama_lengkap: '' },
  { ptk_id: 't3', nama: '', nama_lengkap: '' },
  // A teacher with two title pairs appears twice in the cache.
  { ptk_id: 't1', nama: 'Suryanto', nama_lengkap: 'Dr. Suryanto, M.Si.' },
];

const shown = (options) => options.map((o) => `${o.selected ? '*' : ''}${o.value}=${o.text}`);

test('teacher pick list: placeholder, cache order and the current teacher', async (t) => {
  const all = ['=-- Pilih Guru --', 't1=Drs. Suryanto, M.Pd.', 't2=Rina Marlina', 't3=', 't1=Dr. Suryanto, M.Si.'];
  const star = (i) => all.map((o, j) => (i === j ? `*${o}` : o));
  const cases = [
    ['the current teacher is selected', 't2', star(2)],
    ['the first of two entries of one teacher is selected', 't1', star(1)],
    ['a teacher not in the cache leaves the placeholder', 't9', star(0)],
    ['no current teacher leaves the placeholder', '', star(0)],
    ['an undefined current teacher leaves the placeholder', undefined, star(0)],
  ];
  for (const [name, current, expected] of cases) {
    await t.test(name, () => assert.deepEqual(shown(teacherOptions(cache, '-- Pilih Guru --', current)), expected));
  }
  await t.test('an empty or missing cache gives the placeholder alone', () => {
    assert.deepEqual(shown(teacherOptions([], 'x', 't1')), ['*=x']);
    assert.deepEqual(shown(teacherOptions(undefined, 'x', 't1')), ['*=x']);
  });
});

test('teacher cell: bold escaped name, or the "Belum Diatur" badge', () => {
  const badge = '<span class="badge badge-soft-danger"><i class="bx bx-error-circle me-1"></i>Belum Diatur</span>';
  const cases = [
    ['a name', 'Drs. Suryanto, M.Pd.', '<span class="fw-bold text-dark">Drs. Suryanto, M.Pd.</span>'],
    ['a name with markup', "<b>O'Neil</b> & co", '<span class="fw-bold text-dark">&lt;b&gt;O&#039;Neil&lt;/b&gt; &amp; co</span>'],
    ['"Belum Diatur"', 'Belum Diatur', badge],
    ['empty', '', badge],
    ['missing', undefined, badge],
  ];
  for (const [name, value, expected] of cases) assert.equal(teacherCell(value), expected, name);
});
