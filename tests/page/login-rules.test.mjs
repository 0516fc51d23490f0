import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  isAdminLevel,
  levelBadgeText,
  loginSession,
  refusedLoginMessage,
  schoolOptions,
  semesterOptions,
} from '../../frontend/assets/js/login-rules.js';

const semesters = [
  { id: '20251', nama: '2025/2026 Ganjil' },
  { id: '20242', nama: '2024/2025 Genap' },
  { id: '20241', nama: '2024/2025 Ganjil' },
];

test('school pick list', async (t) => {
  await t.test('keeps the order received and chooses the first', () => {
    assert.deepEqual(schoolOptions([{ id: 'b', nama: 'SMP B' }, { id: 'a', nama: 'SMP A' }]), [
      { value: 'b', text: 'SMP B', selected: true },
      { value: 'a', text: 'SMP A', selected: false },
    ]);
  });
  for (const [name, list] of [['empty list', []], ['missing list', null]]) {
    await t.test(`${name} gives the empty-value placeholder`, () => {
      assert.deepEqual(schoolOptions(list), [{ value: '', text: '(Tidak ada sekolah)', selected: true }]);
    });
  }
});

test('semester pick list', async (t) => {
  const cases = [
    ['the active semester is chosen', semesters, '20242', '20242'],
    ['an unknown active semester chooses the first', semesters, '20199', '20251'],
    ['an empty active semester chooses the first', semesters, '', '20251'],
  ];
  for (const [name, list, active, expected] of cases) {
    await t.test(name, () => {
      const options = semesterOptions(list, active);
      assert.deepEqual(options.map((o) => o.value), ['20251', '20242', '20241']);
      assert.deepEqual(options.filter((o) => o.selected).map((o) => o.value), [expected]);
    });
  }
  await t.test('no semesters gives the empty-value placeholder', () => {
    assert.deepEqual(semesterOptions([], '20251'), [{ value: '', text: '(Tidak ada semester)', selected: true }]);
  });
});

test('second administrator check', async (t) => {
  const cases = [
    ['admin', 'admin', true],
    ['capitalised', 'Admin', true],
    ['upper case', 'ADMIN', true],
    ['surrounded by blanks', '  admin ', true],
    ['empty', '', false],
    ['missing', undefined, false],
    ['another level', 'guru', false],
    ['longer word', 'administrator', false],
  ];
  for (const [name, level, allowed] of cases) {
    await t.test(name, () => assert.equal(isAdminLevel(level), allowed));
  }
});

test('login session', async (t) => {
  const form = {
    userId: 'operator',
    schoolId: 'S1',
    schoolName: 'SMP Negeri 1',
    semesterId: '20251',
    semesterName: '2025/2026 Ganjil',
  };
  await t.test('takes user and trimmed level from the answer', () => {
    assert.deepEqual(loginSession({ user: 'Operator Sekolah', level: ' Admin ' }, form), {
      semesterId: '20251',
      semesterName: '2025/2026 Ganjil',
      schoolId: 'S1',
      schoolName: 'SMP Negeri 1',
      userName: 'Operator Sekolah',
      level: 'Admin',
    });
  });
  await t.test('falls back to the typed user id and an empty level', () => {
    const session = loginSession({ user: '', level: null }, form);
    assert.equal(session.userName, 'operator');
    assert.equal(session.level, '');
    assert.equal(levelBadgeText(session.level), 'Administrator');
  });
  await t.test('refusal message', () => {
    assert.equal(refusedLoginMessage({ message: 'Akun tidak aktif' }), 'Akun tidak aktif');
    assert.equal(refusedLoginMessage({ message: '' }), 'Nama pengguna atau kata sandi tidak sesuai!');
  });
});
