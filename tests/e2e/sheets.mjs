// Workbooks as spreadsheet programs see them: read with openpyxl, converted
// and re-saved by LibreOffice headless (the Debian packages scripts/setup
// installs).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { tempDir } from './harness.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
// Debian's interpreter, which has python3-openpyxl (another python3 may come first on PATH).
const PYTHON = '/usr/bin/python3';

// Every sheet of `file`: see workbook.py.
export function readWorkbook(file) {
  return JSON.parse(execFileSync(PYTHON, [path.join(HERE, 'workbook.py'), file], { encoding: 'utf8' })).sheets;
}

// Runs a Python snippet with openpyxl imported and `path` the workbook.
export function editWorkbook(file, code) {
  const script = `import openpyxl, sys\npath = sys.argv[1]\n${code}\n`;
  execFileSync(PYTHON, ['-c', script, file], { encoding: 'utf8' });
}

// Converts `file` with LibreOffice headless to `format` ("csv", "xlsx") in
// a fresh folder; answers the new file's path. LibreOffice gets a profile
// folder of its own, so runs never share one.
export function convertWithLibreOffice(file, format) {
  const out = tempDir('sorvanta-lo-out-');
  const profile = tempDir('sorvanta-lo-profile-');
  try {
    execFileSync(
      'soffice',
      [`-env:UserInstallation=file://${profile}`, '--headless', '--norestore', '--convert-to', format, '--outdir', out, file],
      { encoding: 'utf8', timeout: 120000, stdio: ['ignore', 'pipe', 'pipe'] },
    );
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
  }
  const made = path.join(out, `${path.basename(file, path.extname(file))}.${format}`);
  if (!fs.existsSync(made)) throw new Error(`LibreOffice made no ${format} of ${file}`);
  return made;
}

// The pages of a PDF as poppler reads them: each page's size in points,
// whether it lies landscape, and its text with every run of blanks and line
// breaks made one space.
export function pdfPages(file) {
  const info = execFileSync('pdfinfo', ['-f', '1', '-l', '100000', file], { encoding: 'utf8' });
  const sizes = [...info.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)].map((m) => [Number(m[1]), Number(m[2])]);
  const texts = execFileSync('pdftotext', ['-enc', 'UTF-8', file, '-'], { encoding: 'utf8' }).split('\f');
  return sizes.map(([width, height], i) => ({
    width,
    height,
    landscape: width > height,
    text: (texts[i] || '').replace(/\s+/g, ' ').trim(),
  }));
}

// `file` printed by LibreOffice headless: its pages (see pdfPages) and the
// PDF's path, for a look at the pages as images (pdftoppm).
export function printWithLibreOffice(file) {
  const pdf = convertWithLibreOffice(file, 'pdf');
  return { pdf, pages: pdfPages(pdf) };
}
