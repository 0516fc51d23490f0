// The dashboard in the real program against a copy of the fixture: the
// figures and the profile right after login, the loader's log lines, and a
// reload when the tab opens again. The suite changes its copy, so it owns it.
import assert from 'node:assert/strict';
import { Dashboard } from './pages/dashboard.mjs';
import { fixtureSuite } from './suite.mjs';

const CLASS_7A = 'ce000000-0000-4000-8000-20251000007a';
const TEXT_IDS = Dashboard.FIGURES;

let app;
let dashboard;
const { test, sql } = fixtureSuite('dashboard', {
  login: false,
  async ready(started) {
    app = started;
    dashboard = app.dashboard;
  },
});

test('before login the tiles show 0 and the profile "-"', async (t) => {
  const texts = await dashboard.figures();
  for (const id of TEXT_IDS.slice(0, 5)) assert.equal(texts[id], '-', id);
  for (const id of TEXT_IDS.slice(5)) assert.equal(texts[id], '0', id);
});

test('after login the dashboard shows the fixture school and its figures', async (t) => {
  await app.fillLogin('admin', 'Rahasia#2025');
  await app.submitLogin();
  await dashboard.waitFigure('pem', '0', { not: true });
  assert.deepEqual(await dashboard.figures(), {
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
  assert.deepEqual(await dashboard.tiles(), [
    ['sv-stat sv-stat--blue', 'Total Murid', 'stat-siswa'],
    ['sv-stat sv-stat--rose', 'Guru & KS', 'stat-guru'],
    ['sv-stat sv-stat--amber', 'Rombel', 'stat-rombel'],
    ['sv-stat sv-stat--green', 'Pembelajaran', 'stat-pem'],
  ]);
  await app.waitForLog(/\[FRONTEND-INFO\] Memuat dashboard stats untuk semester: 20251\n[\s\S]*\[FRONTEND-INFO\] Dashboard stats berhasil didapatkan: SMP Negeri 2 Karangsari\n/);
  await app.closeDonation();
});

test('opening the tab loads the figures anew, in the Indonesian number format', async (t) => {
  // 1,206 more students in 7A make 1,234; the principal and NPSN go empty.
  sql(`INSERT INTO tabel_anggotakelas (anggota_rombel_id, peserta_didik_id, semester_id, rombongan_belajar_id, jenis_pendaftaran_id)
            SELECT uuid_generate_v4(), uuid_generate_v4(), '20251', '${CLASS_7A}', 1 FROM generate_series(1, 1206)`);
  sql(`UPDATE tabel_sekolah SET nm_kepsek = NULL, npsn = ''`);
  await app.murid.open();
  await dashboard.open();
  await dashboard.waitFigure('siswa', '1.234');
  const texts = await dashboard.figures();
  assert.equal(texts['stat-nama-ks'], 'Belum Diatur');
  assert.equal(texts['stat-npsn'], '-');
  assert.equal(texts['stat-nama-sekolah'], 'SMP Negeri 2 Karangsari');
  assert.equal(texts['stat-guru'], '5');
});

test('a failed call is only logged; the figures stay', async (t) => {
  const before = await dashboard.figures();
  // A semester id that is not a text makes the bridge reject the call.
  await dashboard.loadWithRejectedCall();
  await app.waitForLog(/\[FRONTEND-ERROR\] Gagal memuat dashboard stats: \S/);
  assert.deepEqual(await dashboard.figures(), before);
  assert.equal(await app.dialogShown(), false, 'the user is not told');
});
