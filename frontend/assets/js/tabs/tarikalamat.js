// Address pull tab: the Dapodik connection state and the address pull with
// its progress. The rules live in tarikalamat-rules.js; this module reads
// the answers and events and writes the page.
import { callApp, onBackendEvent } from '../ui/bridge.js';
import { whileBusy } from '../ui/busy.js';
import { errorText } from '../ui/errors.js';
import { confirmWideWrite } from '../ui/backup.js';
import { fallbackNotice, hasDialogs, toast } from '../ui/notify.js';
import { registerTab } from '../ui/tabs.js';
import {
  BUSY_LABEL,
  CHECKING,
  CHECK_FAILED,
  CONFIRM,
  PROGRESS_EVENT,
  RESET_VIEW,
  RESULT_HIDDEN_CLASS,
  callFailedView,
  connectionView,
  outcomeView,
  progressView,
} from './tarikalamat-rules.js';

const byId = (id) => document.getElementById(id);

// Set the first time the tab opens: the listener and the click handler are
// attached once per page load.
let wired = false;
// True from a confirmed start until the pull's answer is shown; the start
// button stays disabled meanwhile, also when the tab is opened again.
let pulling = false;

function setBadge({ badgeClass, badgeText }) {
  const badge = byId('badgeStatusDapo');
  badge.className = badgeClass;
  badge.textContent = badgeText;
}

function drawProgress(view) {
  const bar = byId('barProgressTarik');
  bar.style.width = view.width;
  bar.textContent = view.barText;
  byId('persenProgressTarik').textContent = view.persenText;
  byId('textProgressTarik').textContent = view.status;
  if (view.counter !== undefined) byId('badgeCounterTarik').textContent = view.counter;
  if (view.detail !== undefined) byId('detailProgressTarik').textContent = view.detail;
}

// The card's spinner and moving bar while a pull runs; both stop when it
// has finished, whatever the outcome.
function showRunning(running) {
  byId('containerProgressTarik').querySelector('.spinner-border').classList.toggle('d-none', !running);
  byId('barProgressTarik').classList.toggle('progress-bar-animated', running);
}

// The box's own classes carry d-flex, which outranks an inline display, so
// hiding it also takes its result classes away.
function hideResult() {
  const box = byId('alertHasilTarik');
  box.className = RESULT_HIDDEN_CLASS;
  box.style.display = 'none';
}

function showResult({ boxClass, boxHtml, toast: [title, text, kind] }) {
  const box = byId('alertHasilTarik');
  box.className = boxClass;
  box.innerHTML = boxHtml;
  box.style.display = 'flex';
  toast(title, text, kind);
}

async function runPull() {
  try {
    byId('containerProgressTarik').style.display = 'block';
    hideResult();
    showRunning(true);
    drawProgress(RESET_VIEW);
    let answer;
    try {
      answer = await callApp('JalankanTarikAlamat');
    } catch (err) {
      showResult(callFailedView(errorText(err)));
      return;
    }
    const view = outcomeView(answer);
    if (view.progress) drawProgress(view.progress);
    showResult(view);
  } finally {
    showRunning(false);
    // Cleared before the busy button is given back, so a connection check
    // that lands in between can never leave the button disabled.
    pulling = false;
  }
}

async function startPull() {
  if (pulling) return;
  if (!hasDialogs()) {
    fallbackNotice(CONFIRM.title, CONFIRM.text);
    return;
  }
  const confirmed = await confirmWideWrite({ title: CONFIRM.title, text: CONFIRM.text, confirmText: CONFIRM.confirmText });
  if (confirmed === null || pulling) return;
  pulling = true;
  await whileBusy(byId('btnMulaiTarik'), BUSY_LABEL, runPull);
}

// Runs every time the tab is opened: checks the Dapodik connection anew.
async function show() {
  const button = byId('btnMulaiTarik');
  if (!wired) {
    wired = true;
    onBackendEvent(PROGRESS_EVENT, (progress) => drawProgress(progressView(progress)), -1);
    button.addEventListener('click', startPull);
  }
  setBadge(CHECKING);
  button.disabled = true;

  let status;
  try {
    status = await callApp('CekKoneksiDapodik');
  } catch {
    setBadge(CHECK_FAILED);
    button.disabled = true;
    return;
  }
  const view = connectionView(status);
  setBadge(view);
  byId('labelDapoInfo').textContent = view.info;
  byId('hintTarikStatus').textContent = view.hint;
  button.disabled = !view.connected || pulling;
}

registerTab('tarikalamat', { init() {}, show });
