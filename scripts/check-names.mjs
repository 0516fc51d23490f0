#!/usr/bin/env node
// Lists identifiers of the core, the shell and the page that mix the two
// languages: the domain's Indonesian words for domain things, English for
// plumbing, never both in one identifier. A short word list of each side
// decides; the names the bridge and the records must keep (the operations,
// the JSON names) and the few domain compounds that must stay are allowed.
//   scripts/check-names.mjs [ROOT]    exits 1 when it finds any
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';

const ROOT = process.argv[2] || new URL('..', import.meta.url).pathname;

const INDONESIAN = new Set(
  `aksi alamat anggota baca baris batal cadangan cari cocokkan daftar garam guru hapus impor isian jumlah kelas kesiapan
   keadaan kolom kunci lembar murid nama nilai pelengkap pesan pilihan potong rapor riwayat sekolah sel simpan spasi
   tabel tambah tulis ubah wali ekspor periksa pulihkan pindah tarik sesi kertas cetak alat semua baru lama
   bentuk sandi garam saringan saring`.split(/\s+/),
);
const ENGLISH = new Set(
  `read write export import add rows row filter label sheet sheets password digest perform action trim list load save
   build check count find table cell field fields value values name names state apply preview open draw update delete
   insert remove copy file rules request fields`.split(/\s+/),
);

// Names this program does not choose: the operations the page calls (the
// table in core/operations.cpp) and the bridge's events.
const operations = new Set(
  [...readFileSync(join(ROOT, 'core/operations.cpp'), 'utf8').matchAll(/\{"([A-Z]\w+)", (?:op|journaled)\(/g)].map((m) => m[1]),
);
const ALLOWED = new Set([
  ...operations,
  ...readFileSync(join(ROOT, 'tests/names/allowed.txt'), 'utf8')
    .split('\n')
    .map((l) => l.replace(/#.*/, '').trim())
    .filter(Boolean),
]);

const words = (identifier) =>
  identifier
    .replace(/([a-z0-9])([A-Z])/g, '$1 $2')
    .replace(/([A-Z]+)([A-Z][a-z])/g, '$1 $2')
    .split(/[\s_]+/)
    .map((w) => w.toLowerCase())
    .filter(Boolean);

function mixed(identifier) {
  const w = words(identifier);
  return w.some((x) => INDONESIAN.has(x)) && w.some((x) => ENGLISH.has(x));
}

function* files(folder, pattern) {
  for (const name of readdirSync(folder)) {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) {
      if (name !== 'vendor' && name !== 'node_modules') yield* files(path, pattern);
    } else if (pattern.test(name)) {
      yield path;
    }
  }
}

// Declared names only: what a line introduces, not what it calls.
const DECLARATIONS = [
  /\b(?:function\*?|class|const|let|var)\s+([A-Za-z_$][\w$]*)/g,
  /^\s*(?:export\s+)?(?:async\s+)?([A-Za-z_$][\w$]*)\s*\([^)]*\)\s*\{/gm,
  /\b(?:struct|class|enum(?:\s+class)?|using|namespace)\s+([A-Za-z_]\w*)/g,
  /^[\w:<>,\s*&]*?\b([A-Za-z_]\w*)\s*\([^;{]*\)\s*(?:const\s*)?(?:noexcept\s*)?(?:->[^{;]*)?\{/gm,
  /\b(?:constexpr|inline)\s+[\w:<>\s*&]*?\b([A-Za-z_]\w*)\s*(?:\[\]\s*)?=/g,
];
const KEYWORDS = new Set(['if', 'for', 'while', 'switch', 'catch', 'return', 'sizeof']);

const found = new Map();
const sources = [
  ...files(join(ROOT, 'core'), /\.(h|cpp)$/),
  ...files(join(ROOT, 'shell'), /\.(h|cpp)$/),
  ...files(join(ROOT, 'frontend/assets/js'), /\.js$/),
];
for (const file of sources) {
  const text = readFileSync(file, 'utf8').replace(/\/\/.*$/gm, '').replace(/"(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*'/g, '""');
  for (const pattern of DECLARATIONS) {
    for (const m of text.matchAll(pattern)) {
      const name = m[1];
      if (KEYWORDS.has(name) || ALLOWED.has(name) || !mixed(name)) continue;
      if (!found.has(name)) found.set(name, relative(ROOT, file));
    }
  }
}

if (found.size) {
  console.log('Names that mix the domain\'s Indonesian and English (rename them, or allow a domain compound in tests/names/allowed.txt):');
  for (const [name, file] of [...found].sort()) console.log(`  ${name}  (${file})`);
  process.exit(1);
}
console.log(`check-names: ${sources.length} files, no mixed names`);
