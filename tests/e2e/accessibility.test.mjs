// An accessibility audit of the real window: axe-core's WCAG 2.0/2.1 A and
// AA rules on the login view, every tab and the main dialogs. Any violation
// of impact serious or critical fails the test, each listed with its rule and
// elements. The suite writes once (to have a history entry to show), so it
// owns its database.
import assert from 'node:assert/strict';
import { fixtureSuite } from './suite.mjs';

let app;
const { test } = fixtureSuite('aksesibilitas', {
  login: false,
  async ready(started) {
    app = started;
  },
});

// Audits what is shown and fails with the problems found, once every fade
// and slide has ended: a colour half-way through a transition is no colour
// the user reads, and on a loaded machine the transitions run late.
async function audit() {
  await app.page.waitForFunction(() =>
    document
      .getAnimations()
      .every((a) => a.playState !== 'running' || a.effect?.getComputedTiming().iterations === Infinity),
  );
  await app.frame();
  const problems = await app.accessibilityProblems();
  assert.deepEqual(problems, [], JSON.stringify(problems, null, 2));
}

test('the login view and its dialogs', async (t) => {
  await t.test('the login view', audit);
  await t.test('the connection settings dialog', async () => {
    await app.openConnectionSettings('login');
    await audit();
    await app.closeConnectionSettings();
  });
  await t.test('a refused login', async () => {
    await app.fillLogin('admin', 'salah');
    await app.submitLogin();
    await app.dialog();
    await audit();
    await app.closeDialogs();
  });
  await t.test('the donation dialog after a login', async () => {
    await app.fillLogin('admin', 'Rahasia#2025');
    await app.submitLogin();
    await app.waitForView('app');
    await app.donationShown();
    await audit();
    await app.closeDialogs();
  });
});

test('every tab', async (t) => {
  for (const tab of app.tabs) {
    await t.test(tab.name, async () => {
      await tab.open();
      if (tab === app.dashboard) await tab.cardRead();
      if (tab === app.tarikalamat) await tab.checked();
      await audit();
    });
  }
});

test('the main dialogs', async (t) => {
  // One write, so that the history has an entry to open.
  assert.equal((await app.backend('KelolaSemuaLokal')).status, 'success');
  const cases = [
    ['the readiness examples', async () => {
      await app.dashboard.open();
      await app.dashboard.cardRead();
      await app.dashboard.pressCheck('alamat_ortu_kosong', 'contoh');
      await app.dialog();
    }, () => app.closeDialogs()],
    ['the student edit dialog', () => app.murid.open().then(() => app.murid.openEdit()), () => app.murid.closeDialog('edit')],
    ['a bulk completion confirmation', async () => {
      await app.murid.click('perbaiki');
      await app.dialog();
    }, () => app.cancel()],
    ['the add-teacher dialog', () => app.guru.open().then(() => app.guru.openAdd()), () => app.guru.closeDialog('tambah')],
    ['the local-teacher dialog', () => app.guru.openLocal(), () => app.guru.closeDialog('kelola')],
    ['the homeroom dialog', () => app.kelas.open().then(() => app.kelas.openEdit()), () => app.kelas.closeDialog('edit')],
    ['the assignment dialog', () => app.pembelajaran.open().then(() => app.pembelajaran.openEdit()), () => app.pembelajaran.closeDialog('edit')],
    ['the move dialog', () => app.anggotakelas.open().then(() => app.anggotakelas.openMove()), () => app.anggotakelas.closeDialog('pindah')],
    ['the history detail', () => app.riwayat.open().then(() => app.riwayat.openDetail()), () => app.riwayat.closeDetail()],
    ['the connection settings from the top bar', () => app.openConnectionSettings('app'), () => app.closeConnectionSettings()],
    ['the logout confirmation', async () => {
      await app.shell.pressLogout();
      await app.dialog();
    }, () => app.cancel()],
  ];
  for (const [name, open, close] of cases) {
    await t.test(name, async () => {
      await open();
      try {
        await audit();
      } finally {
        await close();
      }
    });
  }
});
