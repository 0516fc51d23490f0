import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  CHOOSE_ROW,
  COLUMNS,
  LOADING_ROW,
  TARGET_PLACEHOLDER,
  batchButton,
  batchRefusal,
  classOptionsHtml,
  confirmText,
  countLabel,
  failedRow,
  fallbackText,
  filterRows,
  foundLabel,
  regularClasses,
  rowHtml,
  searchKeyword,
  targetName,
  tick,
} from '../../frontend/assets/js/tabs/anggotakelas-rules.js';

const kelas = (id, nama, tingkat, jenis = 1) => ({ rombongan_belajar_id: id, nama_rombel: nama, tingkat, jenis_rombel: jenis });

const KELAS = [
  kelas('k7a', 'VII A', 7),
  kelas('k51', 'Pramuka', 7, 51),
  kelas('k7b', 'VII "B" & <C>', 7),
  kelas('k9a', 'IX A', 9),
];

function anggota(id, fields = {}) {
  return {
    anggota_rombel_id: id,
    peserta_didik_id: `pd-${id}`,
    rombongan_belajar_id: 'k7a',
    semester_id: '20251',
    nm_siswa: `Murid ${id}`,
    nis: `25${id}`,
    nisn: `01284501${id}`,
    jenis_kelamin: 'L',
    nm_kelas: 'VII A',
    tingkat: '7',
    ...fields,
  };
}

const optionTexts = (html) => [...html.matchAll(/<option value="([^"]*)">([^<]*)<\/option>/g)].map((m) => [m[1], m[2]]);

test('only regular classes enter the cache, in the order received; a missing answer is empty', () => {
  assert.deepEqual(regularClasses(KELAS).map((k) => k.rombongan_belajar_id), ['k7a', 'k7b', 'k9a']);
  assert.deepEqual(regularClasses(null), []);
  assert.deepEqual(regularClasses([kelas('x', 'X', 7, '1')]), []);
});

test('class options: placeholder first, "name (Tingkat n)" escaped, one class left out', () => {
  const cache = regularClasses(KELAS);
  assert.deepEqual(optionTexts(classOptionsHtml(cache, TARGET_PLACEHOLDER)), [
    ['', '-- Pilih Kelas Tujuan --'],
    ['k7a', 'VII A (Tingkat 7)'],
    ['k7b', 'VII &quot;B&quot; &amp; &lt;C&gt; (Tingkat 7)'],
    ['k9a', 'IX A (Tingkat 9)'],
  ]);
  assert.deepEqual(optionTexts(classOptionsHtml(cache, TARGET_PLACEHOLDER, 'k7b')).map(([v]) => v), ['', 'k7a', 'k9a']);
  assert.deepEqual(optionTexts(classOptionsHtml([], TARGET_PLACEHOLDER)), [['', '-- Pilih Kelas Tujuan --']]);
  assert.match(classOptionsHtml([kelas('k0', 'Nol', 0)], 'x'), /Nol \(Tingkat 0\)/);
});

test('the target name comes from the cache, else "kelas tujuan"', () => {
  assert.equal(targetName(KELAS, 'k9a'), 'IX A');
  assert.equal(targetName(KELAS, 'tidak-ada'), 'kelas tujuan');
  assert.equal(targetName([kelas('k', '', 7)], 'k'), 'kelas tujuan');
});

test('local filter on name, NIS and NISN, lower-cased and trimmed', () => {
  const list = [
    anggota('01', { nm_siswa: 'Zahra Aulia Putri' }),
    anggota('02', { nm_siswa: 'ahmad rizki', nis: '-', nisn: '-' }),
    anggota('03', { nm_siswa: 'Bagas', nis: '99123' }),
    anggota('04', { nm_siswa: 'Citra', nm_kelas: 'PUTRI' }),
  ];
  const cases = [
    ['', ['01', '02', '03', '04']],
    ['   ', ['01', '02', '03', '04']],
    ['  PUTRI ', ['01']], // the class name is not searched
    ['AHMAD', ['02']],
    ['9912', ['03']],
    ['0128450104', ['04']],
    ['-', ['02']],
    ['xyz', []],
  ];
  for (const [search, expected] of cases) {
    assert.deepEqual(filterRows(list, search).map((a) => a.anggota_rombel_id), expected, JSON.stringify(search));
  }
});

test('a server search needs two characters after trimming', () => {
  for (const [text, expected] of [['a', null], [' a ', null], ['', null], ['ab', 'ab'], ['  sari ', 'sari']]) {
    assert.equal(searchKeyword(text), expected, JSON.stringify(text));
  }
});

test('count labels', () => {
  assert.equal(countLabel(32), '32 Murid');
  assert.equal(foundLabel(3), '3 Murid Ditemukan');
});

test('member row: tick box, escaped cells, gender badge, class badge, move button data', () => {
  const row = rowHtml(
    anggota('05', { nm_siswa: "Dimas <b>O'Neil</b>", nm_kelas: 'VII & A', jenis_kelamin: 'L', rombongan_belajar_id: 'k7a' }),
    3,
    true,
  );
  assert.match(row, /<input type="checkbox" class="form-check-input check-anggota" value="05" aria-label="Pilih murid" checked>/);
  assert.match(row, /<td class="text-center small text-muted">3<\/td>/);
  assert.match(row, /font-monospace">2505<\/td>/);
  assert.match(row, /fw-semibold">Dimas &lt;b&gt;O&#039;Neil&lt;\/b&gt;<\/td>/);
  assert.match(row, /badge-soft-primary">L</);
  assert.match(row, /badge-soft-info">VII &amp; A</);
  assert.match(row, /data-id="05" data-nama="Dimas &lt;b&gt;O&#039;Neil&lt;\/b&gt;" data-kelas="VII &amp; A" data-kelas-id="k7a"/);
  assert.equal((row.match(/<td/g) || []).length, COLUMNS);
  assert.doesNotMatch(rowHtml(anggota('06'), 1, false), /checked/);
});

test('gender: only "L" is L; "P", "-" and anything else show P', () => {
  for (const [code, shown] of [['L', 'primary">L'], ['P', 'danger">P'], ['-', 'danger">P'], ['l', 'danger">P'], ['', 'danger">P']]) {
    assert.ok(rowHtml(anggota('x', { jenis_kelamin: code }), 1, false).includes(`badge-soft-${shown}`), code);
  }
});

test('message rows span the eight columns', () => {
  for (const row of [CHOOSE_ROW, LOADING_ROW, failedRow('x')]) assert.match(row, /colspan="8"/);
  assert.match(CHOOSE_ROW, /Silakan pilih kelas terlebih dahulu untuk melihat daftar anggota murid\./);
  assert.match(LOADING_ROW, /spinner-border-sm text-primary.*Memuat daftar murid\.\.\./);
  assert.match(failedRow('<gagal>'), /text-danger">Gagal memuat murid: &lt;gagal&gt;</);
});

test('the selection keeps the ticking order; tick-all leaves ids not named alone', () => {
  const selection = new Set();
  tick(selection, ['b'], true);
  tick(selection, ['a', 'c'], true);
  tick(selection, ['b'], true);
  assert.deepEqual([...selection], ['b', 'a', 'c']);
  tick(selection, ['a', 'c', 'd'], false);
  assert.deepEqual([...selection], ['b']);
});

test('batch button: disabled without selection, without target, or while moving', () => {
  const cases = [
    [0, '', false, true],
    [3, '', false, true],
    [0, 'k9a', false, true],
    [3, 'k9a', false, false],
    [3, 'k9a', true, true],
  ];
  for (const [count, target, moving, disabled] of cases) {
    assert.equal(batchButton(count, target, moving).disabled, disabled, JSON.stringify([count, target, moving]));
  }
  assert.equal(batchButton(3, 'k').html, '<i class="bx bx-transfer-alt"></i> Pindahkan (3 Murid)');
  assert.equal(batchButton(0, '').html, '<i class="bx bx-transfer-alt"></i> Pindahkan (0 Murid)');
});

test('batch refusals: the target is asked for first', () => {
  assert.equal(batchRefusal(0, ''), 'Silakan pilih kelas tujuan terlebih dahulu.');
  assert.equal(batchRefusal(2, ''), 'Silakan pilih kelas tujuan terlebih dahulu.');
  assert.equal(batchRefusal(0, 'k'), 'Pilih minimal satu murid yang ingin dipindahkan.');
  assert.equal(batchRefusal(2, 'k'), null);
});

test('confirmation texts', () => {
  assert.equal(confirmText(3, 'IX A'), 'Apakah Anda yakin ingin memindahkan 3 murid ke IX A?');
  assert.equal(fallbackText(3, 'IX A'), 'Pindahkan 3 murid ke IX A?');
});
