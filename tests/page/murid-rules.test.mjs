import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  EMPTY_ROW,
  addressCounts,
  addressDialogBody,
  classFilter,
  countLabel,
  editValues,
  fieldHtml,
  fieldId,
  offeredValues,
  failedRow,
  filterRows,
  repairCounts,
  repairDialogBody,
  replaceStudent,
  rowHtml,
  selectChoice,
  updateRequest,
} from '../../frontend/assets/js/tabs/murid-rules.js';
import { classOptions } from '../../frontend/assets/js/records/kelas.js';
import { rowsHtml } from '../../frontend/assets/js/ui/table.js';
import { KOLOM } from './kolom-murid.mjs';

const tableBodyHtml = (kept, start, end) => (kept.length ? rowsHtml(kept, rowHtml, start, end) : EMPTY_ROW);

const K7A = 'k-7a';
const K7B = 'k-7b';
const K8A = 'k-8a';

function murid(id, fields = {}) {
  return {
    peserta_didik_id: id,
    nm_siswa: `Murid ${id}`,
    nis: `nis-${id}`,
    nisn: `nisn-${id}`,
    jenis_kelamin: 'L',
    rombongan_belajar_id: K7A,
    nm_kelas: '7A',
    tingkat: 7,
    alamat_siswa: 'Jl. Melati',
    status_dalam_kel: 'Anak Kandung',
    anak_ke: '1',
    sekolah_asal: 'SD 1',
    diterima_kelas: 'VII',
    alamat_ortu: 'Jl. Melati',
    telepon_ortu: '0812',
    alamat_wali: '',
    telepon_wali: '',
    ...fields,
  };
}

const list = [
  murid('a', { nm_siswa: 'Bagas Prasetyo', status_dalam_kel: '   ' }),
  murid('b', { nm_siswa: 'ahmad rizki', alamat_ortu: '  ', diterima_kelas: '' }),
  murid('c', { nm_siswa: 'Eka Nurhaliza', rombongan_belajar_id: K7B, nm_kelas: '7B', alamat_ortu: '' }),
  murid('d', { nm_siswa: 'Joko Susilo', rombongan_belajar_id: K8A, nm_kelas: '8A', nis: '0099', nisn: '-', status_dalam_kel: '' }),
  murid('e', { nm_siswa: 'Rafi', nis: undefined, nisn: undefined, rombongan_belajar_id: K8A, nm_kelas: '8A', alamat_siswa: '', alamat_ortu: '' }),
];

const ids = (kept) => kept.map((m) => m.peserta_didik_id).join('');

test('filters and search keep students in list order', async (t) => {
  const cases = [
    ['no filter keeps everyone', {}, 'abcde'],
    ['class filter', { kelasId: K8A }, 'de'],
    ['status empty counts blanks as empty', { kondisi: 'status_kosong' }, 'ad'],
    ['admitted grade empty', { kondisi: 'diterima_kosong' }, 'b'],
    ['parents address empty counts blanks as empty', { kondisi: 'ortu_kosong' }, 'bce'],
    ['condition and class together', { kelasId: K7A, kondisi: 'ortu_kosong' }, 'b'],
    ['search is case-insensitive inside names', { search: 'AHMAD' }, 'b'],
    ['search is trimmed', { search: '  joko  ' }, 'd'],
    ['search finds the class name', { search: '7a' }, 'ab'],
    ['search finds a NIS', { search: '0099' }, 'd'],
    ['search finds a NISN', { search: 'nisn-c' }, 'c'],
    ['a missing NIS counts as empty', { search: 'undefined' }, ''],
    ['search across fields joined by a blank', { search: 'susilo 0099' }, 'd'],
    ['search and class together', { search: 'a', kelasId: K7B }, 'c'],
    ['nothing matches', { search: 'zzz' }, ''],
  ];
  for (const [name, filters, expected] of cases) {
    await t.test(name, () => assert.equal(ids(filterRows(list, filters)), expected));
  }
  await t.test('an empty list stays empty', () => assert.deepEqual(filterRows([], { search: 'a' }), []));
});

test('a search typed on and taken back answers as a search from scratch', () => {
  const typed = ['', 'a', 'ah', 'ahm', 'ah', 'a', '', 's', 'su', 'susilo 0099', 'su', '7', '7a'];
  for (const filters of [{}, { kelasId: K7A }, { kondisi: 'ortu_kosong' }]) {
    for (const search of typed) {
      // A copy of the list is a list never searched before.
      assert.equal(ids(filterRows(list, { ...filters, search })), ids(filterRows(list.slice(), { ...filters, search })), `${JSON.stringify(filters)} "${search}"`);
    }
  }
  // A list replaced after a save is searched anew.
  assert.equal(ids(filterRows(list, { search: 'rafi' })), 'e');
  const renamed = list.map((m) => (m.peserta_didik_id === 'e' ? { ...m, nm_siswa: 'Rafa' } : m));
  assert.equal(ids(filterRows(renamed, { search: 'rafi' })), '');
});

test('the count badge', () => {
  assert.equal(countLabel(0), '0 Murid');
  assert.equal(countLabel(25), '25 Murid');
});

test('class filter rebuild', async (t) => {
  const classes = [
    murid('1', { rombongan_belajar_id: K7A, nm_kelas: '7A' }),
    murid('2', { rombongan_belajar_id: '', nm_kelas: '-' }),
    murid('3', { rombongan_belajar_id: K7B, nm_kelas: '' }),
    murid('4', { rombongan_belajar_id: K7A, nm_kelas: 'another name' }),
    murid('5', { rombongan_belajar_id: K8A, nm_kelas: 'R&D <8>' }),
  ];
  await t.test('each class once, first student fixes name and place, empty ids skipped', () => {
    assert.deepEqual(classOptions(classes), [
      { id: K7A, nama: '7A' },
      { id: K7B, nama: '-' },
      { id: K8A, nama: 'R&D <8>' },
    ]);
  });
  await t.test('options are escaped and start with all classes', () => {
    assert.equal(
      classFilter(classes, '').html,
      '<option value="">-- Semua Kelas --</option>' +
        `<option value="${K7A}">7A</option><option value="${K7B}">-</option>` +
        `<option value="${K8A}">R&amp;D &lt;8&gt;</option>`,
    );
  });
  const kept = [
    ['a class still there is kept', K7B, K7B],
    ['a class gone falls back to all', 'k-9a', ''],
    ['all classes stays all', '', ''],
  ];
  for (const [name, remembered, expected] of kept) {
    await t.test(name, () => assert.equal(classFilter(classes, remembered).value, expected));
  }
  await t.test('an empty list leaves only all classes', () => {
    assert.deepEqual(classFilter([], K7A), { html: '<option value="">-- Semua Kelas --</option>', value: '' });
  });
});

test('table body', async (t) => {
  await t.test('no students: one muted row across nine columns', () => {
    assert.equal(tableBodyHtml([]), '<tr><td colspan="9" class="text-center py-4 text-muted">Tidak ada data murid yang cocok.</td></tr>');
  });
  await t.test('the error row escapes the error text', () => {
    assert.equal(failedRow('<x>'), '<tr><td colspan="9" class="text-center text-danger">Gagal memuat data murid: &lt;x&gt;</td></tr>');
  });

  const cells = (m) => {
    const html = tableBodyHtml([m]);
    return [...html.matchAll(/<td[^>]*>(.*?)<\/td>/g)].map((x) => x[1]);
  };
  const full = cells(murid('id-1', { nm_siswa: "O'Neil & <b>", jenis_kelamin: 'P', status_dalam_kel: ' Anak Angkat ' }));
  const empty = cells(
    murid('id-2', {
      nm_siswa: '',
      nis: '',
      nisn: '',
      jenis_kelamin: '',
      nm_kelas: '',
      status_dalam_kel: '  ',
      diterima_kelas: '',
      alamat_ortu: ' ',
    }),
  );
  const rows = [
    ['number', 0, '1', '1'],
    ['name escaped, "-" when empty', 1, 'O&#039;Neil &amp; &lt;b&gt;', '-'],
    ['NIS and NISN', 2, 'nis-id-1 / nisn-id-1', '- / -'],
    ['sex', 3, '<span class="badge badge-soft-danger">P</span>', '<span class="small text-muted">-</span>'],
    ['class', 4, '7A', '-'],
    ['status trimmed', 5, '<span class="badge badge-soft-success">Anak Angkat</span>', '<span class="badge badge-soft-warning">Belum Diatur</span>'],
    ['admitted grade', 6, '<span class="badge badge-soft-success">VII</span>', '<span class="badge badge-soft-warning">Kosong</span>'],
    ['parents address', 7, '<span class="badge badge-soft-success">Terisi</span>', '<span class="badge badge-soft-warning">Kosong</span>'],
  ];
  for (const [name, index, filled, blank] of rows) {
    await t.test(`${name}: filled and empty`, () => {
      assert.equal(full[index], filled);
      assert.equal(empty[index], blank);
    });
  }
  await t.test('sex L is a primary badge', () => {
    assert.equal(cells(murid('x'))[3], '<span class="badge badge-soft-primary">L</span>');
  });
  await t.test('the edit button carries the escaped id', () => {
    assert.match(full[8], /class="btn btn-sm btn-outline-primary btn-edit-murid" data-id="id-1"><i class="bx bx-edit-alt"><\/i>Ubah<\/button>/);
    assert.match(cells(murid('"><x'))[8], /data-id="&quot;&gt;&lt;x"/);
  });
  const numbers = (html) => [...html.matchAll(/<td class="text-center small text-muted">(\d+)<\/td>/g)].map((x) => x[1]);
  await t.test('rows are numbered from 1 in the order given', () => {
    assert.deepEqual(numbers(tableBodyHtml([murid('p'), murid('q'), murid('r')])), ['1', '2', '3']);
  });
  await t.test('a part of the rows keeps the numbers of the whole list', () => {
    const html = tableBodyHtml([murid('p'), murid('q'), murid('r'), murid('s')], 1, 3);
    assert.deepEqual(numbers(html), ['2', '3']);
    assert.match(html, /data-id="q"[\s\S]*data-id="r"/);
  });
});

test('bulk dialog counts come from the whole list', async (t) => {
  await t.test('Perbaiki Pelengkap', () => {
    assert.deepEqual(repairCounts(list), { total: 5, statusKosong: 2, diterimaKosong: 1 });
  });
  await t.test('Isi Alamat Ortu', () => {
    assert.deepEqual(addressCounts(list), { ready: 4, without: 1, ortuKosong: 3 });
  });
  await t.test('an empty list counts zero', () => {
    assert.deepEqual(repairCounts([]), { total: 0, statusKosong: 0, diterimaKosong: 0 });
    assert.deepEqual(addressCounts([]), { ready: 0, without: 0, ortuKosong: 0 });
  });
});

test('bulk dialog bodies', async (t) => {
  const text = (html) => html.replace(/<[^>]+>/g, '|').replace(/\|+/g, '|');
  await t.test('Perbaiki Pelengkap shows zero counts as 0', () => {
    const html = repairDialogBody({ total: 27, statusKosong: 0, diterimaKosong: 7 });
    assert.match(html, /^<div class="text-start small">/);
    assert.equal(
      text(html),
      '|Total murid aktif: |27|' +
        'Status Anak kosong: |0| (diisi |Anak Kandung|)|' +
        'Diterima di Kelas kosong: |7| (diisi |VII|)|' +
        'Data yang sudah terisi sebelumnya tidak akan tertimpa.|',
    );
    assert.match(html, /<p class="text-muted[^"]*">Data yang sudah/);
  });
  const hints = [
    ['students without an address get the Tarik Alamat hint', 3, true],
    ['no hint when every student has an address', 0, false],
  ];
  for (const [name, without, hinted] of hints) {
    await t.test(name, () => {
      const html = addressDialogBody({ ready: 24, without, ortuKosong: 0 });
      assert.ok(text(html).includes('|Siap disalin: |24| murid · Alamat Ortu kosong: |0| murid.|'));
      assert.ok(text(html).startsWith('|Menyalin |Alamat Siswa| ke |Alamat Ortu| untuk murid aktif.|'));
      const hint = `<p class="text-warning">${without} murid belum punya alamat siswa (bisa jalankan <b>Tarik Alamat</b> terlebih dahulu).</p>`;
      assert.equal(html.includes(hint), hinted);
    });
  }
  await t.test('the mode radios: "kosong" chosen, "semua" offered', () => {
    const html = addressDialogBody({ ready: 1, without: 0, ortuKosong: 1 });
    assert.match(html, /<input[^>]*name="swalModeOrtu" id="swalModeOrtuKosong" value="kosong" checked>/);
    assert.match(html, /<input[^>]*name="swalModeOrtu" id="swalModeOrtuSemua" value="semua">/);
    assert.ok(text(html).includes('|Mode Pembaruan|'));
    assert.ok(text(html).includes('|Hanya isi alamat ortu yang masih kosong (direkomendasikan)|'));
    assert.ok(text(html).includes('|Timpa semua alamat ortu|'));
  });
});

test('stored values of the edit dialog selects', async (t) => {
  const STATUS_VALUES = offeredValues(KOLOM.find((k) => k.kunci === 'status_dalam_kel'));
  const ADMITTED_VALUES = offeredValues(KOLOM.find((k) => k.kunci === 'diterima_kelas'));
  const cases = [
    ['an offered status', STATUS_VALUES, 'Anak Tiri', { value: 'Anak Tiri', extra: false }],
    ['no status', STATUS_VALUES, '', { value: '', extra: false }],
    ['a status of blanks counts as not set', STATUS_VALUES, '   ', { value: '', extra: false }],
    ['a missing status', STATUS_VALUES, undefined, { value: '', extra: false }],
    ['another program\'s status is kept as stored', STATUS_VALUES, 'Anak Asuh', { value: 'Anak Asuh', extra: true }],
    ['letter case is not forgiven', STATUS_VALUES, 'anak kandung', { value: 'anak kandung', extra: true }],
    ['surrounding blanks are kept', ADMITTED_VALUES, ' VII ', { value: ' VII ', extra: true }],
    ['an offered grade', ADMITTED_VALUES, 'IX', { value: 'IX', extra: false }],
    ['a grade the select lacks', ADMITTED_VALUES, 'X', { value: 'X', extra: true }],
  ];
  for (const [name, offered, stored, expected] of cases) {
    await t.test(name, () => assert.deepEqual(selectChoice(offered, stored), expected));
  }
});

test('edit dialog values and the save request', async (t) => {
  await t.test('fields of a student without NIS, class or complement row', () => {
    const values = editValues({ peserta_didik_id: 'x1', nm_siswa: '', nis: '', nisn: '0012', nm_kelas: '', alamat_siswa: ' Jl. A ' });
    assert.deepEqual(values, {
      editMuridId: 'x1',
      editMuridNama: '-',
      editMuridNisNisn: '- / 0012',
      editMuridKelas: '-',
      ...Object.fromEntries(KOLOM.map((k) => [fieldId(k.kunci), k.kunci === 'alamat_siswa' ? ' Jl. A ' : ''])),
    });
  });
  await t.test('the request sends the id and every field untrimmed, in the list\'s order', () => {
    const form = { editMuridId: 'x1', editMuridNama: 'not sent', [fieldId('anak_ke')]: ' 3 ', [fieldId('alamat_ortu')]: '  Jl. B  ' };
    const request = updateRequest((id) => form[id] ?? '');
    assert.deepEqual(Object.keys(request), ['peserta_didik_id', ...KOLOM.map((k) => k.kunci)]);
    assert.equal(request.peserta_didik_id, 'x1');
    assert.equal(request.anak_ke, ' 3 ');
    assert.equal(request.alamat_ortu, '  Jl. B  ');
    // Without the list there is no request: the id alone would empty every field.
    assert.equal(updateRequest((id) => form[id] ?? '', []), null);
  });
  await t.test('each field drawn as its kind asks', () => {
    const html = (kunci) => fieldHtml(KOLOM.find((k) => k.kunci === kunci));
    assert.match(html('status_dalam_kel'), /<select id="editMurid-status_dalam_kel"[^>]*><option value="">-- Belum Diatur --<\/option><option value="Anak Kandung">/);
    assert.match(html('anak_ke'), /<input type="number" id="editMurid-anak_ke"[^>]* min="0" max="999" step="1"/);
    assert.match(html('telepon_wali'), /<input type="text" id="editMurid-telepon_wali"/);
    assert.match(html('alamat_ortu'), /<label for="editMurid-alamat_ortu"[^>]*>Alamat Orang Tua<\/label>/);
    assert.match(fieldHtml({ kunci: 'baru', label: 'Baru <b>', jenis: 'teks' }), /col-md-6.*Baru &lt;b&gt;/);
  });
});


test('a saved student row replaces its old one only where it stays in place', async (t) => {
  const cases = [
    ['new complement data: replaced in place', murid('c', { ...list[2], status_dalam_kel: 'Anak Tiri', alamat_ortu: 'Jl. C' }), true],
    ['own address emptied: replaced in place', murid('a', { ...list[0], alamat_siswa: '' }), true],
    ['another class: whole list needed', murid('c', { ...list[2], rombongan_belajar_id: K8A, nm_kelas: '8A', tingkat: 8 }), false],
    ['class renamed: whole list needed', murid('c', { ...list[2], nm_kelas: '7B baru' }), false],
    ['grade changed: whole list needed', murid('c', { ...list[2], tingkat: 8 }), false],
    ['student renamed: whole list needed', murid('c', { ...list[2], nm_siswa: 'Eka N.' }), false],
    ['student not in the list: whole list needed', murid('z'), false],
    ['nothing read: whole list needed', undefined, false],
  ];
  for (const [name, fresh, inPlace] of cases) {
    await t.test(name, () => {
      const before = JSON.stringify(list);
      const replaced = replaceStudent(list, fresh);
      assert.equal(JSON.stringify(list), before, 'the list given is left as it was');
      if (!inPlace) {
        assert.equal(replaced, null);
        return;
      }
      assert.equal(ids(replaced), ids(list));
      const at = list.findIndex((m) => m.peserta_didik_id === fresh.peserta_didik_id);
      assert.equal(replaced[at], fresh);
      assert.deepEqual(replaced.filter((_, i) => i !== at), list.filter((_, i) => i !== at));
    });
  }
});
