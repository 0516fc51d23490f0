// The backups tab's rules: sizes, progress in words, a backup's row, the
// tools' line and the box of a wide write's confirmation.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { checkBadge, infoText, rowHtml } from '../../frontend/assets/js/tabs/cadangan-rules.js';
import { backupFirstHtml, progressView, sizeText } from '../../frontend/assets/js/records/cadangan.js';

test('sizes', () => {
  const cases = [[0, '1 KB'], [31 * 1024, '31 KB'], [5.25 * 1024 * 1024, '5.3 MB'], [3 * 1024 ** 3, '3.0 GB']];
  for (const [bytes, text] of cases) assert.equal(sizeText(bytes), text, String(bytes));
});

test('progress: tables of all, bytes, done at 100 %, a failure with its reason', () => {
  assert.deepEqual(progressView({ tahap: 'tabel', selesai: 9, total: 18, byte: 2048 }), {
    percent: 50,
    text: 'Mencadangkan tabel...',
    detail: '9 dari 18 tabel · 2 KB ditulis',
    done: false,
    failed: false,
  });
  assert.equal(progressView({ tahap: 'tabel', selesai: 18, total: 18 }).percent, 99, 'never 100 before the end');
  assert.equal(progressView({ tahap: 'selesai', selesai: 18, total: 18 }).percent, 100);
  const failed = progressView({ tahap: 'gagal', pesan: 'Ruang disk habis saat menulis cadangan.' });
  assert.equal(failed.text, 'Ruang disk habis saat menulis cadangan.');
  assert.equal(failed.failed, true);
  assert.equal(progressView().percent, 0);
});

test('a row escapes what the disk named and carries the name on its buttons', () => {
  const html = rowHtml({ nama: 'x"<b>-20251217-080000.dump', waktu: '2025-12-17 08:00:00', ukuran: 4096, semester: '20251', versi: '2.23', otomatis: true });
  assert.ok(!html.includes('<b>'));
  assert.equal((html.match(/data-nama="x&quot;&lt;b&gt;-20251217-080000.dump"/g) || []).length, 4);
  assert.match(html, />Otomatis</);
});

test('a row shows what its last check found, the damage escaped in its title', () => {
  const base = { nama: 'a-20251217-080000.dump', waktu: '2025-12-17 08:00:00', ukuran: 1, otomatis: false };
  const cases = [
    [{}, null],
    [{ diperiksa: '2025-12-18 09:00:00', hasil_periksa: 'utuh' }, /badge-soft-success[^>]*>Utuh<br><span class="text-nowrap">2025-12-18</],
    [{ diperiksa: '2025-12-18 09:00:00', hasil_periksa: 'data tabel "public.<x>" rusak' }, /title="Diperiksa 2025-12-18 09:00:00: data tabel &quot;public.&lt;x&gt;&quot; rusak">Rusak<br><span class="text-nowrap">2025-12-18</],
  ];
  for (const [check, expected] of cases) {
    const item = { ...base, ...check };
    if (expected === null) assert.equal(checkBadge(item), '');
    else assert.match(rowHtml(item), expected);
  }
});

test('the tools line and the offer, off at 0 hours', () => {
  const daftar = { alat: { pg_dump: '/usr/bin/pg_dump', versi: '15' }, folder: '/data/cadangan', simpan_otomatis: 10, batas_jam: 12 };
  assert.match(infoText(daftar), /^Program: pg_dump 15 \(\/usr\/bin\/pg_dump\)\. Folder: \/data\/cadangan\./);
  assert.match(infoText(daftar), /lebih dari 12 jam lalu/);
  assert.match(infoText({ ...daftar, batas_jam: 0 }), /tidak ditawarkan/);
  assert.match(infoText({}), /pg_dump tidak ditemukan/);
  assert.match(backupFirstHtml(12), /id="swalCadangkanDulu" checked/);
});
