// The report-card readiness card on the dashboard: loaded with the dashboard
// figures (so after every write), with a dialog of examples per check, a
// way to the tab that repairs it (opened through ui/tabs.js with the filter
// of the check), and the re-alignment of report rows.
import { callApp } from '../ui/bridge.js';
import { errorText } from '../ui/errors.js';
import { pageLog } from '../ui/log.js';
import { confirmDialog, contentDialog, hasDialogs, reportWrite, toast } from '../ui/notify.js';
import { pageState } from '../ui/state.js';
import { SPINNER } from '../ui/table.js';
import { openTab, reloadTab } from '../ui/tabs.js';
import { wireExport } from '../sheets/export.js';
import { KESIAPAN_COLUMNS, barisKesiapan } from '../sheets/lists.js';
import { examplesHtml, findings, listHtml, repairPlan, summary } from './kesiapan-rules.js';

const byId = (id) => document.getElementById(id);

let checks = [];

function showSummary({ text, kind }) {
  const badge = byId('badgeRingkasanKesiapan');
  badge.className = `badge badge-soft-${kind} fs-6 ms-auto`;
  badge.textContent = text;
}

// Fetches the checks anew. A failed call is shown in the card and logged.
export async function load() {
  const list = byId('listKesiapan');
  if (!list) return;
  showSummary({ text: 'Memeriksa...', kind: 'neutral' });
  list.innerHTML = `<div class="small text-muted">${SPINNER}Memeriksa kesiapan rapor...</div>`;
  try {
    const answer = await callApp('GetKesiapanRapor', pageState.semesterId);
    checks = Array.isArray(answer) ? answer : [];
  } catch (err) {
    checks = [];
    pageLog('ERROR', `Gagal memuat kesiapan rapor: ${errorText(err)}`);
    showSummary({ text: 'Gagal memeriksa', kind: 'danger' });
    list.textContent = `Gagal memeriksa kesiapan rapor: ${errorText(err)}`;
    list.className = 'sv-kesiapan-list small text-danger';
    return;
  }
  list.className = 'sv-kesiapan-list';
  showSummary(summary(checks));
  list.innerHTML = listHtml(checks);
}

function showExamples(check) {
  if (!hasDialogs()) {
    toast(check.judul, `${check.jumlah} temuan`, 'info');
    return;
  }
  contentDialog(`${check.judul} (${check.jumlah})`, examplesHtml(check));
}

async function repair(check) {
  const plan = repairPlan(check);
  if (plan) await openTab(plan.tab, { filter: plan.filter });
}

// Moves the listed students back into their own class, which carries their
// report rows along, after a confirmation.
async function align(check) {
  const ids = (check.contoh || []).map((c) => c.id);
  if (!ids.length || !hasDialogs()) return;
  const confirmed = await confirmDialog({
    title: 'Selaraskan Data Rapor?',
    text: `Data rapor ${ids.length} murid akan dipindahkan ke kelas murid masing-masing.`,
    confirmText: 'Ya, Selaraskan',
  });
  if (!confirmed) return;
  await reportWrite(() => callApp('SelaraskanRapor', pageState.semesterId, ids), () => reloadTab('dashboard'));
}

const ACTIONS = { contoh: showExamples, perbaiki: repair, selaraskan: align };

export function init() {
  const list = byId('listKesiapan');
  if (!list) return;
  list.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-aksi]');
    if (!button) return;
    const check = checks.find((c) => c.kode === button.dataset.kode);
    const action = ACTIONS[button.dataset.aksi];
    if (check && action) action(check);
  });
  wireExport(byId('btnEksporKesiapan'), () => [
    { judul: 'Kesiapan Rapor', columns: KESIAPAN_COLUMNS, rows: barisKesiapan(findings(checks)) },
  ]);
}
