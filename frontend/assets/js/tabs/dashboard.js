// Dashboard tab: the school profile, the semester's head counts and the
// readiness card. show() runs after every login and, through reloadTab, after
// the writes of the teacher and membership tabs and of the readiness card.
import { callApp } from '../ui/bridge.js';
import { errorText } from '../ui/errors.js';
import { pageLog } from '../ui/log.js';
import { pageState } from '../ui/state.js';
import { registerTab } from '../ui/tabs.js';
import { dashboardTexts } from './dashboard-rules.js';
import * as kesiapan from './kesiapan.js';

// The figures have no controls; the readiness card has its own.
function init() {
  kesiapan.init();
}

// Fetches the figures and the readiness checks anew each time. A failed
// figures call is only logged; the page keeps what it showed.
export async function show() {
  const checked = kesiapan.load();
  pageLog('INFO', `Memuat dashboard stats untuk semester: ${pageState.semesterId}`);
  let stats;
  try {
    stats = (await callApp('GetDashboardStats', pageState.semesterId)) || {};
  } catch (err) {
    pageLog('ERROR', `Gagal memuat dashboard stats: ${errorText(err)}`);
    await checked;
    return;
  }
  pageLog('INFO', `Dashboard stats berhasil didapatkan: ${stats.nama_sekolah ?? ''}`);
  for (const [id, text] of dashboardTexts(stats)) {
    const element = document.getElementById(id);
    if (element) element.textContent = text;
  }
  await checked;
}

registerTab('dashboard', { init, show, afterLogin: show });
