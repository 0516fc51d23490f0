// The page's modules in layers, each importing only from its own layer or a
// lower one: records/ (the student's fields and the names, labels and texts
// the rest share), ui/, sheets/, tabs/, and on top the page's own start-up
// modules (main.js, the login view).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../frontend/assets/js');
const LAYERS = ['records', 'ui', 'sheets', 'tabs', ''];

// The layer of a module by its path under assets/js; the top for any other.
const layerOf = (file) => {
  const folder = file.split('/')[0];
  const index = LAYERS.indexOf(folder);
  return index < 0 ? LAYERS.length - 1 : index;
};

// Every import of a module's text, static or dynamic, written as a literal.
const importsOf = (text) => [...text.matchAll(/(?:\bfrom|\bimport)\s*\(?\s*'([^']+)'/g)].map((m) => m[1]);

// The imports that reach up: "file → imported" for each.
function upwardImports(modules) {
  const found = [];
  for (const { file, imports } of modules) {
    for (const target of imports) {
      if (!target.startsWith('.')) continue;
      const reached = path.posix.normalize(path.posix.join(path.posix.dirname(file), target));
      if (layerOf(reached) > layerOf(file)) found.push(`${file} → ${reached}`);
    }
  }
  return found;
}

function pageModules(folder = ROOT) {
  return fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === 'vendor' ? [] : pageModules(full);
    if (!entry.name.endsWith('.js')) return [];
    return [{ file: path.relative(ROOT, full).split(path.sep).join('/'), imports: importsOf(fs.readFileSync(full, 'utf8')) }];
  });
}

test('no page module imports from a layer above its own', () => {
  const modules = pageModules();
  assert.ok(modules.some((m) => m.file.startsWith('records/')) && modules.some((m) => m.file.startsWith('tabs/')));
  assert.deepEqual(upwardImports(modules), []);
});

test('the check sees an import that reaches up', () => {
  const cases = [
    ['ui/backup.js', "import { progressView } from '../tabs/cadangan-rules.js';", ['ui/backup.js → tabs/cadangan-rules.js']],
    ['sheets/lists.js', "import { kindLabel } from '../tabs/kelas-rules.js';", ['sheets/lists.js → tabs/kelas-rules.js']],
    ['records/kelas.js', "import { escapeHtml } from '../ui/escape.js';", ['records/kelas.js → ui/escape.js']],
    ['ui/table.js', "const t = import('../sheets/export.js');", ['ui/table.js → sheets/export.js']],
    ['tabs/murid.js', "import { KOLOM_MURID } from '../records/kolom-murid.js';", []],
    ['main.js', "import('./tabs/all.js')", []],
  ];
  for (const [file, text, expected] of cases) assert.deepEqual(upwardImports([{ file, imports: importsOf(text) }]), expected, file);
});
