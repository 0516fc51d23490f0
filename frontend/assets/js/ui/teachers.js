// Teachers as the class pages show them: the school year's teachers (filled
// at login and by the teacher tab, read by the homeroom and assignment
// dialogs), the pick list filled from them, and the table cell of a
// teacher's name.
import { callApp } from './bridge.js';
import { errorText } from './errors.js';
import { escapeHtml } from './escape.js';
import { pageLog } from './log.js';
import { pageState } from './state.js';
import { asList } from './table.js';

// GetGuruList of the login's semester without pending local teachers.
export let daftarGuru = [];

export function rememberTeachers(list) {
  daftarGuru = asList(list);
}

let preloaded = Promise.resolve(false);

// Fills the teacher list after a login; a failure keeps what it held.
// teachersPreloaded() resolves whether the latest preload filled it.
export function preloadTeachers() {
  preloaded = (async () => {
    try {
      rememberTeachers(await callApp('GetGuruList', pageState.semesterId, false));
      return true;
    } catch (err) {
      pageLog('ERROR', `Gagal preload cache guru: ${errorText(err)}`);
      return false;
    }
  })();
  return preloaded;
}

export const teachersPreloaded = () => preloaded;

export const BELUM_DIATUR = 'Belum Diatur';

// The options of a teacher select: the placeholder (empty value) first, then
// one per cache entry in cache order, showing its name with titles (the bare
// name when that is empty). The entry whose ptk_id equals `currentId` is
// selected; without one the placeholder stays selected.
export function teacherOptions(cache, placeholder, currentId) {
  const options = [{ value: '', text: placeholder, selected: false }];
  let chosen = false;
  for (const guru of Array.isArray(cache) ? cache : []) {
    const value = guru.ptk_id == null ? '' : String(guru.ptk_id);
    const selected = !chosen && Boolean(currentId) && value === currentId;
    if (selected) chosen = true;
    options.push({ value, text: guru.nama_lengkap || guru.nama || '', selected });
  }
  options[0].selected = !chosen;
  return options;
}

// Fills `select` with teacherOptions(...); the texts go in as text, never as
// markup.
export function fillTeacherSelect(select, cache, placeholder, currentId) {
  if (!select) return;
  select.replaceChildren(
    ...teacherOptions(cache, placeholder, currentId).map(({ value, text, selected }) => {
      const option = new Option(text, value);
      option.selected = selected;
      return option;
    }),
  );
}

// A teacher's name in bold, or the "Belum Diatur" badge when there is none.
export function teacherCell(name) {
  if (!name || name === BELUM_DIATUR) {
    return `<span class="badge badge-soft-danger"><i class="bx bx-error-circle me-1"></i>${BELUM_DIATUR}</span>`;
  }
  return `<span class="fw-bold text-dark">${escapeHtml(name)}</span>`;
}
