// The login form, its pick lists and the logout button.
import { callApp } from './ui/bridge.js';
import { whileBusy } from './ui/busy.js';
import { openDonation } from './ui/donation.js';
import { checkConnection } from './koneksi.js';
import { KOLOM_MURID, setKolomMurid } from './records/kolom-murid.js';
import { errorText } from './ui/errors.js';
import { pageLog } from './ui/log.js';
import { wirePasswordReveal } from './ui/password.js';
import { alertDialog, confirmDialog, hasDialogs, toast } from './ui/notify.js';
import { pageState } from './ui/state.js';
import { preloadTeachers } from './ui/teachers.js';
import { showAppView, showLoginView } from './ui/views.js';
import {
  isAdminLevel,
  levelBadgeText,
  loginSession,
  refusedLoginMessage,
  schoolOptions,
  semesterOptions,
} from './login-rules.js';

const DONATION_DELAY_MS = 600;

const byId = (id) => document.getElementById(id);

function fillSelect(select, options) {
  select.replaceChildren(
    ...options.map(({ value, text, selected }) => {
      const option = new Option(text, value);
      option.selected = selected;
      return option;
    }),
  );
}

// The student's fields, asked for until they come: the edit dialog, the
// sheets and the export are drawn from them.
async function loadStudentFields() {
  if (KOLOM_MURID.length) return;
  setKolomMurid(await callApp('GetKolomMurid'));
  if (!KOLOM_MURID.length) throw new Error('daftar kolom murid kosong');
}

// Fills the school and semester pick lists once the student's fields are
// there too; on any failure both keep their loading options, so the form
// cannot be submitted (and the connection watch asks again).
export async function loadPickLists() {
  pageLog('INFO', 'Memuat data awal login (Sekolah & Semester)...');
  let schools, semesters, activeId;
  try {
    [schools, semesters, activeId] = await Promise.all([
      callApp('GetSekolah'),
      callApp('GetSemester'),
      callApp('GetSemesterAktif'),
      loadStudentFields(),
    ]);
  } catch (err) {
    pageLog('ERROR', `Gagal memuat dropdown login: ${errorText(err)}`);
    return;
  }
  fillSelect(byId('sekolahid'), schoolOptions(schools));
  fillSelect(byId('semester'), semesterOptions(semesters, activeId));
  pageLog('INFO', `Data dropdown login selesai dimuat. Semester aktif: ${activeId}`);
}

export function wirePasswordToggle() {
  wirePasswordReveal(byId('togglePassword'), byId('password'), byId('iconEye'));
}

function chosen(select) {
  const option = select.selectedOptions[0];
  return { value: select.value, text: option ? option.text : '' };
}

function readForm() {
  const school = chosen(byId('sekolahid'));
  const semester = chosen(byId('semester'));
  return {
    userId: byId('username').value.trim(),
    password: byId('password').value,
    schoolId: school.value,
    schoolName: school.text,
    semesterId: semester.value,
    semesterName: semester.text,
  };
}

function showSession(session) {
  byId('info-sekolah').textContent = session.schoolName;
  byId('info-semester').textContent = session.semesterName;
  byId('info-username').textContent = session.userName;
  byId('info-level').textContent = levelBadgeText(session.level);
}

// Tells the backend to drop its administrator session. A failure is only
// logged: the page shows the login view either way.
async function forgetBackendLogin() {
  try {
    await callApp('Logout');
  } catch (err) {
    pageLog('ERROR', `Gagal memanggil Logout di backend: ${errorText(err)}`);
  }
}

async function enter(answer, form, afterLogin) {
  pageLog('INFO', 'Login berhasil! Menyiapkan antarmuka aplikasi...');
  const session = loginSession(answer, form);
  Object.assign(pageState, session);
  showSession(session);

  if (!isAdminLevel(session.level)) {
    pageLog('WARN', `Login frontend ditolak: level '${session.level}' bukan Admin`);
    // The backend accepted this login, so it must forget it again.
    await forgetBackendLogin();
    alertDialog('Akses Ditolak', 'Aplikasi ini hanya dapat diakses oleh akun Administrator.', 'error');
    showLoginView();
    return;
  }

  showAppView();
  pageLog('INFO', 'Tampilan berhasil beralih ke App View!');
  afterLogin();
  preloadTeachers();
  setTimeout(() => openDonation(5), DONATION_DELAY_MS);
}

function refuse(answer) {
  const message = refusedLoginMessage(answer);
  pageLog('WARN', `Login gagal: ${message}`);
  const status = byId('statusLogin');
  status.className = 'text-center mb-3 fw-bold small text-danger';
  status.textContent = message;
  alertDialog('Gagal Masuk', message, 'error');
  // A database that went away also refuses every login: say so.
  checkConnection();
}

async function submitLogin(afterLogin) {
  const form = readForm();
  if (!form.userId || !form.password) {
    toast('Peringatan', 'Harap isi nama pengguna dan kata sandi.', 'warning');
    return;
  }
  await whileBusy(byId('btnMasuk'), 'Memverifikasi...', async () => {
    byId('statusLogin').textContent = '';
    pageLog('INFO', `Mengirim request DoLogin untuk user '${form.userId}'`);
    try {
      const answer = (await callApp('DoLogin', form.userId, form.password, form.semesterId, form.schoolId, form.schoolName)) || {};
      pageLog('INFO', `Respon DoLogin: type='${answer.type}', message='${answer.message}'`);
      if (answer.type === 'success') await enter(answer, form, afterLogin);
      else refuse(answer);
    } catch (err) {
      pageLog('ERROR', `Error saat DoLogin: ${errorText(err)}`);
      toast('Error', `Terjadi kesalahan sistem: ${errorText(err)}`, 'error');
    }
  });
}

// afterLogin runs each time the application view opens after a login (the
// dashboard figures are reloaded there).
export function wireLoginForm(afterLogin) {
  const form = byId('frm-data');
  if (!form) return;
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    submitLogin(afterLogin);
  });
}

// Leaving keeps the page state, the pick lists, the user id and the open tab;
// only the password is emptied and the backend forgets the login.
async function logout() {
  await forgetBackendLogin();
  byId('password').value = '';
  showLoginView();
}

export function wireLogout() {
  const button = byId('btnKeluar');
  if (!button) return;
  button.addEventListener('click', async () => {
    if (hasDialogs()) {
      const confirmed = await confirmDialog({
        title: 'Konfirmasi Keluar',
        text: 'Apakah Anda yakin ingin keluar dari aplikasi?',
        confirmText: 'Ya, Keluar',
        destructive: true,
      });
      if (!confirmed) return;
    }
    await logout();
  });
}

export function wireDonationButton() {
  const button = byId('btnTraktirKopi');
  if (!button) return;
  button.addEventListener('click', () => openDonation(0, 'Traktir Kopi Sorvanta'));
}
