// The address pull tab in the real program: the connection check, the
// confirmation, the progress card drawn from the backend's events while the
// pull is still running, the result box and toast, and the start button
// while a pull runs. The pull writes, so the suite owns its report-card
// database; the shared Dapodik database is only read.
import assert from 'node:assert/strict';
import { freePort } from './harness.mjs';
import { AppPage } from './page.mjs';
import { fixtureSuite } from './suite.mjs';

const ZAHRA = 'a1000000-0000-4000-8000-000000000001';
const SUCCESS_MESSAGE = 'Proses penarikan alamat selesai! Total 27 dari 28 alamat murid berhasil disinkronkan ke Wirantu.';
const IDLE_LABEL = 'Mulai Tarik Alamat';
const BUSY_LABEL = 'Memproses Sinkronisasi...';

let app;
let tarik;
const { test, sql, programEnv } = fixtureSuite('tarikalamat', {
  async ready(started) {
    app = started;
    tarik = app.tarikalamat;
    await tarik.open();
  },
});

const alamat = (id) => sql(`SELECT COALESCE(alamat_siswa, '<null>') FROM tabel_siswa WHERE peserta_didik_id = '${id}'`);

// The toast's title and text (its close button left out).
const toastText = async () => (await app.toast()).replace(/^×\n/, '');

test('the check shows "Terhubung" and the number of addresses', async (t) => {
  const s = await tarik.checked();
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
  await tarik.checked();
  const paneBefore = await tarik.paneHtml();
  const text = await tarik.pressStart();
  assert.match(text, /Mulai Tarik Alamat\?/);
  assert.match(text, /Proses ini akan membaca alamat murid dari database Dapodik dan menyimpannya ke database Wirantu\./);
  assert.deepEqual((await app.dialogParts()).buttons, ['Ya, Mulai!', 'Batal']);
  await app.cancel();
  await app.frame();
  assert.equal(await tarik.paneHtml(), paneBefore);
  assert.equal(alamat(ZAHRA), 'Jl. Melati No. 4, Karangsari');
});

test('a pull draws the bar from the events while the call runs and ends in the success box', async (t) => {
  // Opened several times by now: the listener must still draw each event once.
  await tarik.open();
  await tarik.checked();
  await tarik.recordProgress();
  await tarik.pressStart();
  await app.confirm();
  assert.equal(await toastText(), `Berhasil\n${SUCCESS_MESSAGE}`);

  // 28 rows: events at 0 and 5 %, after rows 10 (35 %), 20 (71 %) and 28,
  // then the closing one; the reset to 3 % comes first, the success last.
  assert.deepEqual(await tarik.recorded(), ['3%', '0%', '5%', '35%', '71%', '100%', '100%', '100%', 'result shown']);

  const s = await tarik.state();
  assert.equal(s.progressShown, true);
  assert.equal(s.barWidth, '100%');
  assert.equal(s.barText, '100%');
  assert.equal(s.status, 'Sinkronisasi Selesai!');
  assert.equal(s.turning, false, 'a finished pull shows no turning icon');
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
  // Each address write waits a little, so the pull lasts about eight seconds.
  sql(`CREATE FUNCTION lambat() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(0.3); RETURN NEW; END $$;
       CREATE TRIGGER lambat BEFORE UPDATE ON tabel_siswa FOR EACH ROW EXECUTE FUNCTION lambat()`);
  try {
    await tarik.checked();
    await tarik.pressStart();
    await app.confirm();
    await app.dialogsGone();
    let s = await app.until(() => tarik.state(), (x) => x.button === BUSY_LABEL);
    assert.equal(s.disabled, true);
    assert.equal(s.resultShown, false, 'the last result is hidden while a pull runs');

    await app.dashboard.open();
    await tarik.open();
    s = await tarik.checked();
    assert.equal(s.badge, 'Terhubung');
    assert.equal(s.disabled, true);
    assert.equal(s.button, BUSY_LABEL);
    assert.ok(s.persen !== '100%' || s.status !== 'Sinkronisasi Selesai!', 'the pull is still running');

    assert.equal(await toastText(), `Berhasil\n${SUCCESS_MESSAGE}`);
    s = await app.until(() => tarik.state(), (x) => !x.disabled);
    assert.equal(s.button, IDLE_LABEL);
  } finally {
    sql('DROP TRIGGER lambat ON tabel_siswa; DROP FUNCTION lambat()');
  }
});

test('with Dapodik unreachable the badge says so and the button stays disabled', async (t) => {
  const other = await AppPage.start({ env: programEnv({ SORVANTA_DAPODIK_PORT: String(await freePort()) }) });
  try {
    await other.login();
    await other.tarikalamat.open();
    const s = await other.tarikalamat.checked();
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
