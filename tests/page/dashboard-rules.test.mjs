import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dashboardTexts, formatFigure } from '../../frontend/assets/js/tabs/dashboard-rules.js';

test('head counts use the Indonesian number format', async (t) => {
  const cases = [
    ['zero', 0, '0'],
    ['below a thousand', 60, '60'],
    ['thousands grouped with a full stop', 1234, '1.234'],
    ['millions', 2345678, '2.345.678'],
    ['missing count', undefined, '0'],
    ['null count', null, '0'],
    ['unreadable count', 'abc', '0'],
  ];
  for (const [name, value, expected] of cases) {
    await t.test(name, () => assert.equal(formatFigure(value), expected));
  }
});

test('profile and tiles for one answer', async (t) => {
  await t.test('a full answer fills every field', () => {
    const texts = dashboardTexts({
      total_guru: 5,
      total_siswa: 1234,
      total_rombel: 5,
      total_pem: 60,
      nama_sekolah: 'SMP <Negeri> 2',
      npsn: '20212345',
      nama_ks: 'Drs. Suryanto',
      nip_ks: '1970',
      alamat: 'Jl. Raya',
    });
    assert.deepEqual(Object.fromEntries(texts), {
      'stat-nama-sekolah': 'SMP <Negeri> 2',
      'stat-npsn': '20212345',
      'stat-nama-ks': 'Drs. Suryanto',
      'stat-nip-ks': '1970',
      'stat-alamat': 'Jl. Raya',
      'stat-siswa': '1.234',
      'stat-guru': '5',
      'stat-rombel': '5',
      'stat-pem': '60',
    });
  });
  await t.test('empty texts show "-" and an empty principal "Belum Diatur"', () => {
    const texts = Object.fromEntries(dashboardTexts({ nama_sekolah: '', npsn: '', nama_ks: '', nip_ks: '', alamat: '' }));
    assert.equal(texts['stat-nama-ks'], 'Belum Diatur');
    for (const id of ['stat-nama-sekolah', 'stat-npsn', 'stat-nip-ks', 'stat-alamat']) assert.equal(texts[id], '-', id);
    for (const id of ['stat-siswa', 'stat-guru', 'stat-rombel', 'stat-pem']) assert.equal(texts[id], '0', id);
  });
  await t.test('a missing answer behaves like a fresh record', () => {
    assert.deepEqual(dashboardTexts(null), dashboardTexts({}));
  });
});
