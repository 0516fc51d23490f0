// The page script: installs the error hooks, wires the login view and runs
// the start-up routine once the document is parsed; the tabs (tabs/all.js)
// are loaded once the login view is ready, and a login waits for them.
import { startBackdrop } from './ui/backdrop.js';
import { callApp, waitForBridge } from './ui/bridge.js';
import { errorText } from './ui/errors.js';
import { installErrorHooks, pageLog } from './ui/log.js';
import { afterLogin, initTabs, wireTabSwitcher } from './ui/tabs.js';
import { applyTheme } from './ui/theme.js';
import { setVersionLabels } from './ui/version.js';
import { loadPickLists, wireDonationButton, wireLoginForm, wireLogout, wirePasswordToggle } from './login.js';
import { watchConnection, wireSettingsDialog } from './koneksi.js';

let tabsLoaded = null;

function loadTabs() {
  tabsLoaded ||= import('./tabs/all.js').then(initTabs);
  return tabsLoaded;
}

async function startUp() {
  pageLog('INFO', 'Halaman siap, menunggu bridge backend...');
  await waitForBridge();
  pageLog('INFO', 'Bridge backend ditemukan, memasang event listener...');
  // The pick lists are asked for first: the login view waits for them, and
  // the rest is done while their answers come.
  const lists = loadPickLists();
  callApp('GetAppInfo').then(
    (info) => setVersionLabels(info.version),
    (err) => pageLog('ERROR', `Gagal mengambil info aplikasi: ${errorText(err)}`),
  );

  startBackdrop();
  wirePasswordToggle();
  wireLoginForm(() => loadTabs().then(afterLogin));
  wireLogout();
  wireDonationButton();
  wireTabSwitcher();
  wireSettingsDialog();

  await lists;
  loadTabs().catch((err) => pageLog('ERROR', `Gagal memuat tab: ${errorText(err)}`));
  // From here on the login view says when the database cannot be reached,
  // and fills its lists again once it can.
  watchConnection(loadPickLists);
}

installErrorHooks(window);
applyTheme();

if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', startUp, { once: true });
} else {
  startUp();
}
