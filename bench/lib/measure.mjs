// Summaries of repeated measurements, the memory of a process tree, and
// starting and ending programs for the benchmarks.
import { spawn } from 'node:child_process';
import fs from 'node:fs';

// min / median / max (and p99 for long series) of a list of numbers.
export function summary(samples) {
  const s = [...samples].sort((a, b) => a - b);
  if (!s.length) return null;
  const at = (q) => s[Math.min(s.length - 1, Math.max(0, Math.ceil(q * s.length) - 1))];
  const median = s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
  return { n: s.length, min: s[0], median, max: s[s.length - 1], p99: at(0.99) };
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Every process descended from `pid`, itself included.
export function processTree(pid) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      // The command name may hold blanks and parentheses: read after the last ')'.
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      /* the process ended meanwhile */
    }
  }
  const tree = [];
  const walk = (p) => {
    tree.push(p);
    for (const c of children.get(p) || []) walk(c);
  };
  walk(pid);
  return tree;
}

function processKind(pid) {
  try {
    const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
    const type = cmd.find((a) => a.startsWith('--type='));
    if (!type) return 'main';
    const sub = cmd.find((a) => a.startsWith('--utility-sub-type='));
    return type.slice(7) + (sub ? `:${sub.slice(19).split('.').pop()}` : '');
  } catch {
    return 'gone';
  }
}

// Proportional set size (MiB) summed over the tree of `pid`, with the share
// of each kind of process (main, zygote, renderer, gpu-process, utility...).
export function pssOfTree(pid) {
  let total = 0;
  const byKind = {};
  for (const p of processTree(pid)) {
    try {
      const rollup = fs.readFileSync(`/proc/${p}/smaps_rollup`, 'utf8');
      const kb = Number(rollup.match(/^Pss:\s+(\d+) kB/m)[1]);
      const kind = processKind(p);
      byKind[kind] = (byKind[kind] || 0) + kb / 1024;
      total += kb / 1024;
    } catch {
      /* ended meanwhile */
    }
  }
  return { total, byKind };
}

// Starts a program in a process group of its own. `until` is a pattern of
// standard output: the promise `ready` resolves with the milliseconds from
// the start to its first match. stop() ends the whole group.
export function startWatched(command, args, { env, until }) {
  const t0 = performance.now();
  const proc = spawn(command, args, { env, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  const exited = new Promise((resolve) => proc.on('exit', resolve));
  const ready = new Promise((resolve, reject) => {
    proc.stdout.on('data', (d) => {
      out += d.toString();
      if (until && until.test(out)) {
        until = null;
        resolve(performance.now() - t0);
      }
    });
    proc.stderr.on('data', (d) => (err += d.toString()));
    proc.on('exit', (code) => reject(new Error(`${command} ended (${code}) before it was ready:\n${err.slice(-2000)}`)));
    proc.on('error', reject);
  });
  ready.catch(() => {});
  return {
    pid: proc.pid,
    ready,
    output: () => out,
    async stop() {
      try {
        process.kill(-proc.pid, 'SIGTERM');
      } catch {
        /* gone */
      }
      const force = setTimeout(() => {
        try {
          process.kill(-proc.pid, 'SIGKILL');
        } catch {
          /* gone */
        }
      }, 5000);
      await exited;
      clearTimeout(force);
    },
  };
}

// Runs a program to its end; rejects when it fails.
export function runToEnd(command, args, { env } = {}) {
  return new Promise((resolve, reject) => {
    const proc = spawn(command, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let err = '';
    proc.stdout.on('data', () => {});
    proc.stderr.on('data', (d) => (err += d.toString()));
    proc.on('error', reject);
    proc.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`${command} ${args.join(' ')}: exit ${code}\n${err}`))));
  });
}
