// The page shell in the real program without a database: start-up, the
// login view's pick lists and form rules, the backdrop's frame scheduling and
// the page's error hooks.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { freePort, sleep, VERSION } from './harness.mjs';
import { AppPage } from './page.mjs';

let app;

before(async () => {
  // The report-card settings point at a closed port: every lookup answers empty.
  app = await AppPage.start({ env: { SORVANTA_RAPOR_PORT: String(await freePort()) } });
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
  assert.deepEqual(await app.shell.startView(), {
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
  const resting = await app.shell.framesRequested();
  await sleep(500);
  assert.equal(await app.shell.framesRequested(), resting, 'no frames while nothing moves');

  await app.page.mouse.move(640, 400);
  await app.page.mouse.move(652, 408);
  assert.ok((await app.shell.framesRequested()) > resting, 'a pointer move asks for frames');
  await app.shell.waitPictureScaled();
});

test('cards and the top bar are blurred only where the web view draws with a GPU', async () => {
  const look = () => app.shell.blurLook();
  const now = await look();
  assert.equal(now.marked, now.gpu, 'the class follows what the web view can do');
  if (!now.gpu) assert.deepEqual([now.card, now.navbar], ['none', 'none']);

  await app.shell.setBlurMark(true);
  const blurred = await look();
  assert.deepEqual([blurred.card, blurred.navbar], ['blur(12px)', 'blur(12px)']);
  await app.shell.setBlurMark(now.gpu);
});

test('empty lookups give the empty-value options, which keep the form from being sent', async () => {
  const lists = await app.shell.loginLists();
  assert.deepEqual(lists.sekolah.map(([value, text]) => [value, text]), [['', '(Tidak ada sekolah)']]);
  assert.deepEqual(lists.semester, [['', '(Tidak ada semester)']]);
  await app.fillLogin('admin', 'rahasia');
  await app.submitLogin();
  await sleep(300);
  const form = await app.shell.loginForm();
  assert.deepEqual([form.valid, form.button], [false, 'Masuk Aplikasi']);
  assert.doesNotMatch(app.log(), /Mengirim request DoLogin/);
});

test('the password field masks its text until the toggle is clicked', async () => {
  const look = () => app.shell.passwordLook();
  assert.deepEqual(await look(), { type: 'text', security: 'disc', icon: 'bx bx-hide' });
  await app.shell.togglePassword();
  assert.deepEqual(await look(), { type: 'text', security: 'none', icon: 'bx bx-show' });
  await app.shell.togglePassword();
  assert.deepEqual(await look(), { type: 'text', security: 'disc', icon: 'bx bx-hide' });
});

test('uncaught errors and unhandled rejections reach the activity log', async () => {
  await app.shell.throwFromPage('uji kait galat', 'uji kait penolakan');
  await app.waitForLog(/\[FRONTEND-ERROR\] JS Error: .*uji kait galat at .*:\d+:\d+/);
  await app.waitForLog(/\[FRONTEND-ERROR\] Unhandled Promise Rejection: Error: uji kait penolakan/);
});

test('dialog buttons keep their colour under the pointer and while waiting', async () => {
  await app.shell.openConfirmation({ title: 'Uji', text: 'Warna tombol', confirmText: 'Ya, Keluar', destructive: true });
  assert.equal(await app.shell.buttonColourUnderPointer('confirm'), 'rgb(225, 29, 72)');
  assert.equal(await app.shell.buttonColourUnderPointer('cancel'), 'rgb(100, 116, 139)');
  await app.closeDialogs();

  // The donation dialog's button is disabled during its countdown.
  await app.shell.openDonation(5);
  const colour = await app.shell.buttonColourUnderPointer('confirm');
  assert.deepEqual([(await app.shell.confirmButton()).disabled, colour], [true, 'rgb(37, 99, 235)']);
  await app.closeDialogs();
});

// Bootstrap ignores hide() while a dialog is still opening: a write that
// succeeds that fast must still close its dialog.
test('a dialog asked to close while it opens closes once it has opened', async (t) => {
  await t.test('show, then hide at once: closed, backdrop gone', async () => {
    await app.settingsDialogRequests(['show', 'hide']);
    await app.settingsDialogClosed();
    await app.backdropGone();
  });
  await t.test('show, hide, show again: it stays open', async () => {
    await app.settingsDialogRequests(['show', 'hide', 'show']);
    await sleep(600);
    assert.equal(await app.settingsDialogOpen(), true);
    await app.closeConnectionSettings();
    await app.backdropGone();
  });
});
