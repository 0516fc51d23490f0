// The benchmark driver bench/run starts once the programs are built, the
// durable cluster holds the large school and the display is up. Every figure
// is measured beside its baseline in this same run, on this same display,
// and printed as min / median / max with the ratio of the medians; the
// figures also go to a JSON file (bench/compare.mjs sets two side by side).
//
//   node bench/bench.mjs --build-dir DIR --db-env FILE --display :N|offscreen
//                        --out FILE [--quick]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { displayEnv, freePort, testDbEnv, tempDir } from '../tests/e2e/harness.mjs';
import { AppPage } from '../tests/e2e/page.mjs';
import { pssOfTree, runToEnd, sleep, startWatched, summary } from './lib/measure.mjs';
import { BATCH, LIST_TABS, bridgeCalls, installProbes, keystrokes, muridListCalls, saves, tabOpening, tabReopenings } from './lib/page-figures.mjs';

const { values: opt } = parseArgs({
  options: {
    'build-dir': { type: 'string' },
    'db-env': { type: 'string' },
    display: { type: 'string' },
    out: { type: 'string' },
    quick: { type: 'boolean', default: false },
  },
});
for (const name of ['build-dir', 'db-env', 'display', 'out']) {
  if (!opt[name]) throw new Error(`--${name} is required`);
}

const SEMESTER = '20251';
const QUICK = opt.quick;
const BUILD = path.resolve(opt['build-dir']);
const PROGRAM = path.join(BUILD, 'sorvanta-wirantu-helper');
// The page sessions start the program through the end-to-end harness.
if (path.resolve(process.env.SORVANTA_BINARY || '') !== PROGRAM) throw new Error(`SORVANTA_BINARY must be ${PROGRAM}`);
const CORE = path.join(BUILD, 'bench', 'bench_core');
const LIBPQ = path.join(BUILD, 'bench', 'bench_libpq');
const WINDOW = path.join(BUILD, 'bench', 'bench_window');
process.env.SORVANTA_TEST_DB_ENV = opt['db-env'];
const DB_ENV = testDbEnv();
// The address pull's larger figure has databases of its own (bench/run).
const LARGE_PULL = { SORVANTA_RAPOR_DBNAME: 'dbrapor_10000', SORVANTA_DAPODIK_DBNAME: 'pendataan_10000' };

// How many times each figure is taken.
const RUNS = QUICK
  ? { starts: 2, sessions: 1, bridge: 200, list: 3, keyCycles: 1, tabs: 1, saves: 2, backendList: 6, encode: 6, simpan: 20, bulk: 1, pull: 1, backup: 2, year: 3, rounds: 1 }
  : { starts: 8, sessions: 3, bridge: 2000, list: 12, keyCycles: 5, tabs: 8, saves: 8, backendList: 40, encode: 40, simpan: 300, bulk: 8, pull: 2, backup: 8, year: 40, rounds: 4 };
// A school year of use in the journal: entries and row images (the quick
// pass, a small one: it only has to finish).
const YEAR = QUICK ? { entries: 2000, rows: 40000 } : { entries: 100000, rows: 2000000 };

const baseEnv = (extra = {}) => ({
  ...process.env,
  ...DB_ENV,
  ...displayEnv(opt.display),
  QTWEBENGINE_DISABLE_SANDBOX: '1', // the benchmarks may run as root; never a shipped default
  SORVANTA_DATA_DIR: tempDir('sorvanta-bench-'),
  ...extra,
});

const figures = [];
const log = (line) => process.stderr.write(`bench: ${line}\n`);

// `target`: the most the ratio to the baseline may be; `limit`: the most
// the median may be, for a figure without a baseline.
function figure(id, name, unit, samples, baseline, { target = null, limit = null, stat = 'median', note = '' } = {}) {
  const value = summary(samples);
  const base = baseline && baseline.samples ? summary(baseline.samples) : baseline && baseline.value ? baseline.value : null;
  const ratio = value && base ? value[stat] / base[stat] : null;
  figures.push({
    id,
    name,
    unit,
    stat,
    value,
    samples,
    baseline: base ? { name: baseline.name, value: base, samples: baseline.samples } : null,
    ratio,
    target,
    limit,
    met: ratio !== null && target !== null ? ratio <= target : limit !== null && value ? value.median <= limit : null,
    note,
  });
}

function skipped(id, name, why) {
  figures.push({ id, name, skipped: why });
}

// ---- Start-up and memory ----------------------------------------------------

const LOGIN_READY = /\[FRONTEND-INFO\] Data dropdown login selesai dimuat\./;
const WINDOW_READY = /^loaded ok$/m;

async function startTimes() {
  const ours = [];
  const bare = [];
  for (let i = 0; i < RUNS.starts; i++) {
    for (const [list, command, until] of [[bare, WINDOW, WINDOW_READY], [ours, PROGRAM, LOGIN_READY]]) {
      const prog = startWatched(command, [], { env: baseEnv(), until });
      try {
        list.push(await prog.ready);
      } finally {
        await prog.stop();
      }
      await sleep(300);
    }
  }
  figure('start', 'start → login view interactive (pick lists filled)', 'ms', ours,
    { name: 'minimal web-view window → loadFinished', samples: bare }, { target: 1.2 });
}

// Memory at rest: after a change of view the web engine keeps the tiles of
// what it drew before for about five seconds and collects the page's
// garbage meanwhile, so the reading waits past that.
async function restingPss(pid) {
  await sleep(6000);
  return pssOfTree(pid);
}

async function minimalWindowMemory(count) {
  const out = [];
  for (let i = 0; i < count; i++) {
    // The remote debugging server runs in the program's sessions too.
    const debug = `127.0.0.1:${await freePort()}`;
    const prog = startWatched(WINDOW, [], { env: baseEnv({ QTWEBENGINE_REMOTE_DEBUGGING: debug }), until: WINDOW_READY });
    try {
      await prog.ready;
      out.push(await restingPss(prog.pid));
    } finally {
      await prog.stop();
    }
  }
  return out;
}

// ---- Page sessions ------------------------------------------------------------

// The page figures' school: 3,000 students (bench/run); the keystroke is
// also taken on the 2,000 students of the large school, for comparison.
const PAGE_SCHOOL = { SORVANTA_RAPOR_DBNAME: 'dbrapor_3000' };

async function pageSessions() {
  const acc = {
    login: [], list: [], bridge: { ours: [], bare: [] }, murid: { ours: [], bare: [] }, keys: { ours: [], bare: [] },
    keys2000: { ours: [], bare: [] }, first: {}, again: {}, saves: [],
  };
  const add = (target, key, samples) => (target[key] ||= []).push(...samples);
  let rows = 0;
  let bytes = 0;
  for (let s = 0; s < RUNS.sessions; s++) {
    log(`page session ${s + 1}/${RUNS.sessions}`);
    const app = await AppPage.start({ display: opt.display, env: { ...DB_ENV, ...PAGE_SCHOOL } });
    try {
      await app.login({ semesterId: SEMESTER });
      app.detach();
      acc.login.push(await restingPss(app.prog.pid));
      await app.reattach();
      await installProbes(app.page);
      add(acc.first, 'murid', [await tabOpening(app, 'murid')]);
      app.detach();
      acc.list.push(await restingPss(app.prog.pid));
      await app.reattach();

      const b = await bridgeCalls(app.page, RUNS.bridge);
      acc.bridge.ours.push(...b.ours);
      acc.bridge.bare.push(...b.bare);
      const m = await muridListCalls(app.page, SEMESTER, RUNS.list);
      acc.murid.ours.push(...m.ours);
      acc.murid.bare.push(...m.bare);
      rows = m.rows;
      bytes = m.bytes;
      const k = await keystrokes(app.page, RUNS.keyCycles);
      acc.keys.ours.push(...k.ours);
      acc.keys.bare.push(...k.bare);
      for (const key of LIST_TABS.slice(1)) add(acc.first, key, [await tabOpening(app, key)]);
      for (const key of LIST_TABS) add(acc.again, key, await tabReopenings(app, key, RUNS.tabs));
      await app.openTab('murid');
      acc.saves.push(...(await saves(app, RUNS.saves)));
    } finally {
      await app.stop();
    }

    // The quick pass has run this code once already.
    if (QUICK) continue;
    const small = await AppPage.start({ display: opt.display, env: DB_ENV });
    try {
      await small.login({ semesterId: SEMESTER });
      await small.openTab('murid');
      await installProbes(small.page);
      const k = await keystrokes(small.page, RUNS.keyCycles);
      acc.keys2000.ours.push(...k.ours);
      acc.keys2000.bare.push(...k.bare);
    } finally {
      await small.stop();
    }
  }
  return { ...acc, rows, bytes };
}

// ---- Backend ------------------------------------------------------------------

async function driver(program, figureName, runs, extraArgs = [], env = {}) {
  const out = path.join(tempDir('sorvanta-bench-'), 'result.json');
  await runToEnd(program, [figureName, String(runs), out, ...extraArgs], { env: baseEnv(env) });
  return JSON.parse(fs.readFileSync(out, 'utf8'));
}

// Baseline and program in turn, `rounds` times, so that drift hits both.
// A journaled write also has the baseline of the same work journaled
// (the bare figure with the suffix -riwayat: row images to SQLite).
async function paired(figureName, runs, extraArgs = [], env = {}, { journaled = false } = {}) {
  const ours = { samples: [] };
  const bare = { samples: [] };
  const riwayat = { samples: [] };
  const each = Math.max(1, Math.round(runs / RUNS.rounds));
  for (let r = 0; r < RUNS.rounds; r++) {
    const b = await driver(LIBPQ, figureName, each, extraArgs, env);
    if (journaled) {
      const j = await driver(LIBPQ, `${figureName}-riwayat`, each, extraArgs, env);
      riwayat.samples.push(...j.samples);
      Object.assign(riwayat, { ...j, samples: riwayat.samples });
    }
    const o = await driver(CORE, figureName, each, [], env);
    bare.samples.push(...b.samples);
    ours.samples.push(...(o.samples || []));
    Object.assign(bare, { ...b, samples: bare.samples });
    Object.assign(ours, { ...o, samples: ours.samples });
  }
  return { ours, bare, riwayat };
}

const JOURNALED_BASELINE = 'the same statements journaled by hand: images before locked with one set statement, read again with one, written to SQLite (WAL, synchronous=FULL) in one transaction before the commit';

async function backendFigures(page) {
  log('GetMuridList backend');
  const list = await paired('murid-list', RUNS.backendList, [], PAGE_SCHOOL);
  figure('list-backend', `GetMuridList, ${list.ours.rows} students: backend alone (answer JSON included)`, 'ms', list.ours.samples,
    { name: 'the same statement, bare libpq', samples: list.bare.samples }, { target: 1.5 });

  const transport = summary(page.murid.bare);
  const statement = summary(list.bare.samples);
  const floor = { n: transport.n, min: transport.min + statement.min, median: transport.median + statement.median, max: transport.max + statement.max };
  figure('list-page', `GetMuridList, ${page.rows} students: page call → parsed array (${(page.bytes / 1048576).toFixed(2)} MiB)`, 'ms',
    page.murid.ours, { name: 'bare libpq statement + bare transport of the same text + JSON.parse', value: floor }, { target: 1.5 });
  figure('list-transport', 'GetMuridList page call against the transport alone', 'ms', page.murid.ours,
    { name: 'bare transport of the same text + JSON.parse (no database)', samples: page.murid.bare },
    { note: 'the call includes the statement; the transport alone cannot' });

  const encode = await driver(CORE, 'murid-encode', RUNS.encode).catch(() => null);
  if (!encode) skipped('list-encode', 'GetMuridList answer written in one pass', 'not available in this build');
  else {
    figure('list-encode', 'GetMuridList answer written in one pass', 'ms', encode.samples,
      { name: 'the same list through the json tree (the former encoder)', samples: encode.tree },
      { note: encode.same_text ? 'byte-for-byte the same text' : 'TEXT DIFFERS' });
  }

  log('UpdateDataMurid');
  const simpan = await paired('simpan', RUNS.simpan, [], {}, { journaled: true });
  for (const stat of ['median', 'p99']) {
    figure(`save-backend-${stat === 'median' ? 'p50' : 'p99'}`, `UpdateDataMurid save (journaled), backend, ${stat === 'median' ? 'p50' : 'p99'}`, 'ms',
      simpan.ours.samples, { name: 'the same statements through bare libpq (prepared), no journal', samples: simpan.bare.samples }, { target: stat === 'median' ? 3 : null, stat });
  }
  figure('save-journal', 'UpdateDataMurid save (journaled), backend, p50', 'ms', simpan.ours.samples,
    { name: JOURNALED_BASELINE, samples: simpan.riwayat.samples }, { target: 1.5 });

  for (const [id, name, what] of [
    ['perbaiki', 'PerbaikiPelengkap', 'perbaiki'],
    ['isi-alamat', 'IsiAlamatOrtu (empty only)', 'isi-alamat'],
  ]) {
    log(name);
    const r = await paired(what, RUNS.bulk, [], {}, { journaled: true });
    figure(id, `${name} (journaled) on the large school`, 'ms', r.ours.samples, { name: 'one set-based statement doing the same work, no journal', samples: r.bare.samples }, { target: 2.5 });
    figure(`${id}-journal`, `${name} (journaled) on the large school`, 'ms', r.ours.samples, { name: `one set-based statement, ${JOURNALED_BASELINE}`, samples: r.riwayat.samples }, { target: 1.5 });
  }

  await addressPulls();
  await backup();
  await yearOfUse();
}

// A save, its undo and the history tab's first page with a school year of
// entries in the journal, against the same on a journal of one history page
// (the page drawn is the same), in one run.
async function yearOfUse() {
  const what = `${YEAR.entries.toLocaleString('en')} entries, ${YEAR.rows.toLocaleString('en')} row images`;
  log(`journal with ${what}`);
  const r = await driver(CORE, 'riwayat-setahun', RUNS.year, [String(YEAR.entries), String(YEAR.rows)]);
  for (const [id, key, name] of [
    ['year-save', 'simpan', 'UpdateDataMurid save (journaled)'],
    ['year-undo', 'batal', 'undo of that save (BatalkanRiwayat)'],
    ['year-history', 'daftar', "history tab's first page (GetRiwayat)"],
  ]) {
    figure(id, `${name}, journal of ${what}`, 'ms', r.penuh[key], { name: 'the same on a journal of one history page (100 entries)', samples: r.kosong[key] }, { target: 1.2 });
  }
  figures[figures.length - 1].detail =
    `journal file ${(r.berkas_byte / 1048576).toFixed(0)} MiB: ${(r.berkas_byte / 1024 / (r.baris / 1000)).toFixed(0)} KiB per 1,000 recorded rows`;
}

// A backup through the program (tools found, pg_dump -Fc, the file renamed
// and described, the journal entry) against pg_dump -Fc run by hand on the
// same database, the same pg_dump from the PATH.
async function backup() {
  const id = 'cadangan';
  const name = 'backup of the large school (CadangkanSekarang, journaled)';
  log(name);
  const env = {
    ...process.env,
    PGHOST: DB_ENV.SORVANTA_RAPOR_HOST,
    PGPORT: DB_ENV.SORVANTA_RAPOR_PORT,
    PGUSER: DB_ENV.SORVANTA_RAPOR_USER,
    PGPASSWORD: DB_ENV.SORVANTA_RAPOR_PASSWORD || '',
    PGDATABASE: DB_ENV.SORVANTA_RAPOR_DBNAME,
  };
  const bare = [];
  const ours = [];
  const each = Math.max(1, Math.round(RUNS.backup / RUNS.rounds));
  for (let r = 0; r < RUNS.rounds; r++) {
    for (let i = 0; i < each; i++) {
      const file = path.join(tempDir('sorvanta-bench-'), 'hand.dump');
      const started = performance.now();
      const run = spawnSync('pg_dump', ['--format=custom', `--file=${file}`], { env, stdio: 'ignore' });
      bare.push(performance.now() - started);
      if (run.status !== 0) throw new Error(`pg_dump by hand failed (${run.status})`);
      fs.rmSync(file);
    }
    ours.push(...(await driver(CORE, 'cadangan', each)).samples);
  }
  figure(id, name, 'ms', ours, { name: 'pg_dump --format=custom run by hand on the same database', samples: bare }, { target: 1.2 });
}

// The address pull against a prepared UPDATE loop over bare libpq on the
// same rows, the read, and the pull's own pauses (one of 15 ms per ten rows).
async function addressPulls() {
  for (const [id, rows, env] of [['pull-2000', 2000, {}], ['pull-10000', 10000, LARGE_PULL]]) {
    const name = `address pull of about ${rows} rows`;
    if (QUICK && rows > 2000) {
      skipped(id, name, 'skipped in quick mode');
      continue;
    }
    log(name);
    const probe = await driver(CORE, 'tarik-alamat', 1, [], env);
    if (probe.skipped) {
      skipped(id, name, probe.skipped);
      continue;
    }
    const r = await paired('tarik-alamat', RUNS.pull, [env.SORVANTA_DAPODIK_DBNAME || DB_ENV.SORVANTA_DAPODIK_DBNAME], env, { journaled: true });
    const pauses = Math.ceil(r.bare.rows / 10) * 15;
    const ours = [...probe.samples, ...r.ours.samples];
    figure(id, `address pull of ${r.bare.rows} rows (journaled)`, 'ms', ours,
      { name: `${r.bare.rows}/10 × 15 ms + prepared UPDATE loop over bare libpq + the read, no journal`, samples: r.bare.samples.map((ms) => ms + pauses) },
      { target: 1.15 });
    figure(`${id}-journal`, `address pull of ${r.bare.rows} rows (journaled)`, 'ms', ours,
      { name: `the same pauses and read, each row locked, updated and its image returned by one statement, images to SQLite every ten rows (WAL, synchronous=FULL)`, samples: r.riwayat.samples.map((ms) => ms + pauses) },
      { target: 1.5 });
  }
}

// ---- Output -------------------------------------------------------------------

const fmt = (v) => (v === null || v === undefined ? '-' : v >= 100 ? v.toFixed(0) : v >= 10 ? v.toFixed(1) : v.toFixed(2));

function print(meta) {
  const lines = [];
  lines.push(`Sorvanta benchmarks (${meta.quick ? 'quick' : 'full'}), ${meta.platform}, ${meta.cpus} CPUs, load ${meta.load.join(' / ')}, ${meta.when}`);
  lines.push('min / median / max of repeated runs; ratio = figure ÷ baseline (the stat named), both from this run');
  for (const f of figures) {
    lines.push('');
    if (f.skipped) {
      lines.push(`${f.name}: ${f.skipped}`);
      continue;
    }
    const v = f.value;
    const stat = f.stat === 'p99' ? `  p99 ${fmt(v.p99)}` : '';
    lines.push(`${f.name} [${f.unit}, n=${v.n}]: ${fmt(v.min)} / ${fmt(v.median)} / ${fmt(v.max)}${stat}`);
    if (f.baseline) {
      const b = f.baseline.value;
      const bstat = f.stat === 'p99' ? `  p99 ${fmt(b.p99)}` : '';
      lines.push(`  baseline: ${f.baseline.name}: ${fmt(b.min)} / ${fmt(b.median)} / ${fmt(b.max)}${bstat}`);
      const verdict = f.target === null ? 'reported' : f.met ? `target ≤ ${f.target} × met` : `target ≤ ${f.target} × MISSED`;
      lines.push(`  ratio (${f.stat === 'p99' ? 'p99' : 'median'}): ${f.ratio.toFixed(2)} ×  (${verdict})`);
    }
    if (f.limit !== null) lines.push(`  target: median ≤ ${f.limit} ${f.unit} ${f.met ? 'met' : 'MISSED'}`);
    if (f.detail) lines.push(`  ${f.detail}`);
    if (f.note) lines.push(`  note: ${f.note}`);
  }
  return lines.join('\n');
}

const byKindText = (readings) => {
  const kinds = {};
  for (const r of readings) for (const [k, mb] of Object.entries(r.byKind)) (kinds[k] ||= []).push(mb);
  return Object.entries(kinds)
    .map(([k, list]) => `${k} ${summary(list).median.toFixed(1)}`)
    .join(', ');
};

async function main() {
  const meta = { when: new Date().toISOString(), quick: QUICK, platform: opt.display === 'offscreen' ? 'offscreen' : 'Xvfb', cpus: os.cpus().length, load: os.loadavg().map((l) => l.toFixed(1)) };
  log('start-up times');
  await startTimes();
  log('minimal window memory');
  const bareMemory = await minimalWindowMemory(RUNS.sessions);
  const page = await pageSessions();

  const bareMb = bareMemory.map((r) => r.total);
  for (const [id, name, readings] of [
    ['memory-login', 'memory (PSS, program + web engine) after login', page.login],
    ['memory-list', `memory (PSS, program + web engine) with the ${page.rows.toLocaleString('en')}-student list shown`, page.list],
  ]) {
    figure(id, name, 'MiB', readings.map((r) => r.total), { name: 'minimal web-view window, loaded and idle', samples: bareMb }, { target: 1.3 });
    figures[figures.length - 1].detail = `by process (MiB, median): ${byKindText(readings)}; minimal window: ${byKindText(bareMemory)}`;
  }
  for (const stat of ['median', 'p99']) {
    figure(`bridge-${stat === 'median' ? 'p50' : 'p99'}`, `small bridge call page → core → page, ${stat === 'median' ? 'p50' : 'p99'} (samples: means of ${BATCH} calls in a row)`, 'ms',
      page.bridge.ours, { name: 'bare echo object on the same web channel', samples: page.bridge.bare }, { target: 1.3, stat });
  }
  figure('keystroke', `student search keystroke → next painted frame, ${page.rows.toLocaleString('en')} rows`, 'ms', page.keys.ours,
    { name: 'keystroke in an input with no handler on the same page', samples: page.keys.bare }, { target: 2 });
  const keys2000 = 'student search keystroke → next painted frame, 2,000 rows';
  if (!page.keys2000.ours.length) skipped('keystroke-2000', keys2000, 'not taken in the quick pass');
  else {
    figure('keystroke-2000', keys2000, 'ms', page.keys2000.ours,
      { name: 'keystroke in an input with no handler on the same page', samples: page.keys2000.bare }, { target: 2 });
  }
  for (const key of LIST_TABS) {
    figure(`tab-first-${key}`, `first opening of the ${key} tab → table drawn`, 'ms', page.first[key], null, { limit: 100 });
    figure(`tab-again-${key}`, `opening the ${key} tab again → table drawn`, 'ms', page.again[key], null, { limit: 50 });
  }
  figure('save-page', 'save as the page does it (save, row in place, redraw)', 'ms', page.saves, null, { limit: 100 });

  await backendFigures(page);

  meta.load.push(...os.loadavg().map((l) => l.toFixed(1)));
  const text = print(meta);
  process.stdout.write(`${text}\n`);
  fs.mkdirSync(path.dirname(path.resolve(opt.out)), { recursive: true });
  fs.writeFileSync(opt.out, JSON.stringify({ meta, figures }, null, 1));
  log(`figures written to ${opt.out}`);
}

main().catch((e) => {
  process.stderr.write(`bench: ${e.stack || e}\n`);
  process.exit(1);
});
