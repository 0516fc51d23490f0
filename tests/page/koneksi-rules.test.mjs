import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  FILL_PASSWORD,
  toolsLine,
  checkFields,
  connectionRequest,
  databaseChanged,
  environmentNote,
  fieldView,
  nextCheckDelay,
  passwordPlaceholder,
  reloadNeeded,
  splitMessage,
  storageNotice,
} from '../../frontend/assets/js/koneksi-rules.js';

const good = { host: '127.0.0.1', port: '55575', user: 'postgres', dbname: 'dbraporkemdikbud25', password: '' };

test('form check refuses what the backend refuses', async (t) => {
  const cases = [
    ['good values', {}, {}],
    ['port zero', { port: '0' }, { port: 'Port harus berupa angka 1 sampai 65535.' }],
    ['port too high', { port: '65536' }, { port: 'Port harus berupa angka 1 sampai 65535.' }],
    ['port highest', { port: '65535' }, {}],
    ['port with blanks around', { port: ' 5432 ' }, {}],
    ['port not a number', { port: '54a' }, { port: 'Port harus berupa angka 1 sampai 65535.' }],
    ['port with a fraction', { port: '5432.5' }, { port: 'Port harus berupa angka 1 sampai 65535.' }],
    ['port empty', { port: '' }, { port: 'Port harus berupa angka 1 sampai 65535.' }],
    ['host blanks only', { host: '  \u00a0' }, { host: 'Host tidak boleh kosong.' }],
    ['database name empty', { dbname: '' }, { dbname: 'Nama database tidak boleh kosong.' }],
    ['user may be empty', { user: '' }, {}],
    ['password with a line break', { password: 'a\nb' }, { password: 'Isian tidak boleh memuat baris baru.' }],
    ['trailing line break of a host is trimmed', { host: 'db\n' }, {}],
  ];
  for (const [name, change, problems] of cases) {
    await t.test(name, () => assert.deepEqual(checkFields({ ...good, ...change }), problems));
  }
});

test('the held password stays with its server and login', async (t) => {
  const held = { host: '127.0.0.1', port: 55575, user: 'postgres', dbname: 'd', password_tersimpan: true, dari_env: [] };
  const cases = [
    ['same server, empty password', {}, {}],
    ['same server with blanks around', { host: ' 127.0.0.1 ', port: ' 55575' }, {}],
    ['another database on the same server', { dbname: 'lain' }, {}],
    ['another port, empty password', { port: '5432' }, { password: FILL_PASSWORD }],
    ['another host, empty password', { host: 'localhost' }, { password: FILL_PASSWORD }],
    ['another user, empty password', { user: 'guru' }, { password: FILL_PASSWORD }],
    ['another host with a typed password', { host: 'localhost', password: 'baru' }, {}],
  ];
  for (const [name, change, problems] of cases) {
    await t.test(name, () => assert.deepEqual(checkFields({ ...good, ...change }, held), problems));
  }
  await t.test('nothing held: nothing to keep', () => {
    assert.deepEqual(checkFields({ ...good, host: 'x' }, { ...held, password_tersimpan: false }), {});
  });
  await t.test('the placeholder follows the server the form names', () => {
    assert.equal(passwordPlaceholder(held, good), 'tersimpan');
    assert.equal(passwordPlaceholder(held, { ...good, port: '5432' }), 'isi untuk server ini');
    assert.equal(passwordPlaceholder({ ...held, password_tersimpan: false }, good), 'belum ada');
    assert.equal(passwordPlaceholder({ ...held, dari_env: ['password'] }, good), 'dari variabel lingkungan');
  });
});

test('request record: trimmed texts, the password as typed, the port a number', () => {
  assert.deepEqual(
    connectionRequest('dapodik', { host: ' h ', port: ' 54532', user: ' u ', dbname: ' d ', password: ' p ' }),
    { basis: 'dapodik', host: 'h', port: 54532, user: 'u', password: ' p ', dbname: 'd' },
  );
});

test('answer message: plain first line, client text for the small print', () => {
  assert.deepEqual(splitMessage('Alasan.\nteks klien: a\nb'), { text: 'Alasan.', detail: 'teks klien: a\nb' });
  assert.deepEqual(splitMessage('Terhubung.'), { text: 'Terhubung.', detail: '' });
  assert.deepEqual(splitMessage(undefined), { text: '', detail: '' });
});

test('dialog fields from the settings', async (t) => {
  const settings = { host: 'h', port: 5432, user: 'u', dbname: 'd', password_tersimpan: true, dari_env: ['port'] };
  await t.test('a value the environment sets cannot be changed', () => {
    assert.deepEqual(fieldView(settings, 'port'), { value: '5432', disabled: true, placeholder: '', fromEnvironment: true });
  });
  await t.test('the password is never filled; a stored one says so', () => {
    assert.deepEqual(fieldView(settings, 'password'), { value: '', disabled: false, placeholder: 'tersimpan', fromEnvironment: false });
    assert.equal(fieldView({ ...settings, password_tersimpan: false }, 'password').placeholder, 'belum ada');
    assert.equal(fieldView({ ...settings, dari_env: ['password'] }, 'password').placeholder, 'dari variabel lingkungan');
  });
  await t.test('no settings yet: empty fields', () => {
    assert.equal(fieldView(undefined, 'host').value, '');
    assert.equal(fieldView({ port: 0 }, 'port').value, '');
  });
});

test('the note under a section names the environment variables', () => {
  assert.equal(environmentNote([]), '');
  assert.equal(
    environmentNote(['SORVANTA_RAPOR_HOST', 'SORVANTA_RAPOR_PORT']),
    'Isian bertanda "lingkungan" diatur oleh variabel lingkungan (SORVANTA_RAPOR_HOST, SORVANTA_RAPOR_PORT) dan tidak dapat diubah di sini.',
  );
});

test('storage notice names where passwords go', () => {
  assert.equal(storageNotice('keychain').kind, 'info');
  assert.match(storageNotice('file').text, /^Penyimpanan kredensial sistem tidak tersedia: .*hanya dapat dibaca pemilik akun\.$/);
});

test('login lists are loaded again when the database becomes reachable', async (t) => {
  const cases = [
    ['just came back', false, true, false, true],
    ['first check, lists filled', null, true, false, false],
    ['first check, lists empty (loaded too early)', null, true, true, true],
    ['still reachable, lists filled', true, true, false, false],
    ['unreachable', false, false, true, false],
  ];
  for (const [name, was, now, empty, expected] of cases) {
    await t.test(name, () => assert.equal(reloadNeeded(was, now, empty), expected));
  }
});

test('another database ends the login, another password does not', () => {
  const before = { host: 'h', port: 5432, dbname: 'd' };
  assert.equal(databaseChanged(before, { host: 'h', port: 5432, dbname: 'd', password: 'x' }), false);
  assert.equal(databaseChanged(before, { host: 'h', port: 5433, dbname: 'd' }), true);
  assert.equal(databaseChanged(before, { host: 'h', port: 5432, dbname: 'e' }), true);
  assert.equal(databaseChanged(null, { host: 'h', port: 5432, dbname: 'e' }), false);
});

test('checks come often while the database cannot be reached', () => {
  assert.ok(nextCheckDelay(false) < nextCheckDelay(true));
});

test('the backup programs found, or why none can be used', () => {
  assert.equal(toolsLine({ pg_dump: '/usr/bin/pg_dump', versi: '15', pesan: '' }), 'Program cadangan: pg_dump 15 (/usr/bin/pg_dump)');
  assert.match(toolsLine({ pg_dump: '', versi: '', pesan: 'pg_dump dan pg_restore tidak ditemukan di komputer ini.' }), /^Program cadangan: pg_dump dan pg_restore tidak ditemukan/);
  assert.equal(toolsLine(undefined), '');
});
