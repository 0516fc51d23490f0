// One round of pictures at one screen size, run by scripts/screenshots:
//
//   node scripts/screenshots.mjs OUT_DIR WxH :DISPLAY
//
// Drives the real program through the end-to-end harness against the fixture
// database and grabs the whole X screen with ImageMagick's import after each
// step, so the pictures show the window as it is drawn, not a page render.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { startProgram, testDbEnv, sleep, waitForLog, dialogReady } from '../tests/e2e/harness.mjs';

const [outDir, size, display] = process.argv.slice(2);
if (!outDir || !/^\d+x\d+$/.test(size || '') || !/^:\d+$/.test(display || '')) {
  console.error('usage: node scripts/screenshots.mjs OUT_DIR WxH :DISPLAY');
  process.exit(2);
}
const env = testDbEnv();
if (!env) {
  console.error('screenshots: SORVANTA_TEST_DB_ENV must name the env file of a scripts/test-db cluster');
  process.exit(2);
}


let prog;
let page;

// Lets the page draw a number of frames, then gives the compositor a moment
// to put them on the screen.
async function frames(n) {
  await page.evaluate(
    (count) =>
      new Promise((resolve) => {
        let left = count;
        const step = () => (--left <= 0 ? resolve() : requestAnimationFrame(step));
        requestAnimationFrame(step);
      }),
    n,
  );
  await sleep(150);
}

function shot(name) {
  const file = path.join(outDir, `${size}-${name}.png`);
  execFileSync('import', ['-display', display, '-window', 'root', file]);
  console.log(`  ${file}`);
}

// Waits until a dialog and its icon have finished their opening animations.
async function dialogOpen(selector) {
  await dialogReady(page, selector);
  await sleep(300);
}

async function closeDialogs() {
  await page.evaluate(() => window.Swal && window.Swal.close());
  await page.waitForFunction(() => !document.querySelector('.swal2-container'));
  await frames(10);
}

async function fillLogin(user, password) {
  await page.$eval('#username', (el) => (el.value = ''));
  await page.$eval('#password', (el) => (el.value = ''));
  await page.type('#username', user);
  await page.type('#password', password);
}

// Moves the pointer in small steps towards (x, y), as a hand would.
async function glide(from, to, steps) {
  for (let i = 1; i <= steps; i++) {
    const t = i / steps;
    await page.mouse.move(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
    await frames(2);
  }
}

try {
  prog = await startProgram({ env, screen: size });
  page = prog.page;
  await waitForLog(prog.dataDir, /\[FRONTEND-INFO\] Data dropdown login selesai dimuat\./, 15000);
  await page.evaluate(() => document.fonts.ready);
  // The window shows itself once the page has loaded and maximises shortly
  // after; give it that moment.
  await sleep(4500);

  // Login view with the spotlight: the pointer drifts over the card's area.
  const card = await page.$eval('.card-login', (el) => {
    const r = el.getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height };
  });
  const start = { x: card.x - 120, y: card.y + card.h * 0.2 };
  const rest = { x: card.x + 24, y: card.y + card.h * 0.3 };
  await page.mouse.move(start.x, start.y);
  await glide(start, rest, 12);
  await frames(40);
  shot('login-spotlight');

  // The warning toast of a blank user id.
  await fillLogin('   ', 'apa saja');
  await page.click('#btnMasuk');
  await dialogOpen('.swal2-toast');
  shot('toast');
  await closeDialogs();

  // A refused login: the status line and the alert dialog.
  await fillLogin('admin', 'salah');
  await page.click('#btnMasuk');
  await dialogOpen('.swal2-popup.sv-swal-popup');
  shot('login-refused');
  await closeDialogs();
  shot('login-refused-status');

  // A login: the donation dialog during its countdown, then the application view.
  await fillLogin('admin', 'Rahasia#2025');
  await page.click('#btnMasuk');
  await dialogOpen('.swal2-popup .sv-qris-img');
  await page.waitForFunction(() => document.querySelector('.swal2-popup .sv-qris-img')?.complete);
  await sleep(300);
  shot('donation');
  await closeDialogs();
  await page.mouse.move(5, 5);
  await frames(10);
  shot('app');

  // The pointer over a navigation entry that is not active.
  const nav = await page.$eval('#nav-guru', (el) => {
    const r = el.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  await page.mouse.move(nav.x, nav.y);
  await sleep(400);
  shot('app-nav-hover');
  await page.mouse.move(5, 5);

  // The student tab and its edit dialog.
  await page.click('#nav-murid');
  await page.waitForSelector('#tbodyMurid .btn-edit-murid');
  await sleep(300);
  shot('murid');
  await page.click('#tbodyMurid .btn-edit-murid');
  await page.waitForSelector('#modalEditMurid.show');
  await sleep(2000);
  shot('murid-edit');
  await page.click('#modalEditMurid .btn-close');
  await page.waitForSelector('#modalEditMurid', { hidden: true });
  await page.click('#nav-dashboard');

  // The logout confirmation.
  await page.click('#btnKeluar');
  await dialogOpen('.swal2-popup.sv-swal-popup');
  shot('confirm-logout');
  // A dialog button under the pointer keeps its colour.
  await page.hover('.swal2-confirm');
  await sleep(400);
  shot('confirm-logout-hover');
  await closeDialogs();
} finally {
  await prog?.stop();
}
