// Sets the figures of two benchmark runs side by side:
//   node bench/compare.mjs OLD.json NEW.json
// For each figure: the median (or p99) of each run, the change, and each
// run's ratio to its own baseline (the ratios are what carry over between
// machines and loads).
import fs from 'node:fs';

const [oldFile, newFile] = process.argv.slice(2);
if (!oldFile || !newFile) {
  process.stderr.write('usage: bench/run --compare OLD.json NEW.json\n');
  process.exit(2);
}
const read = (file) => JSON.parse(fs.readFileSync(file, 'utf8'));
const before = read(oldFile);
const after = read(newFile);
const fmt = (v, digits = 1) => (v === null || v === undefined ? '-' : Number(v).toFixed(digits));
const pick = (f) => (f && f.value ? f.value[f.stat === 'p99' ? 'p99' : 'median'] : null);

const oldById = new Map(before.figures.map((f) => [f.id, f]));
process.stdout.write(`old: ${before.meta.when} (${before.meta.platform}${before.meta.quick ? ', quick' : ''})\n`);
process.stdout.write(`new: ${after.meta.when} (${after.meta.platform}${after.meta.quick ? ', quick' : ''})\n\n`);
if (before.meta.platform !== after.meta.platform) process.stdout.write('warning: the two runs used different display platforms\n\n');
for (const f of after.figures) {
  const o = oldById.get(f.id);
  const a = pick(o);
  const b = pick(f);
  const change = a && b ? `${b >= a ? '+' : ''}${fmt(((b - a) / a) * 100, 0)} %` : '';
  const unit = f.unit ? ` ${f.unit}` : '';
  process.stdout.write(`${f.name}\n  ${fmt(a)} → ${fmt(b)}${unit} ${change}   ratio ${fmt(o?.ratio, 2)} → ${fmt(f.ratio, 2)}${f.target ? ` (target ≤ ${f.target})` : ''}\n`);
}
