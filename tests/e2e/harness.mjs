// Starts the real program under Xvfb with Qt WebEngine's remote debugging
// switched on and attaches puppeteer-core to its page.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const BINARY = process.env.SORVANTA_BINARY || path.join(ROOT, 'build', 'sorvanta-wirantu-helper');

// The project's version, written once in CMakeLists.txt.
export const VERSION = fs.readFileSync(path.join(ROOT, 'CMakeLists.txt'), 'utf8').match(/^project\([^)]*VERSION ([0-9.]+)/m)[1];

export function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.unref();
    srv.on('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

export function tempDir(prefix = 'sorvanta-e2e-') {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// Environment of the throwaway database cluster, when the test run has one
// (SORVANTA_TEST_DB_ENV names the env file written by scripts/test-db).
export function testDbEnv() {
  const file = process.env.SORVANTA_TEST_DB_ENV;
  if (!file || !fs.existsSync(file)) return null;
  const env = {};
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const m = line.match(/^(?:export\s+)?([A-Z_][A-Z0-9_]*)=(.*)$/);
    if (!m) continue;
    let v = m[2];
    if (/^'.*'$/.test(v)) v = v.slice(1, -1).replace(/'\\''/g, "'");
    else if (/^".*"$/.test(v)) v = v.slice(1, -1);
    env[m[1]] = v;
  }
  return env;
}

async function waitForDebugger(port, proc, deadlineMs) {
  const until = Date.now() + deadlineMs;
  while (Date.now() < until) {
    if (proc.exitCode !== null) throw new Error(`program exited early with ${proc.exitCode}`);
    try {
      const res = await fetch(`http://127.0.0.1:${port}/json/version`);
      if (res.ok) return;
    } catch { /* not up yet */ }
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error('remote debugging port never answered');
}

// Attaches puppeteer-core to the program's page through the remote
// debugging port and waits for the bridge. Attaching again after
// browser.disconnect() is allowed.
export async function attachToPage(port) {
  const browser = await puppeteer.connect({
    browserURL: `http://127.0.0.1:${port}`,
    defaultViewport: null,
    protocolTimeout: 120000,
  });
  let page = null;
  for (let i = 0; i < 100 && !page; i++) {
    const pages = await browser.pages();
    page = pages.find((p) => p.url().startsWith('sorvanta://app')) ?? null;
    if (!page) await new Promise((r) => setTimeout(r, 100));
  }
  if (!page) {
    browser.disconnect();
    throw new Error('page sorvanta://app not found');
  }
  await page.waitForFunction(() => !!window.backend, { timeout: 30000 });
  return { browser, page };
}

// The environment that puts a program on `display`: an X display (":N"), or
// "offscreen" for Qt's offscreen platform.
export function displayEnv(display) {
  return display === 'offscreen' ? { QT_QPA_PLATFORM: 'offscreen' } : { DISPLAY: display };
}

// The command that starts the program: under a fresh xvfb-run, or directly
// when a display is given; with `secretService` (a home folder) inside a
// session bus of its own whose Secret Service is a gnome-keyring unlocked
// with a fixed test password, its keyrings kept in that folder (so a second
// start finds what the first stored).
function programCommand(screen, display, secretService) {
  const plain = display ? [BINARY] : ['xvfb-run', '-a', '-s', `-screen 0 ${screen}x24`, BINARY];
  if (!secretService) return plain;
  const quoted = plain.map((a) => `'${a.replace(/'/g, "'\\''")}'`).join(' ');
  const script = `printf '%s' kunci-uji | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec ${quoted}`;
  return ['dbus-run-session', '--', 'sh', '-c', script];
}

// Options: env (extra environment), unset (names removed from the
// environment), dataDir (SORVANTA_DATA_DIR; a fresh folder when not given),
// screen ("WxH"), display (run on that display, see displayEnv, instead of
// under a fresh xvfb-run), secretService (a home folder: see programCommand).
export async function startProgram({ env = {}, unset = [], dataDir, screen = '1920x1080', display, secretService } = {}) {
  const port = await freePort();
  const folder = dataDir ?? tempDir();
  const out = [];
  const err = [];
  const environment = {
    ...process.env,
    ...(display ? displayEnv(display) : {}),
    QTWEBENGINE_DISABLE_SANDBOX: '1', // tests run as root; never a shipped default
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
    SORVANTA_DATA_DIR: folder,
    SORVANTA_TEST_OPS: '1',
    // No "Cadangkan dulu" in the wide writes' confirmations, unless a suite
    // asks for it (the backup suite does).
    SORVANTA_CADANGAN_JAM: '0',
    ...env,
  };
  for (const name of unset) delete environment[name];
  if (secretService) {
    fs.mkdirSync(path.join(secretService, '.cache'), { recursive: true });
    fs.mkdirSync(path.join(secretService, '.local/share'), { recursive: true });
    Object.assign(environment, {
      HOME: secretService,
      XDG_DATA_HOME: path.join(secretService, '.local/share'),
      XDG_RUNTIME_DIR: path.join(secretService, '.cache'),
    });
    delete environment.DBUS_SESSION_BUS_ADDRESS;
  }
  const [command, ...args] = programCommand(screen, display, secretService);
  const proc = spawn(command, args, {
    env: environment,
    detached: true,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  proc.stdout.on('data', (d) => out.push(d.toString()));
  proc.stderr.on('data', (d) => err.push(d.toString()));
  const exited = new Promise((resolve) => proc.on('exit', (code) => resolve(code)));

  const stop = async () => {
    try { process.kill(-proc.pid, 'SIGTERM'); } catch { /* already gone */ }
    const t = setTimeout(() => { try { process.kill(-proc.pid, 'SIGKILL'); } catch { /* gone */ } }, 5000);
    await exited;
    clearTimeout(t);
  };

  try {
    await waitForDebugger(port, proc, 60000);
    const { browser, page } = await attachToPage(port);
    return {
      browser,
      page,
      pid: proc.pid,
      debugPort: port,
      dataDir: folder,
      stdout: () => out.join(''),
      stderr: () => err.join(''),
      exited,
      async stop() {
        try { this.browser.disconnect(); } catch { /* ignore */ }
        await stop();
      },
    };
  } catch (e) {
    await stop();
    throw e;
  }
}

export function readLog(dataDir) {
  const file = path.join(dataDir, 'app.log');
  return fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '';
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until app.log in `dataDir` matches `pattern`; fails the test if it never does.
export async function waitForLog(dataDir, pattern, timeoutMs = 10000) {
  const until = Date.now() + timeoutMs;
  while (Date.now() < until && !pattern.test(readLog(dataDir))) await sleep(100);
  assert.match(readLog(dataDir), pattern);
}

// Runs one statement with psql on the test cluster described by `env`
// (testDbEnv()) and returns its unaligned output.
export function psql(env, database, sql) {
  return execFileSync('psql', ['-X', '-q', '-At', '-v', 'ON_ERROR_STOP=1', '-d', database, '-c', sql], {
    // Text as UTF-8 whatever the database's encoding.
    env: { ...process.env, ...env, PGCLIENTENCODING: 'UTF8' },
    encoding: 'utf8',
  }).trim();
}

// A suite's own copy of the report-card fixture (`template`: the fixture in
// another encoding) as database `name`, made before the suite and dropped
// after it; answers the settings that point the program at it.
export function makeFixtureCopy(env, name, template = 'rapor_template') {
  psql(env, 'postgres', `CREATE DATABASE ${name} TEMPLATE ${template}`);
  return { ...env, SORVANTA_RAPOR_DBNAME: name };
}

// WITH (FORCE): a program that was just stopped may still be closing its
// connections.
export function dropFixtureCopy(env, name) {
  psql(env, 'postgres', `DROP DATABASE IF EXISTS ${name} WITH (FORCE)`);
}

// Waits for a dialog and lets its opening animation finish: a click during
// the zoom can land beside a button, on the backdrop, which dismisses it.
export async function dialogReady(page, selector) {
  await page.waitForSelector(selector, { visible: true });
  await page.waitForFunction(() =>
    document
      .querySelector('.swal2-popup')
      .getAnimations({ subtree: true })
      .filter((a) => a instanceof CSSAnimation && a.effect?.getComputedTiming().iterations !== Infinity)
      .every((a) => a.playState !== 'running'),
  );
}
