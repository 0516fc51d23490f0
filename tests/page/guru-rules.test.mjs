import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  EMPTY_ROW,
  LOADING_ROW,
  LOCAL_LOADING_ROW,
  deleteConfirm,
  failedRow,
  filterRows,
  localBodyHtml,
  localFailedRow,
  localOnly,
  rowHtml,
  saveArgs,
  statusBadge,
} from '../../frontend/assets/js/tabs/guru-rules.js';
import { displayName } from '../../frontend/assets/js/records/guru.js';
import { confirmSettings } from '../../frontend/assets/js/ui/dialog-settings.js';
import { rowsHtml } from '../../frontend/assets/js/ui/table.js';

function guru(id, fields = {}) {
  const lokal = fields.is_lokal ?? false;
  return {
    ptk_id: id,
    nama: `Guru ${id}`,
    nip: `nip-${id}`,
    nuptk: `nuptk-${id}`,
    jenis_kelamin: 'L',
    jenis_ptk_id: 92,
    status_keaktifan_id: lokal ? 3 : 1,
    soft_delete: 0,
    gelar_depan: '',
    gelar_belakang: '',
    nama_lengkap: `Guru ${id}`,
    is_lokal: lokal,
    status_teks: 'Dapodik',
    ...fields,
  };
}

const list = [
  guru('a', { nama: 'Suryanto', nama_lengkap: 'Drs. Suryanto, M.Pd.', nip: '197203151998031004', nuptk: '4647750652200013' }),
  guru('b', { nama: 'Rina Marlina', nama_lengkap: '', nip: '-', nuptk: '2053763664300033' }),
  guru('c', { nama: 'Fitri Handayani', nama_lengkap: 'Fitri Handayani, S.Pd.', nip: '-', nuptk: '-', is_lokal: true }),
  guru('d', { nama: 'Agustinus', nama_lengkap: 'AGUS FIRMANSYAH', nip: '', nuptk: '5441768669130082' }),
];

const ids = (kept) => kept.map((g) => g.ptk_id).join('');

test('the search keeps teachers in list order', async (t) => {
  const cases = [
    ['empty text keeps everyone', '', 'abcd'],
    ['blanks only keep everyone', '   ', 'abcd'],
    ['the name with titles is searched', 'drs.', 'a'],
    ['a back title is found', 's.pd', 'c'],
    ['the bare name when the full name is empty', 'marlina', 'b'],
    ['upper-case text is found by lower-case typing', 'agus f', 'd'],
    ['the bare name is not searched when a full name exists', 'agustinus', ''],
    ['upper-case typing finds mixed-case text', 'FITRI', 'c'],
    ['the text is trimmed', '  rina  ', 'b'],
    ['part of a NIP', '19980310', 'a'],
    ['part of a NUPTK', '5441768', 'd'],
    ['"-" matches the teachers whose NIP or NUPTK reads "-"', '-', 'bc'],
    ['nothing matches', 'zzz', ''],
  ];
  for (const [name, search, expected] of cases) {
    await t.test(name, () => assert.equal(ids(filterRows(list, search)), expected));
  }
  await t.test('no list gives an empty result', () => assert.deepEqual(filterRows(undefined, 'a'), []));
});

test('the name shown', () => {
  assert.equal(displayName(list[0]), 'Drs. Suryanto, M.Pd.');
  assert.equal(displayName(list[1]), 'Rina Marlina');
});

test('status badge from is_lokal and soft_delete, never status_teks', async (t) => {
  const cases = [
    ['Dapodik', guru('x', { status_teks: 'Aktif (Lokal)' }), 'primary', 'bx-check-double', 'Dapodik'],
    ['local active', guru('x', { is_lokal: true, soft_delete: 0, status_teks: 'Dapodik' }), 'success', 'bx-check-circle', 'Aktif (Lokal)'],
    ['local pending', guru('x', { is_lokal: true, soft_delete: 1 }), 'warning', 'bx-time-five', 'Pending (Lokal)'],
    ['local with another value is pending', guru('x', { is_lokal: true, soft_delete: 7 }), 'warning', 'bx-time-five', 'Pending (Lokal)'],
  ];
  for (const [name, g, kind, icon, text] of cases) {
    await t.test(name, () => {
      assert.equal(statusBadge(g), `<span class="badge badge-soft-${kind}"><i class="bx ${icon} me-1"></i>${text}</span>`);
    });
  }
});

test('teacher table rows', async (t) => {
  const cells = (g) => [...rowHtml(g, 7).matchAll(/<td[^>]*>(.*?)<\/td>/g)].map((x) => x[1]);
  await t.test('a Dapodik teacher', () => {
    assert.deepEqual(cells(list[0]), [
      '7',
      '<span class="fw-bold text-dark">Drs. Suryanto, M.Pd.</span>',
      '197203151998031004',
      '4647750652200013',
      '<span class="badge badge-soft-primary">L</span>',
      '<span class="badge badge-soft-primary"><i class="bx bx-check-double me-1"></i>Dapodik</span>',
    ]);
  });
  await t.test('a local teacher gets the LOKAL badge after the name', () => {
    assert.equal(
      cells(list[2])[1],
      '<span class="fw-bold text-dark">Fitri Handayani, S.Pd.</span><span class="badge badge-soft-info ms-2" style="font-size: 0.65rem;">LOKAL</span>',
    );
  });
  await t.test('empty texts show "-", data text is escaped', () => {
    const c = cells(guru('y', { nama: "O'Neil & <b>", nama_lengkap: '', nip: '', nuptk: '', jenis_kelamin: '' }));
    assert.deepEqual(c.slice(1, 5), [
      '<span class="fw-bold text-dark">O&#039;Neil &amp; &lt;b&gt;</span>',
      '-',
      '-',
      '<span class="small text-muted">-</span>',
    ]);
  });
  await t.test('sex P is a danger badge', () => {
    assert.equal(cells(guru('z', { jenis_kelamin: 'P' }))[4], '<span class="badge badge-soft-danger">P</span>');
  });
  await t.test('rows are numbered from 1 in the order given', () => {
    const numbers = [...rowsHtml(list, rowHtml).matchAll(/<td class="text-center small text-muted">(\d+)<\/td>/g)].map((x) => x[1]);
    assert.deepEqual(numbers, ['1', '2', '3', '4']);
  });
});

test('teacher table message rows', () => {
  assert.equal(EMPTY_ROW, '<tr><td colspan="6" class="text-center py-4 text-muted">Tidak ada data guru.</td></tr>');
  assert.match(LOADING_ROW, /^<tr><td colspan="6" class="text-center py-4 text-muted"><span class="spinner-border spinner-border-sm[^>]*><\/span>Memuat daftar guru\.\.\.<\/td><\/tr>$/);
  assert.equal(failedRow('<x>'), '<tr><td colspan="6" class="text-center text-danger">Gagal memuat data: &lt;x&gt;</td></tr>');
});

test('local-teacher dialog', async (t) => {
  const aktif = guru('l1', { nama: 'Fitri', nama_lengkap: 'Fitri, S.Pd.', nip: '-', is_lokal: true, soft_delete: 0 });
  const pending = guru('l2', { nama: "Rudi O'Hara", nama_lengkap: "Drs. Rudi O'Hara", nip: '1991', is_lokal: true, soft_delete: 1 });
  const cells = (html) => [...html.matchAll(/<td[^>]*>(.*?)<\/td>/g)].map((x) => x[1]);

  await t.test('only local teachers, in the order received', () => {
    assert.deepEqual(localOnly([list[0], pending, list[1], aktif]).map((g) => g.ptk_id), ['l2', 'l1']);
    assert.deepEqual(localOnly(null), []);
  });
  await t.test('an active teacher: badge, "Nonaktifkan" to 1, no delete button', () => {
    assert.deepEqual(cells(localBodyHtml([aktif])), [
      '<div class="fw-bold text-dark">Fitri, S.Pd.</div><div class="small text-muted">NIP: -</div>',
      '<span class="badge bg-success">Aktif</span><button type="button" class="btn btn-sm btn-outline-warning ms-2 btn-toggle-lokal" data-id="l1" data-nilai="1">Nonaktifkan</button>',
      '<span class="text-muted">-</span>',
    ]);
  });
  await t.test('a pending teacher: "Aktifkan" to 0 and a delete button with the name without titles', () => {
    assert.deepEqual(cells(localBodyHtml([pending])), [
      '<div class="fw-bold text-dark">Drs. Rudi O&#039;Hara</div><div class="small text-muted">NIP: 1991</div>',
      '<span class="badge bg-secondary">Pending</span><button type="button" class="btn btn-sm btn-outline-success ms-2 btn-toggle-lokal" data-id="l2" data-nilai="0">Aktifkan</button>',
      '<button type="button" class="btn btn-sm btn-outline-danger btn-hapus-lokal" data-id="l2" data-nama="Rudi O&#039;Hara"><i class="bx bx-trash"></i>Hapus</button>',
    ]);
  });
  await t.test('no local teachers: one row', () => {
    assert.equal(localBodyHtml([list[0]]), '<tr><td colspan="3" class="text-center py-4 text-muted">Belum ada guru lokal yang terdaftar.</td></tr>');
    assert.equal(localBodyHtml([]), localBodyHtml(undefined));
  });
  await t.test('loading and error rows', () => {
    assert.match(LOCAL_LOADING_ROW, /^<tr><td colspan="3" [^>]*><span class="spinner-border[^>]*><\/span>Memuat data\.\.\.<\/td><\/tr>$/);
    assert.equal(localFailedRow('a & b'), '<tr><td colspan="3" class="text-center text-danger">Gagal memuat: a &amp; b</td></tr>');
  });
});

test('the delete confirmation', () => {
  const settings = confirmSettings(deleteConfirm("Rudi O'Hara"));
  assert.deepEqual(settings, {
    icon: 'warning',
    titleText: 'Hapus Permanen?',
    text: "Guru Rudi O'Hara akan dihapus permanen dari database.",
    showCancelButton: true,
    confirmButtonText: 'Ya, Hapus!',
    cancelButtonText: 'Batal',
    confirmButtonColor: '#e11d48',
    cancelButtonColor: '#64748b',
    customClass: { popup: 'sv-swal-popup', title: 'sv-swal-title', confirmButton: 'sv-swal-confirm' },
  });
});

test('the add request', async (t) => {
  const cases = [
    [
      'texts trimmed, date as given, order of the operation',
      { nama: '  Budi Santoso ', nip: ' 1990 ', tempatLahir: ' Garut ', tanggalLahir: '1990-02-03', jenisKelamin: 'P' },
      ['Budi Santoso', '1990', 'P', 'Garut', '1990-02-03', '20251'],
    ],
    [
      'a name of blanks goes as an empty text; an empty NIP as ""',
      { nama: '   ', nip: '', tempatLahir: 'Garut', tanggalLahir: '1990-02-03', jenisKelamin: 'L' },
      ['', '', 'L', 'Garut', '1990-02-03', '20251'],
    ],
    ['no sex chosen gives "L"', { nama: 'Budi', nip: '', tempatLahir: 'X', tanggalLahir: '', jenisKelamin: '' }, ['Budi', '', 'L', 'X', '', '20251']],
  ];
  for (const [name, values, expected] of cases) {
    await t.test(name, () => assert.deepEqual(saveArgs(values, '20251'), expected));
  }
});
