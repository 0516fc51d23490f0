// The connection settings: the login view's notice while the report-card
// database cannot be reached, and the dialog "Pengaturan Koneksi" in which
// both databases' connections are tested and saved.
import { callApp } from './ui/bridge.js';
import { whileBusy } from './ui/busy.js';
import { errorText } from './ui/errors.js';
import { pageLog } from './ui/log.js';
import { modal } from './ui/modal.js';
import { alertDialog, toast } from './ui/notify.js';
import { wirePasswordReveal } from './ui/password.js';
import { showLoginView } from './ui/views.js';
import {
  BASES,
  FIELDS,
  checkFields,
  connectionRequest,
  databaseChanged,
  environmentName,
  environmentNote,
  fieldView,
  nextCheckDelay,
  passwordPlaceholder,
  reloadNeeded,
  splitMessage,
  storageNotice,
  toolsLine,
} from './koneksi-rules.js';

const DIALOG = 'modalPengaturanKoneksi';
const TITLES = { rapor: 'Database Wirantu', dapodik: 'Database Dapodik' };

const byId = (id) => document.getElementById(id);
const capital = (text) => text.charAt(0).toUpperCase() + text.slice(1);
const fieldId = (basis, field) => `koneksi${capital(basis)}${capital(field)}`;

// What the last answer said: whether the database was reachable (null
// before the first check), and the settings the dialog shows.
let wasConnected = null;
let shownSettings = null;
let reloadLists = async () => {};

function loginViewShown() {
  const view = byId('view-login');
  return Boolean(view) && !view.classList.contains('d-none');
}

function listsEmpty() {
  const select = byId('sekolahid');
  return !select || [...select.options].every((option) => option.value === '');
}

function drawNotice(status) {
  const notice = byId('alertKoneksi');
  if (!notice) return;
  notice.classList.toggle('d-none', Boolean(status.terhubung));
  byId('alertKoneksiAlasan').textContent = status.alasan || '';
  byId('alertKoneksiServer').textContent = status.pesan_server || '';
}

// Asks whether the report-card database can be reached, draws the notice,
// and loads the login lists again when it has just become reachable.
export async function checkConnection() {
  let status;
  try {
    status = await callApp('GetPengaturanKoneksi');
  } catch (err) {
    pageLog('ERROR', `Gagal memeriksa koneksi database: ${errorText(err)}`);
    return null;
  }
  drawNotice(status);
  if (status.terhubung !== wasConnected) {
    if (status.terhubung) pageLog('INFO', 'Database Wirantu terhubung.');
    else pageLog('WARN', `Database Wirantu tidak terhubung: ${status.alasan} (${status.pesan_server})`);
  }
  const reload = reloadNeeded(wasConnected, status.terhubung, listsEmpty());
  wasConnected = status.terhubung;
  if (reload) await reloadLists();
  return status;
}

// Checks while the login view is shown: often while the database cannot be
// reached, now and then while it can. `reload` fills the login lists.
export function watchConnection(reload) {
  reloadLists = reload;
  const tick = async () => {
    if (loginViewShown()) await checkConnection();
    setTimeout(tick, nextCheckDelay(wasConnected !== false));
  };
  tick();
}

// ---- The dialog -------------------------------------------------------------

function input(basis, field) {
  return byId(fieldId(basis, field));
}

function feedback(element) {
  return element.closest('.input-group')?.querySelector('.invalid-feedback') ?? element.parentElement.querySelector('.invalid-feedback');
}

function clearProblems(basis) {
  for (const field of FIELDS) {
    const element = input(basis, field);
    element.classList.remove('is-invalid');
    feedback(element).textContent = '';
  }
}

function showResult(basis, answer) {
  const box = byId(`hasilUji${capital(basis)}`);
  if (!answer) {
    box.className = 'alert small mt-3 mb-0 d-none';
    box.replaceChildren();
    return;
  }
  const { text, detail } = splitMessage(answer.message);
  box.className = `alert small mt-3 mb-0 alert-${answer.status === 'success' ? 'success' : 'danger'}`;
  const line = document.createElement('div');
  line.className = 'fw-semibold';
  line.textContent = text;
  box.replaceChildren(line);
  if (detail) {
    const small = document.createElement('div');
    small.className = 'sv-server-text mt-1';
    small.textContent = detail;
    box.append(small);
  }
}

function drawSettings(settings) {
  shownSettings = settings;
  const notice = storageNotice(settings.penyimpanan);
  byId('infoPenyimpanan').className = `alert alert-${notice.kind} small mb-4 d-flex align-items-start gap-2`;
  byId('infoPenyimpananTeks').textContent = notice.text;
  byId('infoAlatCadangan').textContent = toolsLine(settings.alat_cadangan);
  for (const basis of BASES) {
    clearProblems(basis);
    const fixed = [];
    for (const field of FIELDS) {
      const view = fieldView(settings[basis], field);
      const element = input(basis, field);
      element.value = view.value;
      element.disabled = view.disabled;
      element.placeholder = view.placeholder;
      const mark = document.querySelector(`[data-env-for="${element.id}"]`);
      mark.classList.toggle('d-none', !view.fromEnvironment);
      mark.title = view.fromEnvironment ? environmentName(basis, field) : '';
      if (view.fromEnvironment) fixed.push(environmentName(basis, field));
    }
    const note = byId(`catatanLingkungan${capital(basis)}`);
    note.classList.toggle('d-none', fixed.length === 0);
    note.textContent = environmentNote(fixed);
  }
}

async function loadSettings() {
  const settings = await callApp('GetPengaturanKoneksi');
  drawSettings(settings);
  drawNotice(settings);
  return settings;
}

function readSection(basis) {
  return Object.fromEntries(FIELDS.map((field) => [field, input(basis, field).value]));
}

// Marks the fields the backend would refuse; true when there are none.
function validSection(basis, values) {
  clearProblems(basis);
  const problems = checkFields(values, shownSettings && shownSettings[basis]);
  for (const [field, message] of Object.entries(problems)) {
    const element = input(basis, field);
    element.classList.add('is-invalid');
    feedback(element).textContent = message;
  }
  const first = Object.keys(problems)[0];
  if (first) input(basis, first).focus();
  return !first;
}

async function testSection(basis) {
  const values = readSection(basis);
  showResult(basis, null);
  if (!validSection(basis, values)) return;
  await whileBusy(byId(`btnUjiKoneksi${capital(basis)}`), 'Menguji...', async () => {
    try {
      const answer = await callApp('UjiKoneksi', connectionRequest(basis, values));
      showResult(basis, answer);
      pageLog('INFO', `Tes koneksi ${TITLES[basis]}: ${answer.status}`);
    } catch (err) {
      showResult(basis, { status: 'error', message: `Terjadi kesalahan sistem: ${errorText(err)}` });
    }
  });
}

// After the report-card connection was saved: the login lists are filled
// again from it; an administrator who was working on another database
// logs in again.
async function afterReportCardSaved(changed) {
  if (changed && !loginViewShown()) {
    modal(DIALOG, 'hide');
    showLoginView();
    alertDialog('Masuk Kembali', 'Database Wirantu telah diganti. Silakan masuk kembali.', 'info');
  }
  await reloadLists();
  await checkConnection();
}

async function saveSection(basis) {
  const values = readSection(basis);
  if (!validSection(basis, values)) return;
  const request = connectionRequest(basis, values);
  const changed = basis === 'rapor' && databaseChanged(shownSettings && shownSettings.rapor, request);
  await whileBusy(byId(`btnSimpanKoneksi${capital(basis)}`), 'Menyimpan...', async () => {
    let answer;
    try {
      answer = (await callApp('SimpanPengaturanKoneksi', request)) || {};
    } catch (err) {
      toast('Error', `Terjadi kesalahan sistem: ${errorText(err)}`, 'error');
      return;
    }
    if (answer.status === 'error') {
      toast('Gagal', answer.message, 'error');
      return;
    }
    // "warning": used until the program closes, but not stored.
    if (answer.status === 'success') toast('Berhasil', answer.message, 'success');
    else toast('Peringatan', answer.message, 'warning');
    pageLog('INFO', `Pengaturan koneksi ${TITLES[basis]} disimpan (${answer.status})`);
    showResult(basis, null);
    try {
      await loadSettings();
    } catch (err) {
      pageLog('ERROR', `Gagal memuat pengaturan koneksi: ${errorText(err)}`);
    }
    if (basis === 'rapor') await afterReportCardSaved(changed);
  });
}

export async function openSettings() {
  for (const basis of BASES) showResult(basis, null);
  byId('infoPenyimpananTeks').textContent = 'Memuat pengaturan...';
  modal(DIALOG, 'show');
  try {
    await loadSettings();
  } catch (err) {
    pageLog('ERROR', `Gagal memuat pengaturan koneksi: ${errorText(err)}`);
    toast('Error', `Terjadi kesalahan sistem: ${errorText(err)}`, 'error');
  }
}

export function wireSettingsDialog() {
  for (const id of ['btnPengaturanKoneksi', 'btnPengaturanKoneksiLogin', 'btnPengaturanKoneksiApp']) {
    byId(id)?.addEventListener('click', openSettings);
  }
  for (const basis of BASES) {
    const form = byId(`formKoneksi${capital(basis)}`);
    if (!form) continue;
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      saveSection(basis);
    });
    byId(`btnUjiKoneksi${capital(basis)}`).addEventListener('click', () => testSection(basis));
    const password = input(basis, 'password');
    const toggle = document.querySelector(`[data-reveal="${password.id}"]`);
    wirePasswordReveal(toggle, password, toggle && toggle.querySelector('i'));
    // Another server or login: the stored password no longer applies.
    for (const field of ['host', 'port', 'user']) {
      input(basis, field).addEventListener('input', () => {
        if (shownSettings) password.placeholder = passwordPlaceholder(shownSettings[basis], readSection(basis));
      });
    }
  }
}
