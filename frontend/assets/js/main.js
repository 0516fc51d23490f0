// The page script: installs the error hooks, loads the tabs (each registers
// itself with ui/tabs.js), wires the login view and runs the start-up
// routine once the document is parsed.
import { startBackdrop } from './ui/backdrop.js';
import { callApp, waitForBridge } from './ui/bridge.js';
import { errorText } from './ui/errors.js';
import { installErrorHooks, pageLog } from './ui/log.js';
import { afterLogin, initTabs, wireTabSwitcher } from './ui/tabs.js';
import { applyTheme } from './ui/theme.js';
import { setVersionLabels } from './ui/version.js';
import { setKolomMurid } from './kolom-murid.js';
import { loadPickLists, wireDonationButton, wireLoginForm, wireLogout, wirePasswordToggle } from './login.js';
import { watchConnection, wireSettingsDialog } from './koneksi.js';
import './tabs/dashboard.js';
import './tabs/murid.js';
import './tabs/guru.js';
import './tabs/kelas.js';
import './tabs/anggotakelas.js';
import './tabs/pembelajaran.js';
import './tabs/tarikalamat.js';
import './tabs/riwayat.js';
import './tabs/cadangan.js';

async function startUp() {
  pageLog('INFO', 'Halaman siap, menunggu bridge backend...');
  await waitForBridge();
  pageLog('INFO', 'Bridge backend ditemukan, memasang event listener...');
  // The student's fields, needed only after a login: asked for beside the rest.
  callApp('GetKolomMurid').then(setKolomMurid, (err) =>
    pageLog('ERROR', `Gagal mengambil daftar kolom murid: ${errorText(err)}`),
  );

  // The pick lists are asked for first: the login view waits for them, and
  // the rest is done while their answers come.
  const lists = loadPickLists();
  callApp('GetAppInfo').then(
    (info) => setVersionLabels(info.version),
    (err) => pageLog('ERROR', `Gagal mengambil info aplikasi: ${errorText(err)}`),
  );

  startBackdrop();
  wirePasswordToggle();
  wireLoginForm(afterLogin);
  wireLogout();
  wireDonationButton();
  wireTabSwitcher();
  wireSettingsDialog();

  await lists;
  // From here on the login view says when the database cannot be reached,
  // and fills its lists again once it can.
  watchConnection(loadPickLists);
}

installErrorHooks(window);
applyTheme();
initTabs();

if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', startUp, { once: true });
} else {
  startUp();
}
