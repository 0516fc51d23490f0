import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dialogKind } from '../../frontend/assets/js/ui/kinds.js';
import {
  alertSettings,
  confirmSettings,
  donationButtonLabel,
  donationSettings,
  toastSettings,
} from '../../frontend/assets/js/ui/dialog-settings.js';

test('dialog kinds map onto the library icons', async (t) => {
  const cases = [
    ['no kind is info', undefined, 'info'],
    ['danger becomes error', 'danger', 'error'],
    ['success stays', 'success', 'success'],
    ['error stays', 'error', 'error'],
    ['warning stays', 'warning', 'warning'],
    ['info stays', 'info', 'info'],
    ['question stays', 'question', 'question'],
    ['unknown kind is info', 'primary', 'info'],
    ['letter case matters', 'Success', 'info'],
  ];
  for (const [name, kind, expected] of cases) {
    await t.test(name, () => assert.equal(dialogKind(kind), expected));
  }
});

test('a toast sits top right, closes itself after 3500 ms and carries texts as text', () => {
  const s = toastSettings('Berhasil', '<b>5</b> murid', 'danger');
  assert.deepEqual(s, {
    toast: true,
    position: 'top-end',
    icon: 'error',
    titleText: 'Berhasil',
    text: '<b>5</b> murid',
    showConfirmButton: false,
    showCloseButton: true,
    timer: 3500,
    timerProgressBar: true,
  });
  assert.equal(toastSettings('T', 'x').icon, 'info');
});

test('an alert has one blue OK button and the page classes', () => {
  const s = alertSettings('Akses Ditolak', 'Aplikasi ini hanya dapat diakses oleh akun Administrator.', 'error');
  assert.equal(s.icon, 'error');
  assert.equal(s.titleText, 'Akses Ditolak');
  assert.equal(s.confirmButtonText, 'OK');
  assert.equal(s.confirmButtonColor, '#2563eb');
  assert.deepEqual(s.customClass, { popup: 'sv-swal-popup', title: 'sv-swal-title', confirmButton: 'sv-swal-confirm' });
  assert.equal(s.showCancelButton, undefined);
});

test('confirmations', async (t) => {
  const cases = [
    ['ordinary action', { title: 'Mulai?', text: 'x', confirmText: 'Ya' }, { icon: 'warning', confirmButtonColor: '#2563eb' }],
    ['leaving the application', { title: 'Konfirmasi Keluar', text: 'x', confirmText: 'Ya, Keluar', destructive: true }, { icon: 'warning', confirmButtonColor: '#e11d48' }],
    ['own icon', { title: 'T', text: 'x', confirmText: 'Ya', icon: 'question' }, { icon: 'question', confirmButtonColor: '#2563eb' }],
  ];
  for (const [name, options, expected] of cases) {
    await t.test(name, () => {
      const s = confirmSettings(options);
      assert.equal(s.icon, expected.icon);
      assert.equal(s.confirmButtonColor, expected.confirmButtonColor);
      assert.equal(s.showCancelButton, true);
      assert.equal(s.cancelButtonText, 'Batal');
      assert.equal(s.cancelButtonColor, '#64748b');
      assert.equal(s.confirmButtonText, options.confirmText);
      assert.equal(s.titleText, options.title);
      assert.deepEqual(s.customClass, { popup: 'sv-swal-popup', title: 'sv-swal-title', confirmButton: 'sv-swal-confirm' });
    });
  }
  await t.test('markup body replaces the text', () => {
    const s = confirmSettings({ title: 'T', html: '<p>x</p>', confirmText: 'Ya' });
    assert.equal(s.html, '<p>x</p>');
    assert.equal('text' in s, false);
  });
});

test('donation dialog', async (t) => {
  const labels = [
    [5, 'Tutup (5)'],
    [1, 'Tutup (1)'],
    [0, 'Tutup'],
  ];
  for (const [seconds, label] of labels) {
    await t.test(`button after ${seconds} s left`, () => assert.equal(donationButtonLabel(seconds), label));
  }
  await t.test('cannot be dismissed from outside and shows the QR image', () => {
    const s = donationSettings('Traktir Kopi Sorvanta', 5);
    assert.equal(s.width, 520);
    assert.equal(s.allowOutsideClick, false);
    assert.equal(s.allowEscapeKey, false);
    assert.equal(s.confirmButtonText, 'Tutup (5)');
    assert.equal(s.confirmButtonColor, '#2563eb');
    assert.match(s.html, /^<img src="\/assets\/images\/qris-sorvanta\.jpeg" alt="QRIS Sorvanta" class="sv-qris-img">$/);
    assert.deepEqual(s.customClass, {
      popup: 'sv-swal-popup',
      title: 'sv-swal-title',
      confirmButton: 'sv-swal-confirm',
      htmlContainer: 'sv-swal-html',
    });
  });
});
