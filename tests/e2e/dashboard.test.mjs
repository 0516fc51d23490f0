// The dashboard in the real program against a copy of the fixture: the
// figures and the profile right after login, the loader's log lines, and a
// reload when the tab opens again. The suite changes its copy, so it owns it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { testDbEnv, psql } from './harness.mjs';
import { AppPage } from './page.mjs';

const DB = `dashboard_e2e_${process.pid}`;
const CLASS_7A = 'ce000000-0000-4000-8000-20251000007a';

let env;
let app;
let page;

const TEXT_IDS = ['stat-nama-sekolah', 'stat-npsn', 'stat-nama-ks', 'stat-nip-ks', 'stat-alamat', 'stat-siswa', 'stat-guru', 'stat-rombel', 'stat-pem'];
const shownTexts = () =>
  page.evaluate((ids) => Object.fromEntries(ids.map((id) => [id, document.getElementById(id).textContent])), TEXT_IDS);

before(async () => {
  env = testDbEnv();
  if (!env) return;
  app = await AppPage.onFixtureCopy(env, DB, { login: false });
  page = app.page;
});

after(() => app?.stop());

test('before login the tiles show 0 and the profile "-"', async (t) => {
  if (!env) return t.skip('no test database');
  const texts = await shownTexts();
  for (const id of TEXT_IDS.slice(0, 5)) assert.equal(texts[id], '-', id);
  for (const id of TEXT_IDS.slice(5)) assert.equal(texts[id], '0', id);
});

test('after login the dashboard shows the fixture school and its figures', async (t) => {
  if (!env) return t.skip('no test database');
  await app.fillLogin('admin', 'Rahasia#2025');
  await app.submitLogin();
  await page.waitForFunction(() => document.getElementById('stat-pem').textContent !== '0');
  assert.deepEqual(await shownTexts(), {
    'stat-nama-sekolah': 'SMP Negeri 2 Karangsari',
    'stat-npsn': '20287654',
    'stat-nama-ks': 'Dra. Sri Wahyuningsih, M.Pd.',
    'stat-nip-ks': '196805121994032007',
    'stat-alamat': 'Jl. Pendidikan No. 12, Karangsari',
    'stat-siswa': '28',
    'stat-guru': '5',
    'stat-rombel': '5',
    'stat-pem': '60',
  });
  const tiles = await page.$$eval('#pane-dashboard .sv-stat', (els) =>
    els.map((el) => [el.className, el.querySelector('.sv-stat__label').textContent, el.querySelector('.sv-stat__value').id]));
  assert.deepEqual(tiles, [
    ['sv-stat sv-stat--blue', 'Total Murid', 'stat-siswa'],
    ['sv-stat sv-stat--rose', 'Guru & KS', 'stat-guru'],
    ['sv-stat sv-stat--amber', 'Rombel', 'stat-rombel'],
    ['sv-stat sv-stat--green', 'Pembelajaran', 'stat-pem'],
  ]);
  await app.waitForLog(/\[FRONTEND-INFO\] Memuat dashboard stats untuk semester: 20251\n[\s\S]*\[FRONTEND-INFO\] Dashboard stats berhasil didapatkan: SMP Negeri 2 Karangsari\n/);
  await page.waitForSelector('.swal2-popup .sv-qris-img');
  await app.closeDialogs();
});

test('opening the tab loads the figures anew, in the Indonesian number format', async (t) => {
  if (!env) return t.skip('no test database');
  // 1,206 more students in 7A make 1,234; the principal and NPSN go empty.
  psql(env, DB, `INSERT INTO tabel_anggotakelas (anggota_rombel_id, peserta_didik_id, semester_id, rombongan_belajar_id, jenis_pendaftaran_id)
            SELECT uuid_generate_v4(), uuid_generate_v4(), '20251', '${CLASS_7A}', 1 FROM generate_series(1, 1206)`);
  psql(env, DB, `UPDATE tabel_sekolah SET nm_kepsek = NULL, npsn = ''`);
  await app.openTab('murid');
  await app.openTab('dashboard');
  await page.waitForFunction(() => document.getElementById('stat-siswa').textContent === '1.234');
  const texts = await shownTexts();
  assert.equal(texts['stat-nama-ks'], 'Belum Diatur');
  assert.equal(texts['stat-npsn'], '-');
  assert.equal(texts['stat-nama-sekolah'], 'SMP Negeri 2 Karangsari');
  assert.equal(texts['stat-guru'], '5');
});

test('a failed call is only logged; the figures stay', async (t) => {
  if (!env) return t.skip('no test database');
  const before = await shownTexts();
  // A semester id that is not a text makes the bridge reject the call.
  await page.evaluate(async () => {
    const { pageState } = await import('/assets/js/ui/state.js');
    const { show } = await import('/assets/js/tabs/dashboard.js');
    const semesterId = pageState.semesterId;
    pageState.semesterId = { bukan: 'teks' };
    try {
      await show();
    } finally {
      pageState.semesterId = semesterId;
    }
  });
  await app.waitForLog(/\[FRONTEND-ERROR\] Gagal memuat dashboard stats: \S/);
  assert.deepEqual(await shownTexts(), before);
  assert.equal(await page.$('.swal2-container'), null, 'the user is not told');
});
