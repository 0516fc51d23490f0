// The address pull tab in the real program: the connection check, the
// confirmation, the progress card drawn from the backend's events while the
// pull is still running, the result box and toast, and the start button
// while a pull runs. The pull writes, so the suite owns its report-card
// database; the shared Dapodik database is only read.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { freePort, psql, testDbEnv } from './harness.mjs';
import { AppPage } from './page.mjs';

const DB = `tarikalamat_e2e_${process.pid}`;
const ZAHRA = 'a1000000-0000-4000-8000-000000000001';
const SUCCESS_MESSAGE = 'Proses penarikan alamat selesai! Total 27 dari 28 alamat murid berhasil disinkronkan ke Wirantu.';
const IDLE_LABEL = 'Mulai Tarik Alamat';
const BUSY_LABEL = 'Memproses Sinkronisasi...';

let env;
let app;
let page;

const sql = (statement) => psql(env, DB, statement);
const alamat = (id) => sql(`SELECT COALESCE(alamat_siswa, '<null>') FROM tabel_siswa WHERE peserta_didik_id = '${id}'`);

// ---- The tab's own reads and actions -------------------------------------------

const openTab = (on = app) => on.openTab('tarikalamat');

// Everything the tab shows, as text and classes.
function tabState(on = app) {
  return on.page.evaluate(() => {
    const el = (id) => document.getElementById(id);
    const shown = (id) => getComputedStyle(el(id)).display !== 'none';
    return {
      badge: el('badgeStatusDapo').textContent,
      badgeClass: el('badgeStatusDapo').className,
      info: el('labelDapoInfo').textContent,
      hint: el('hintTarikStatus').textContent,
      wirantu: `${el('badgeStatusWirantu').className} ${el('badgeStatusWirantu').textContent}`,
      disabled: el('btnMulaiTarik').disabled,
      button: el('btnMulaiTarik').textContent.trim(),
      progressShown: shown('containerProgressTarik'),
      barWidth: el('barProgressTarik').style.width,
      barText: el('barProgressTarik').textContent,
      persen: el('persenProgressTarik').textContent,
      status: el('textProgressTarik').textContent,
      detail: el('detailProgressTarik').textContent,
      counter: el('badgeCounterTarik').textContent,
      resultShown: shown('alertHasilTarik'),
      resultClass: el('alertHasilTarik').className,
      result: el('alertHasilTarik').innerText.trim(),
    };
  });
}

// Waits for the connection check that every opening of the tab runs.
const checked = (on = app) => on.until(() => tabState(on), (s) => s.badge !== 'Mengecek...');

// Presses the start button and answers the confirmation's text.
async function pressStart() {
  await page.click('#btnMulaiTarik');
  return app.dialog();
}

// Records, in order, every text the page writes into the percentage badge
// and the moment it fills the result box; the result box is filled only once
// the call has answered, so what comes before it arrived while the call was
// still pending.
function recordProgress() {
  return page.evaluate(() => {
    const log = [];
    window.__tarikRecord = log;
    // Every write the page makes, also one that repeats the same text.
    const record = (el, proto, property, entry) => {
      const own = Object.getOwnPropertyDescriptor(proto, property);
      Object.defineProperty(el, property, {
        configurable: true,
        get() { return own.get.call(this); },
        set(value) { log.push(entry(value)); own.set.call(this, value); },
      });
    };
    record(document.getElementById('persenProgressTarik'), Node.prototype, 'textContent', (v) => v);
    record(document.getElementById('alertHasilTarik'), Element.prototype, 'innerHTML', () => 'result shown');
  });
}
const recorded = () => page.evaluate(() => window.__tarikRecord);

// The toast's title and text (its close button left out).
const toastText = async () => (await app.toast()).replace(/^×\n/, '');

// ---- Suite ------------------------------------------------------------------

before(async () => {
  env = testDbEnv();
  if (!env) return;
  app = await AppPage.onFixtureCopy(env, DB);
  page = app.page;
  await openTab();
});

after(() => app?.stop());

test('the check shows "Terhubung" and the number of addresses', async (t) => {
  if (!env) return t.skip('no test database');
  const s = await checked();
  assert.equal(s.badge, 'Terhubung');
  assert.equal(s.badgeClass, 'badge bg-success');
  assert.equal(s.info, '28 alamat murid terdeteksi');
  assert.equal(s.hint, '');
  assert.equal(s.wirantu, 'badge bg-success Terhubung');
  assert.equal(s.disabled, false);
  assert.equal(s.button, IDLE_LABEL);
  assert.equal(s.progressShown, false);
  assert.equal(s.resultShown, false);
});

test('declining the confirmation changes nothing', async (t) => {
  if (!env) return t.skip('no test database');
  await checked();
  const paneBefore = await page.$eval('#pane-tarikalamat', (el) => el.innerHTML);
  const text = await pressStart();
  assert.match(text, /Mulai Tarik Alamat\?/);
  assert.match(text, /Proses ini akan membaca alamat murid dari database Dapodik dan menyimpannya ke database Wirantu\./);
  assert.deepEqual(await page.$$eval('.swal2-actions button:not([style*="display: none"])', (b) => b.map((x) => x.textContent)),
    ['Ya, Mulai!', 'Batal']);
  await app.cancel();
  await app.frame();
  assert.equal(await page.$eval('#pane-tarikalamat', (el) => el.innerHTML), paneBefore);
  assert.equal(alamat(ZAHRA), 'Jl. Melati No. 4, Karangsari');
});

test('a pull draws the bar from the events while the call runs and ends in the success box', async (t) => {
  if (!env) return t.skip('no test database');
  // Opened several times by now: the listener must still draw each event once.
  await openTab();
  await checked();
  await recordProgress();
  await pressStart();
  await app.confirm();
  assert.equal(await toastText(), `Berhasil\n${SUCCESS_MESSAGE}`);

  // 28 rows: events at 0 and 5 %, after rows 10 (35 %), 20 (71 %) and 28,
  // then the closing one; the reset to 3 % comes first, the success last.
  assert.deepEqual(await recorded(), ['3%', '0%', '5%', '35%', '71%', '100%', '100%', '100%', 'result shown']);

  const s = await tabState();
  assert.equal(s.progressShown, true);
  assert.equal(s.barWidth, '100%');
  assert.equal(s.barText, '100%');
  assert.equal(s.status, 'Sinkronisasi Selesai!');
  assert.equal(s.detail, SUCCESS_MESSAGE);
  assert.equal(s.counter, '27 / 28 murid');
  assert.equal(s.resultShown, true);
  assert.equal(s.resultClass, 'alert alert-success mt-3 p-3 border-0 radius-10 d-flex align-items-center shadow-sm');
  assert.equal(s.result, `Sinkronisasi Alamat Sukses!\n${SUCCESS_MESSAGE}`);
  assert.equal(s.disabled, false);
  assert.equal(s.button, IDLE_LABEL);
  assert.equal(alamat(ZAHRA), 'Jl. Melati No. 4, RT/RW 007/003, Desa/Kel. Karangsari, Kec. Karangsari, Kab. Karangsari');
});

test('reopening the tab during a pull keeps the start button disabled', async (t) => {
  if (!env) return t.skip('no test database');
  // Each address write waits a little, so the pull lasts about eight seconds.
  sql(`CREATE FUNCTION lambat() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(0.3); RETURN NEW; END $$;
       CREATE TRIGGER lambat BEFORE UPDATE ON tabel_siswa FOR EACH ROW EXECUTE FUNCTION lambat()`);
  try {
    await checked();
    await pressStart();
    await app.confirm();
    await app.dialogsGone();
    let s = await app.until(() => tabState(), (x) => x.button === BUSY_LABEL);
    assert.equal(s.disabled, true);
    assert.equal(s.resultShown, false, 'the last result is hidden while a pull runs');

    await app.openTab('dashboard');
    await openTab();
    s = await checked();
    assert.equal(s.badge, 'Terhubung');
    assert.equal(s.disabled, true);
    assert.equal(s.button, BUSY_LABEL);
    assert.ok(s.persen !== '100%' || s.status !== 'Sinkronisasi Selesai!', 'the pull is still running');

    assert.equal(await toastText(), `Berhasil\n${SUCCESS_MESSAGE}`);
    s = await app.until(() => tabState(), (x) => !x.disabled);
    assert.equal(s.button, IDLE_LABEL);
  } finally {
    sql('DROP TRIGGER lambat ON tabel_siswa; DROP FUNCTION lambat()');
  }
});

test('with Dapodik unreachable the badge says so and the button stays disabled', async (t) => {
  if (!env) return t.skip('no test database');
  const other = await AppPage.start({
    env: { ...env, SORVANTA_RAPOR_DBNAME: DB, SORVANTA_DAPODIK_PORT: String(await freePort()) },
  });
  try {
    await other.login();
    await openTab(other);
    const s = await checked(other);
    assert.equal(s.badge, 'Tidak Terhubung');
    assert.equal(s.badgeClass, 'badge bg-secondary');
    assert.equal(s.info, 'Dapodik tidak terdeteksi');
    assert.equal(s.hint, 'Dapodik tidak terpasang di komputer yang sama.');
    assert.equal(s.disabled, true);
    assert.equal(s.wirantu, 'badge bg-success Terhubung');
  } finally {
    await other.stop();
  }
});
