// The page script: installs the error hooks, wires the tabs and runs the
// start-up routine once the document is parsed.
import { startBackdrop } from './ui/backdrop.js';
import { callApp, waitForBridge } from './ui/bridge.js';
import { errorText } from './ui/errors.js';
import { installErrorHooks, pageLog } from './ui/log.js';
import { openTab, wireTabSwitcher } from './ui/tabs.js';
import { applyTheme } from './ui/theme.js';
import { setVersionLabels } from './ui/version.js';
import { loadPickLists, wireDonationButton, wireLoginForm, wireLogout, wirePasswordToggle } from './login.js';
import { watchConnection, wireSettingsDialog } from './koneksi.js';
import * as dashboard from './tabs/dashboard.js';
import * as kesiapan from './tabs/kesiapan.js';
import * as murid from './tabs/murid.js';
import * as guru from './tabs/guru.js';
import * as kelas from './tabs/kelas.js';
import * as anggotakelas from './tabs/anggotakelas.js';
import * as pembelajaran from './tabs/pembelajaran.js';
import * as tarikalamat from './tabs/tarikalamat.js';
import * as riwayat from './tabs/riwayat.js';

const tabs = { dashboard, murid, guru, kelas, anggotakelas, pembelajaran, tarikalamat, riwayat };

async function startUp() {
  pageLog('INFO', 'Halaman siap, menunggu bridge backend...');
  await waitForBridge();
  pageLog('INFO', 'Bridge backend ditemukan, memasang event listener...');

  try {
    const info = await callApp('GetAppInfo');
    setVersionLabels(info.version);
  } catch (err) {
    pageLog('ERROR', `Gagal mengambil info aplikasi: ${errorText(err)}`);
  }

  startBackdrop();
  wirePasswordToggle();
  wireLoginForm(() => {
    anggotakelas.afterLogin();
    dashboard.show();
  });
  wireLogout();
  wireDonationButton();
  const loaders = Object.fromEntries(Object.entries(tabs).map(([key, tab]) => [key, () => tab.show()]));
  wireTabSwitcher(loaders);
  kesiapan.setNavigation((key) => openTab(key, loaders), () => dashboard.show());
  for (const tab of [guru, kelas, pembelajaran]) tab.wireDialogs();
  wireSettingsDialog();

  await loadPickLists();
  // From here on the login view says when the database cannot be reached,
  // and fills its lists again once it can.
  watchConnection(loadPickLists);
}

installErrorHooks(window);
applyTheme();
for (const tab of Object.values(tabs)) tab.init();

if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', startUp, { once: true });
} else {
  startUp();
}
