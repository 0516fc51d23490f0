// One round of pictures at one screen size, run by scripts/screenshots:
//
//   node scripts/screenshots.mjs OUT_DIR WxH :DISPLAY
//
// Drives the real program through the end-to-end harness against the fixture
// database and grabs the whole X screen with ImageMagick's import after each
// step, so the pictures show the window as it is drawn, not a page render.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { dropFixtureCopy, makeFixtureCopy, psql, testDbEnv, sleep, tempDir } from '../tests/e2e/harness.mjs';
import { AppPage } from '../tests/e2e/page.mjs';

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


let app;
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

// Waits until no CSS transition runs on the page (a hover shade, say).
async function transitionsDone() {
  await page.waitForFunction(() => document.getAnimations().every((a) => !(a instanceof CSSTransition) || a.playState !== 'running'));
  await frames(2);
}

function shot(name) {
  const file = path.join(outDir, `${size}-${name}.png`);
  execFileSync('import', ['-display', display, '-window', 'root', file]);
  console.log(`  ${file}`);
}

// Waits until a dialog and its icon have finished their opening animations.
async function dialogOpen() {
  await app.dialog();
  await frames(10);
}

async function closeDialogs() {
  await app.closeDialogs();
  await frames(10);
}

const fillLogin = (user, password) => app.fillLogin(user, password);

// Moves the pointer in small steps towards (x, y), as a hand would.
async function glide(from, to, steps) {
  for (let i = 1; i <= steps; i++) {
    const t = i / steps;
    await page.mouse.move(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
    await frames(2);
  }
}

// Each round works on a fresh copy of the fixture: a round that found the
// addresses already pulled by the round before would have a pull that
// changes nothing, whose history entry cannot be undone (so no undo
// confirmation to take a picture of).
const copy = `shots_${size}_${process.pid}`;
const copyEnv = makeFixtureCopy(env, copy);
try {
  app = await AppPage.start({ env: copyEnv, screen: size });
  page = app.page;
  await page.evaluate(() => document.fonts.ready);
  // The window shows itself once the page has loaded and maximises shortly
  // after: wait until the page fills the screen.
  const [width, height] = size.split('x').map(Number);
  await page.waitForFunction((w, h) => window.innerWidth >= w - 40 && window.innerHeight >= h - 120, { timeout: 15000 }, width, height);
  await frames(10);

  // Login view with the spotlight: the pointer drifts over the card's area.
  const card = await app.shell.loginCardBox();
  const start = { x: card.x - 120, y: card.y + card.h * 0.2 };
  const rest = { x: card.x + 24, y: card.y + card.h * 0.3 };
  await page.mouse.move(start.x, start.y);
  await glide(start, rest, 12);
  await frames(40);
  shot('login-spotlight');

  // The warning toast of a blank user id.
  await fillLogin('   ', 'apa saja');
  await app.submitLogin();
  await app.toastShown();
  await frames(10);
  shot('toast');
  await closeDialogs();

  // A refused login: the status line and the alert dialog.
  await fillLogin('admin', 'salah');
  await app.submitLogin();
  await dialogOpen();
  shot('login-refused');
  await closeDialogs();
  shot('login-refused-status');

  // A login: the donation dialog during its countdown, then the application view.
  await fillLogin('admin', 'Rahasia#2025');
  await app.submitLogin();
  await app.shell.waitDonationPicture();
  await frames(10);
  shot('donation');
  await closeDialogs();
  await page.mouse.move(5, 5);
  await frames(10);
  await app.dashboard.cardRead();
  await frames(10);
  shot('app');

  // The examples of one readiness check.
  await app.dashboard.pressCheck('alamat_ortu_kosong', 'contoh');
  await dialogOpen();
  shot('kesiapan-contoh');
  await closeDialogs();

  // The pointer over a navigation entry that is not active.
  const nav = await app.shell.navCentre('guru');
  await page.mouse.move(nav.x, nav.y);
  await transitionsDone();
  shot('app-nav-hover');
  await page.mouse.move(5, 5);

  // The student tab and its edit dialog.
  await page.mouse.move(5, 5);
  await app.murid.open();
  await transitionsDone();
  await frames(10);
  shot('murid');
  await app.murid.openEdit();
  await frames(10);
  shot('murid-edit');
  await app.murid.closeDialog('edit');
  // The fill-in sheets' chooser: classes and paper (cancelled).
  await app.murid.click('lembarIsian');
  await dialogOpen();
  shot('murid-lembar-isian');
  await app.cancel();

  // The teacher tab, its add dialog (filled in), the local-teacher dialog
  // and its delete confirmation (cancelled: nothing is written).
  await app.guru.open();
  await transitionsDone();
  await frames(10);
  shot('guru');
  await app.guru.openAdd();
  await app.guru.fillAdd({ nama: 'Budi Santoso', tempat: 'Garut', tanggal: '1990-02-03' });
  await page.mouse.move(5, 5);
  await frames(10);
  shot('guru-tambah');
  await app.guru.closeDialog('tambah');
  await app.guru.openLocal();
  await frames(10);
  shot('guru-kelola');
  await app.guru.pressFirstDelete();
  await dialogOpen();
  shot('guru-hapus');
  await app.cancel();
  await app.guru.closeDialog('kelola');

  // The homeroom tab and its dialog, its pick list filled from the teacher
  // list that the login preloads.
  await app.until(() => app.teachers(), (list) => list.length > 0);
  await app.kelas.open();
  await transitionsDone();
  await frames(10);
  shot('kelas');
  await app.kelas.openEdit();
  await frames(10);
  shot('kelas-edit');
  await app.kelas.closeDialog('edit');

  // The assignment tab, then one class's subjects and the dialog of a
  // subject without a teacher.
  await app.pembelajaran.open();
  await transitionsDone();
  await frames(10);
  shot('pembelajaran');
  await app.pembelajaran.choose('kelas', (await app.pembelajaran.optionTexts('kelas'))[1]);
  await frames(10);
  shot('pembelajaran-filter');
  await app.pembelajaran.openEdit();
  await frames(10);
  shot('pembelajaran-edit');
  await app.pembelajaran.closeDialog('edit');

  // The membership tab with three ticked rows and a chosen target, then its
  // move dialog with a target chosen.
  await app.anggotakelas.open();
  await transitionsDone();
  await app.anggotakelas.tickRange(1, 4);
  await app.anggotakelas.choose('tujuan', '8A (Tingkat 8)');
  await page.mouse.move(5, 5);
  await transitionsDone();
  shot('anggotakelas');
  await app.anggotakelas.openMove();
  await app.anggotakelas.choose('tujuanPindah', '9A (Tingkat 9)');
  await frames(10);
  shot('anggotakelas-pindah');
  await app.anggotakelas.closeDialog('pindah');
  await app.dashboard.open();

  // The address pull tab: the connection check, its confirmation, the
  // progress card during a pull and the result afterwards. Each address
  // write is slowed by a trigger on the fixture copy so that a picture can
  // be taken while the pull runs; the trigger goes again afterwards.
  await app.tarikalamat.open();
  await app.tarikalamat.checked();
  await transitionsDone();
  shot('tarikalamat');
  await app.tarikalamat.pressStart();
  await frames(10);
  shot('tarikalamat-confirm');
  psql(env, copy, `CREATE FUNCTION lambat() RETURNS trigger LANGUAGE plpgsql AS $$
    BEGIN PERFORM pg_sleep(0.5); RETURN NEW; END $$;
    CREATE TRIGGER lambat BEFORE UPDATE ON tabel_siswa FOR EACH ROW EXECUTE FUNCTION lambat()`);
  try {
    await app.confirm();
    // The first counted step comes after ten rows; the last one about nine
    // seconds later, time enough for the picture even on a busy machine.
    await app.tarikalamat.waitCounted(28);
    await frames(3);
    shot('tarikalamat-progress');
    // The screen may lag behind the page by a few frames while the striped
    // bar animates; the toast closes itself after 3.5 s, the box stays.
    await app.toastVisible();
    await frames(10);
    shot('tarikalamat-done');
    await closeDialogs();
  } finally {
    psql(env, copy, 'DROP TRIGGER lambat ON tabel_siswa; DROP FUNCTION lambat()');
  }
  await app.dashboard.open();

  // The history tab after the pull, the pull's detail with each student's
  // address before and after (its first row shown as one whose write may
  // not have landed, as when the connection breaks while it is sent), and
  // the undo's confirmation (cancelled: nothing is written).
  execFileSync('sqlite3', [path.join(app.dataDir, 'riwayat.sqlite'),
    'UPDATE baris SET ragu = 1 WHERE entri_id = (SELECT MAX(id) FROM entri) AND urutan = 1']);
  await app.riwayat.open();
  await page.mouse.move(5, 5);
  await transitionsDone();
  await frames(10);
  shot('riwayat');
  await app.riwayat.openDetail();
  await frames(10);
  shot('riwayat-detail');
  await app.riwayat.pressUndo();
  await frames(10);
  shot('riwayat-batalkan');
  await app.cancel();
  await app.riwayat.closeDetail();
  // The backups tab after one backup made by hand, checked.
  await app.cadangan.open();
  await app.cadangan.click('cadangkan');
  await app.toast();
  await closeDialogs();
  await app.cadangan.click('periksa');
  await app.dialog();
  await closeDialogs();
  await app.cadangan.firstChecked();
  await app.cadangan.backups();
  await frames(10);
  shot('cadangan');
  await app.dashboard.open();

  // The logout confirmation.
  await app.shell.pressLogout();
  await dialogOpen();
  shot('confirm-logout');
  // A dialog button under the pointer keeps its colour.
  await app.shell.buttonColourUnderPointer('confirm');
  await transitionsDone();
  shot('confirm-logout-hover');
  await closeDialogs();
} finally {
  await app?.stop();
  app = null;
  dropFixtureCopy(env, copy);
}

// Connection settings: a program whose settings file holds a wrong
// report-card password. The notice on the login view, the dialog after a
// failed and after a passed test, the saved settings and the filled lists.
const dataDir = tempDir();
try {
  fs.writeFileSync(
    path.join(dataDir, 'sorvanta.conf'),
    [
      'SORVANTA_RAPOR_HOST=127.0.0.1',
      `SORVANTA_RAPOR_PORT=${env.SORVANTA_RAPOR_PORT}`,
      'SORVANTA_RAPOR_USER=postgres',
      'SORVANTA_RAPOR_DBNAME=dbraporkemdikbud25',
      'SORVANTA_RAPOR_PASSWORD=sandi-lama',
      '',
    ].join('\n'),
    { mode: 0o600 },
  );
  const unset = ['HOST', 'PORT', 'USER', 'PASSWORD', 'DBNAME'].map((k) => `SORVANTA_RAPOR_${k}`);
  app = await AppPage.start({ env, unset: [...unset, 'PGPASSWORD'], dataDir, screen: size });
  page = app.page;
  await page.evaluate(() => document.fonts.ready);
  const [width, height] = size.split('x').map(Number);
  await page.waitForFunction((w, h) => window.innerWidth >= w - 40 && window.innerHeight >= h - 120, { timeout: 15000 }, width, height);
  await app.waitForConnectionNotice(true);
  await page.mouse.move(5, 5);
  await frames(40);
  shot('koneksi-notice');

  await app.openConnectionSettings('notice');
  await app.testConnection('rapor');
  await app.testConnection('dapodik');
  await frames(10);
  shot('koneksi-dialog-gagal');

  await app.fillConnection('rapor', { port: '0', dbname: '' });
  await app.testConnection('rapor');
  await frames(10);
  shot('koneksi-dialog-isian');

  await app.fillConnection('rapor', { port: env.SORVANTA_RAPOR_PORT, dbname: 'dbraporkemdikbud25', password: env.SORVANTA_RAPOR_PASSWORD });
  await app.testConnection('rapor');
  await frames(10);
  shot('koneksi-dialog-berhasil');

  // A success toast's icon animates longer than the toast stays: wait for
  // the toast itself, and take the picture before it closes by itself.
  await app.pressSaveConnection('rapor');
  await app.toastVisible();
  await frames(4);
  shot('koneksi-simpan');
  await closeDialogs();
  await app.closeConnectionSettings();
  await app.waitForConnectionNotice(false);
  await app.until(() => app.schoolChoices(), (list) => list[0] !== '(Tidak ada sekolah)');
  await frames(20);
  shot('koneksi-terhubung');
} finally {
  await app?.stop();
  fs.rmSync(dataDir, { recursive: true, force: true });
}
