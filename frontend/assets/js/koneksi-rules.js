// Rules of the connection settings that need neither the DOM nor the
// backend: checking the form, reading the answers, when to reload the lists.

export const BASES = ['rapor', 'dapodik'];
export const FIELDS = ['host', 'port', 'user', 'dbname', 'password'];

// Whether the form still names the server and login the held password
// (stored, or from the environment) belongs to.
export function sameServer(held, values) {
  if (!held) return true;
  return (
    String(values.host ?? '').trim() === held.host &&
    Number(String(values.port ?? '').trim()) === Number(held.port) &&
    String(values.user ?? '').trim() === held.user
  );
}

function holdsPassword(held) {
  return Boolean(held) && (held.password_tersimpan || (held.dari_env ?? []).includes('password'));
}

export const FILL_PASSWORD = 'Isi kata sandi: kata sandi yang tersimpan hanya dipakai untuk host, port dan pengguna semula.';

// The same refusals as the backend's check, for the form's fields: one
// message per field that cannot be used. `values` holds the texts as typed;
// `held` the settings the dialog was opened with.
export function checkFields(values, held) {
  const problems = {};
  if (!String(values.host ?? '').trim()) problems.host = 'Host tidak boleh kosong.';
  const port = String(values.port ?? '').trim();
  if (!/^[0-9]{1,5}$/.test(port) || Number(port) < 1 || Number(port) > 65535) {
    problems.port = 'Port harus berupa angka 1 sampai 65535.';
  }
  if (!String(values.dbname ?? '').trim()) problems.dbname = 'Nama database tidak boleh kosong.';
  for (const field of ['host', 'user', 'dbname', 'password']) {
    if (!problems[field] && /[\r\n]/.test(stripEnds(field, values[field]))) {
      problems[field] = 'Isian tidak boleh memuat baris baru.';
    }
  }
  // The held password never goes to another server: a new one must be typed.
  if (!problems.password && !String(values.password ?? '') && holdsPassword(held) && !sameServer(held, values)) {
    problems.password = FILL_PASSWORD;
  }
  return problems;
}

// Host, user and database name are sent trimmed; the password as typed.
function stripEnds(field, value) {
  const text = String(value ?? '');
  return field === 'password' ? text : text.trim();
}

// The request record of one section, from the form's texts.
export function connectionRequest(basis, values) {
  return {
    basis,
    host: stripEnds('host', values.host),
    port: Number(String(values.port ?? '').trim()),
    user: stripEnds('user', values.user),
    password: String(values.password ?? ''),
    dbname: stripEnds('dbname', values.dbname),
  };
}

// A connection answer's message: its first line in plain words, the rest
// (the database client's own text) for the small print.
export function splitMessage(message) {
  const text = String(message ?? '');
  const lineBreak = text.indexOf('\n');
  if (lineBreak < 0) return { text, detail: '' };
  return { text: text.slice(0, lineBreak), detail: text.slice(lineBreak + 1) };
}

// What the empty password field says: where the held password comes
// from, or that none is held for the server the form now names.
export function passwordPlaceholder(settings, values) {
  if ((settings?.dari_env ?? []).includes('password')) return 'dari variabel lingkungan';
  if (!settings?.password_tersimpan) return 'belum ada';
  return !values || sameServer(settings, values) ? 'tersimpan' : 'isi untuk server ini';
}

// How one field of the dialog is drawn from the settings of its database:
// the value (never a password), whether it can be changed, and its hint.
export function fieldView(settings, field) {
  const fromEnvironment = (settings?.dari_env ?? []).includes(field);
  if (field === 'password') {
    return { value: '', disabled: fromEnvironment, placeholder: passwordPlaceholder(settings), fromEnvironment };
  }
  const value = settings?.[field];
  return {
    value: value === undefined || value === null || (field === 'port' && !value) ? '' : String(value),
    disabled: fromEnvironment,
    placeholder: '',
    fromEnvironment,
  };
}

// The environment variable behind a field: SORVANTA_RAPOR_HOST, ...
export function environmentName(basis, field) {
  return `SORVANTA_${basis.toUpperCase()}_${field.toUpperCase()}`;
}

// The note under a section whose fields the environment sets, naming the
// variables; empty when there are none.
export function environmentNote(names) {
  if (!names || names.length === 0) return '';
  return `Isian bertanda "lingkungan" diatur oleh variabel lingkungan (${names.join(', ')}) dan tidak dapat diubah di sini.`;
}

// The sentence about where passwords are kept.
export function storageNotice(penyimpanan) {
  if (penyimpanan === 'keychain') {
    return { kind: 'info', text: 'Kata sandi disimpan di penyimpanan kredensial sistem operasi.' };
  }
  return {
    kind: 'light',
    text:
      'Penyimpanan kredensial sistem tidak tersedia: kata sandi disimpan di berkas pengaturan sorvanta.conf ' +
      'pada folder data, yang hanya dapat dibaca pemilik akun.',
  };
}

// The login lists are loaded again when the database has just become
// reachable, or when it is reachable and the lists are still empty (the
// first load ran before the connection was ready).
export function reloadNeeded(wasConnected, connected, listsEmpty) {
  return Boolean(connected) && (wasConnected === false || listsEmpty);
}

// Whether a save points the report-card connection at another database: the
// administrator then has to log in again, there.
export function databaseChanged(before, request) {
  if (!before) return false;
  return before.host !== request.host || Number(before.port) !== Number(request.port) || before.dbname !== request.dbname;
}

export const WAIT_CONNECTED_MS = 15000;
export const WAIT_DISCONNECTED_MS = 3000;

// How long the login view waits before it checks the connection again.
export function nextCheckDelay(connected) {
  return connected ? WAIT_CONNECTED_MS : WAIT_DISCONNECTED_MS;
}

// The line naming the backup programs found, or why none can be used.
export function toolsLine(alat) {
  if (!alat) return '';
  if (alat.pesan) return `Program cadangan: ${alat.pesan}`;
  return alat.pg_dump ? `Program cadangan: pg_dump ${alat.versi} (${alat.pg_dump})` : '';
}
