// The page shell in the real program without a database: start-up, the
// login view's pick lists and form rules, the backdrop's frame scheduling and
// the page's error hooks.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { freePort, sleep, VERSION } from './harness.mjs';
import { AppPage } from './page.mjs';

let app;
let page;

const framesRequested = () =>
  page.evaluate(async () => (await import('/assets/js/ui/backdrop.js')).requestedFrames());

before(async () => {
  // The report-card settings point at a closed port: every lookup answers empty.
  app = await AppPage.start({ env: { SORVANTA_RAPOR_PORT: String(await freePort()) } });
  page = app.page;
});

after(async () => {
  await app?.stop();
});

test('start-up logs its steps and leaves the login view ready', async () => {
  const log = app.log();
  const steps = [
    '[FRONTEND-INFO] Memuat data awal login (Sekolah & Semester)...',
    '[FRONTEND-INFO] Data dropdown login selesai dimuat. Semester aktif: ',
  ];
  let from = 0;
  for (const step of steps) {
    const at = log.indexOf(step, from);
    assert.ok(at >= 0, `missing or out of order: ${step}`);
    from = at;
  }
  const view = await page.evaluate(() => ({
    login: document.getElementById('view-login').classList.contains('d-flex'),
    app: document.getElementById('view-app').classList.contains('d-none'),
    version: [document.getElementById('loginVersion').textContent, document.getElementById('footerVersionApp').textContent],
    lang: document.documentElement.lang,
    title: document.title,
  }));
  assert.deepEqual(view, {
    login: true,
    app: true,
    version: [`v${VERSION}`, `v${VERSION}`],
    lang: 'id',
    title: 'Sorvanta Wirantu Helper',
  });
});

// Runs before any test touches the page with the pointer: once the pointer is
// in the window the spotlight keeps animating until it leaves.
test('the backdrop requests no frames while the pointer rests, and some when it moves', async () => {
  const resting = await framesRequested();
  await sleep(500);
  assert.equal(await framesRequested(), resting, 'no frames while nothing moves');

  await page.mouse.move(640, 400);
  await page.mouse.move(652, 408);
  assert.ok((await framesRequested()) > resting, 'a pointer move asks for frames');
  await page.waitForFunction(() => /scale\(1\.06\)/.test(document.getElementById('login-parallax-bg').style.transform));
});

test('cards and the top bar are blurred only where the web view draws with a GPU', async () => {
  const look = () =>
    page.evaluate(async () => {
      const { drawsWithGpu } = await import('/assets/js/ui/theme.js');
      const blur = (el) => getComputedStyle(el).backdropFilter;
      return {
        gpu: drawsWithGpu(),
        marked: document.documentElement.classList.contains('sv-blur'),
        card: blur(document.querySelector('#view-app .card')),
        navbar: blur(document.querySelector('#view-app .navbar')),
      };
    });
  const now = await look();
  assert.equal(now.marked, now.gpu, 'the class follows what the web view can do');
  if (!now.gpu) assert.deepEqual([now.card, now.navbar], ['none', 'none']);

  await page.evaluate(() => document.documentElement.classList.add('sv-blur'));
  const blurred = await look();
  assert.deepEqual([blurred.card, blurred.navbar], ['blur(12px)', 'blur(12px)']);
  await page.evaluate((gpu) => document.documentElement.classList.toggle('sv-blur', gpu), now.gpu);
});

test('empty lookups give the empty-value options, which keep the form from being sent', async () => {
  const form = await page.evaluate(() => ({
    sekolah: [...document.querySelectorAll('#sekolahid option')].map((o) => [o.value, o.text]),
    semester: [...document.querySelectorAll('#semester option')].map((o) => [o.value, o.text]),
  }));
  assert.deepEqual(form, {
    sekolah: [['', '(Tidak ada sekolah)']],
    semester: [['', '(Tidak ada semester)']],
  });
  await app.fillLogin('admin', 'rahasia');
  await app.submitLogin();
  await sleep(300);
  const after = await page.evaluate(() => ({
    valid: document.getElementById('frm-data').checkValidity(),
    button: document.getElementById('btnMasuk').textContent.trim(),
  }));
  assert.deepEqual(after, { valid: false, button: 'Masuk Aplikasi' });
  assert.doesNotMatch(app.log(), /Mengirim request DoLogin/);
});

test('the password field masks its text until the toggle is clicked', async () => {
  const look = () =>
    page.evaluate(() => ({
      type: document.getElementById('password').type,
      security: getComputedStyle(document.getElementById('password')).webkitTextSecurity,
      icon: document.getElementById('iconEye').className,
    }));
  assert.deepEqual(await look(), { type: 'text', security: 'disc', icon: 'bx bx-hide' });
  await page.click('#togglePassword');
  assert.deepEqual(await look(), { type: 'text', security: 'none', icon: 'bx bx-show' });
  await page.click('#togglePassword');
  assert.deepEqual(await look(), { type: 'text', security: 'disc', icon: 'bx bx-hide' });
});

test('uncaught errors and unhandled rejections reach the activity log', async () => {
  // Inline scripts run as the page's own, so their errors are not muted.
  await page.evaluate(() => {
    const script = document.createElement('script');
    script.textContent = `
      setTimeout(() => { throw new Error('uji kait galat'); });
      Promise.reject(new Error('uji kait penolakan'));`;
    document.head.append(script);
  });
  await app.waitForLog(/\[FRONTEND-ERROR\] JS Error: .*uji kait galat at .*:\d+:\d+/);
  await app.waitForLog(/\[FRONTEND-ERROR\] Unhandled Promise Rejection: Error: uji kait penolakan/);
});

test('dialog buttons keep their colour under the pointer and while waiting', async () => {
  const background = (selector) => page.$eval(selector, (el) => getComputedStyle(el).backgroundColor);
  await page.evaluate(async () => {
    const { confirmDialog } = await import('/assets/js/ui/notify.js');
    confirmDialog({ title: 'Uji', text: 'Warna tombol', confirmText: 'Ya, Keluar', destructive: true });
  });
  await app.dialog();
  await page.hover('.swal2-confirm');
  assert.equal(await background('.swal2-confirm'), 'rgb(225, 29, 72)');
  await page.hover('.swal2-cancel');
  assert.equal(await background('.swal2-cancel'), 'rgb(100, 116, 139)');
  await app.closeDialogs();

  // The donation dialog's button is disabled during its countdown.
  await page.evaluate(async () => (await import('/assets/js/ui/donation.js')).openDonation(5));
  await app.dialog('.swal2-popup .sv-qris-img');
  await page.hover('.swal2-confirm');
  const button = await page.$eval('.swal2-confirm', (el) => [el.disabled, getComputedStyle(el).backgroundColor]);
  assert.deepEqual(button, [true, 'rgb(37, 99, 235)']);
  await app.closeDialogs();
});
