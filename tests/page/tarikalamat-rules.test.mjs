import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  CHECK_FAILED,
  RESET_VIEW,
  callFailedView,
  connectionView,
  outcomeView,
  progressView,
} from '../../frontend/assets/js/tabs/tarikalamat-rules.js';

test('the Dapodik box for each check answer', async (t) => {
  const cases = [
    ['connected with addresses', { terhubung: true, pesan: 'x', total_alamat: 412 },
      { badgeClass: 'badge bg-success', badgeText: 'Terhubung', info: '412 alamat murid terdeteksi', hint: '', connected: true }],
    ['connected but the count failed', { terhubung: true, pesan: 'x', total_alamat: 0 },
      { badgeClass: 'badge bg-success', badgeText: 'Terhubung', info: '0 alamat murid terdeteksi', hint: '', connected: true }],
    ['not connected', { terhubung: false, pesan: 'Dapodik tidak terhubung', total_alamat: 0 },
      { badgeClass: 'badge bg-secondary', badgeText: 'Tidak Terhubung', info: 'Dapodik tidak terdeteksi',
        hint: 'Dapodik tidak terpasang di komputer yang sama.', connected: false }],
    ['no answer', null,
      { badgeClass: 'badge bg-secondary', badgeText: 'Tidak Terhubung', info: 'Dapodik tidak terdeteksi',
        hint: 'Dapodik tidak terpasang di komputer yang sama.', connected: false }],
  ];
  for (const [name, status, expected] of cases) {
    await t.test(name, () => assert.deepEqual(connectionView(status), expected));
  }
  await t.test('a failed call leaves the info line and the hint alone', () => {
    assert.deepEqual({ ...CHECK_FAILED }, { badgeClass: 'badge bg-secondary', badgeText: 'Tidak Terhubung', connected: false });
  });
});

test('the progress card for each event', async (t) => {
  const cases = [
    ['connecting: no counter, no detail, no bar text', { persen: 0, berhasil: 0, total: 0, pesan: 'Menghubungkan ke database Dapodik...' },
      { width: '0%', barText: '', persenText: '0%', status: 'Menghubungkan ke database Dapodik...' }],
    ['5 %: a bar without text', { persen: 5, berhasil: 0, total: 0, pesan: 'Mengambil data alamat murid dari Dapodik...' },
      { width: '5%', barText: '', persenText: '5%', status: 'Mengambil data alamat murid dari Dapodik...' }],
    ['10 %: the first bar with text', { persen: 10, berhasil: 3, total: 100, pesan: 'Memproses 10 dari 100 murid (10%)...' },
      { width: '10%', barText: '10%', persenText: '10%', status: 'Memproses 10 dari 100 murid (10%)...',
        counter: '3 / 100 murid', detail: 'Sedang memproses... 3 data berhasil diperbarui.' }],
    ['40 %', { persen: 40, berhasil: 40, total: 120, pesan: 'Memproses 48 dari 120 murid (40%)...' },
      { width: '40%', barText: '40%', persenText: '40%', status: 'Memproses 48 dari 120 murid (40%)...',
        counter: '40 / 120 murid', detail: 'Sedang memproses... 40 data berhasil diperbarui.' }],
    ['finished', { persen: 100, berhasil: 27, total: 28, pesan: 'Selesai! Berhasil menyinkronkan 27 alamat murid.' },
      { width: '100%', barText: '100%', persenText: '100%', status: 'Selesai! Berhasil menyinkronkan 27 alamat murid.',
        counter: '27 / 28 murid', detail: 'Sedang memproses... 27 data berhasil diperbarui.' }],
    ['markup in a message stays text', { persen: 1, berhasil: 0, total: 0, pesan: '<b>x</b>' },
      { width: '1%', barText: '', persenText: '1%', status: '<b>x</b>' }],
  ];
  for (const [name, event, expected] of cases) {
    await t.test(name, () => assert.deepEqual(progressView(event), expected));
  }
});

test('a confirmed pull starts from 3 % with an empty counter', () => {
  assert.deepEqual({ ...RESET_VIEW }, {
    width: '3%', barText: '', persenText: '3%', status: 'Menghubungkan ke database Dapodik...',
    detail: 'Menyiapkan proses sinkronisasi...', counter: '0 / 0',
  });
});

const SUCCESS_CLASS = 'alert alert-success mt-3 p-3 border-0 radius-10 d-flex align-items-center shadow-sm';
const DANGER_CLASS = 'alert alert-danger mt-3 p-3 border-0 radius-10 d-flex align-items-center shadow-sm';

test('the outcome of a pull', async (t) => {
  await t.test('success: full bar, green box, success toast', () => {
    const message = 'Proses penarikan alamat selesai! Total 27 dari 28 alamat murid berhasil disinkronkan ke Wirantu.';
    const view = outcomeView({ status: 'success', message });
    assert.equal(view.boxClass, SUCCESS_CLASS);
    assert.equal(view.boxHtml,
      '<i class="bx bx-check-circle fs-1 text-success me-3"></i>' +
      '<div><h6 class="mb-1 fw-bold text-success">Sinkronisasi Alamat Sukses!</h6>' +
      `<div class="small text-secondary">${message}</div></div>`);
    assert.deepEqual(view.progress, { width: '100%', barText: '100%', persenText: '100%', status: 'Sinkronisasi Selesai!', detail: message });
    assert.deepEqual(view.toast, ['Berhasil', message, 'success']);
  });
  const failures = [
    ['the warning is shown as a failure', { status: 'warning', message: 'Tidak ada data alamat yang dapat ditarik dari Dapodik.' },
      'Tidak ada data alamat yang dapat ditarik dari Dapodik.'],
    ['an error', { status: 'error', message: 'Gagal membaca query Dapodik: x' }, 'Gagal membaca query Dapodik: x'],
    ['an error without a message', { status: 'error', message: '' }, 'Gagal melakukan sinkronisasi alamat.'],
    ['no answer', undefined, 'Gagal melakukan sinkronisasi alamat.'],
  ];
  for (const [name, answer, text] of failures) {
    await t.test(name, () => {
      const view = outcomeView(answer);
      assert.equal(view.boxClass, DANGER_CLASS);
      assert.match(view.boxHtml, /^<i class="bx bx-error-circle fs-1 text-danger me-3"><\/i>/);
      assert.match(view.boxHtml, /<h6 class="mb-1 fw-bold text-danger">Gagal Sinkronisasi<\/h6>/);
      assert.ok(view.boxHtml.includes(`<div class="small text-secondary">${text}</div>`), view.boxHtml);
      assert.equal(view.progress, undefined, 'the card keeps the last event');
      assert.deepEqual(view.toast, ['Gagal', text, 'error']);
    });
  }
  await t.test('the call itself failed', () => {
    const view = callFailedView('koneksi <putus>');
    assert.equal(view.boxClass, DANGER_CLASS);
    assert.match(view.boxHtml, /Terjadi Kesalahan<\/h6><div class="small text-secondary">koneksi &lt;putus&gt;<\/div>/);
    assert.deepEqual(view.toast, ['Error', 'Terjadi kesalahan: koneksi <putus>', 'error']);
  });
  await t.test('messages are escaped in the box', () => {
    const view = outcomeView({ status: 'error', message: '<img src=x onerror=alert(1)>' });
    assert.ok(!view.boxHtml.includes('<img'), view.boxHtml);
    assert.ok(view.boxHtml.includes('&lt;img src=x onerror=alert(1)&gt;'));
  });
});
