// The page as a user meets it: every selector of the end-to-end suites and
// the screenshot script lives here and in the tabs' page objects
// (pages/<tab>.mjs, reached as app.murid, app.guru, ...), behind user actions
// (log in, open a tab, read a table, answer a dialog, read a toast). Waits
// are on what the page shows, never on the clock.
import { createRequire } from 'node:module';
import { attachToPage, dialogReady, readLog, startProgram, waitForLog } from './harness.mjs';
import { AnggotaKelas } from './pages/anggotakelas.mjs';
import { Cadangan } from './pages/cadangan.mjs';
import { Dashboard } from './pages/dashboard.mjs';
import { Guru } from './pages/guru.mjs';
import { Kelas } from './pages/kelas.mjs';
import { Murid } from './pages/murid.mjs';
import { Pembelajaran } from './pages/pembelajaran.mjs';
import { Riwayat } from './pages/riwayat.mjs';
import { ShellPage } from './pages/shell.mjs';
import { TarikAlamat } from './pages/tarikalamat.mjs';

export const ADMIN = { user: 'admin', password: 'Rahasia#2025' };

const TABS = [Dashboard, Murid, Guru, Kelas, AnggotaKelas, Pembelajaran, TarikAlamat, Riwayat, Cadangan];

// axe-core's script, injected into the page for an accessibility audit.
const AXE_SOURCE = createRequire(import.meta.url)('axe-core').source;

// The rules of an audit: WCAG 2.0 and 2.1, levels A and AA.
export const WCAG_TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];

const VIEW = { login: '#view-login', app: '#view-app' };

export class AppPage {
  constructor(prog) {
    this.prog = prog;
    this.page = prog.page;
    this.shell = new ShellPage(this);
    // The tabs' page objects in the order of the navigation, each also
    // reached by its tab's name (app.murid, app.guru, ...).
    this.tabs = TABS.map((Tab) => new Tab(this));
    for (const tab of this.tabs) this[tab.name] = tab;
  }

  // Starts the program (options as startProgram) and waits until the login
  // view has filled its pick lists.
  static async start(options) {
    const app = new AppPage(await startProgram(options));
    try {
      await app.loginViewReady();
    } catch (e) {
      await app.stop();
      throw e;
    }
    return app;
  }

  async stop() {
    await this.prog.stop();
  }

  get dataDir() {
    return this.prog.dataDir;
  }

  log() {
    return readLog(this.prog.dataDir);
  }

  waitForLog(pattern, timeoutMs) {
    return waitForLog(this.prog.dataDir, pattern, timeoutMs);
  }

  // ---- Plumbing -------------------------------------------------------------

  // Resolves after the page has drawn the next frame: whatever was waiting
  // for an animation frame (a table draw, say) is on the page by then.
  async frame() {
    await this.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  }

  // Calls an operation through the bridge, as the page's own modules do.
  backend(operation, ...args) {
    return this.page.evaluate((op, list) => window.backend.App[op](...list), operation, args);
  }

  // The session of the last login as the page keeps it.
  pageState() {
    return this.page.evaluate(async () => ({ ...(await import('/assets/js/ui/state.js')).pageState }));
  }

  // The school year's teachers the page holds for the class pages' pick lists.
  teachers() {
    return this.page.evaluate(async () => (await import('/assets/js/ui/teachers.js')).daftarGuru);
  }

  // Runs `action` while the page's semester id is no text, so that the bridge
  // rejects every call that takes it; the id is put back afterwards.
  async withRejectedSemester(action) {
    const held = await this.page.evaluate(async () => {
      const { pageState } = await import('/assets/js/ui/state.js');
      const semesterId = pageState.semesterId;
      pageState.semesterId = { bukan: 'teks' };
      return semesterId;
    });
    try {
      return await action();
    } finally {
      await this.page.evaluate(async (semesterId) => {
        (await import('/assets/js/ui/state.js')).pageState.semesterId = semesterId;
      }, held);
    }
  }

  // How many of the student's fields the page holds (GetKolomMurid's list).
  studentFieldCount() {
    return this.page.evaluate(async () => (await import('/assets/js/records/kolom-murid.js')).KOLOM_MURID.length);
  }

  // Runs `action` while the page holds no student fields, as when their
  // answer never came; the backend's list is put back afterwards.
  async withoutStudentFields(action) {
    await this.page.evaluate(async () => (await import('/assets/js/records/kolom-murid.js')).setKolomMurid([]));
    try {
      return await action();
    } finally {
      await this.page.evaluate(async () =>
        (await import('/assets/js/records/kolom-murid.js')).setKolomMurid(await window.backend.App.GetKolomMurid()),
      );
    }
  }

  // Loads the page again with the first answer to `operation` after the
  // bridge comes lost (rejected with `message`); later loads are plain.
  async reloadLosingFirstAnswer(operation, message) {
    const { identifier } = await this.page.evaluateOnNewDocument((op, text) => {
      let lost = 1;
      let backend;
      Object.defineProperty(window, 'backend', {
        configurable: true,
        get: () => backend,
        set(real) {
          const stand = (...args) => (lost-- > 0 ? Promise.reject(new Error(text)) : real.App[op](...args));
          backend = { ...real, App: { ...real.App, [op]: stand } };
        },
      });
    }, operation, message);
    try {
      await this.page.reload();
    } finally {
      await this.page.removeScriptToEvaluateOnNewDocument(identifier);
    }
  }

  // Replaces one backend operation with a stand-in that rejects with
  // `message` while `action` runs: a transport that fails this one call.
  async withFailingOperation(operation, message, action) {
    await this.page.evaluate((op, text) => {
      const real = window.backend;
      window.realBackend = real;
      window.backend = { App: { ...real.App, [op]: () => Promise.reject(new Error(text)) }, events: real.events };
    }, operation, message);
    try {
      return await action();
    } finally {
      await this.page.evaluate(() => {
        window.backend = window.realBackend;
      });
    }
  }

  // Scrolls the window to its top or bottom.
  scrollTo(where) {
    return this.page.evaluate((w) => window.scrollTo(0, w === 'top' ? 0 : document.documentElement.scrollHeight), where);
  }

  // Lets go of the page: the debugging client disconnects and the program
  // runs on undisturbed (for a memory reading, say) until reattach().
  detach() {
    this.prog.browser.disconnect();
  }

  async reattach() {
    const { browser, page } = await attachToPage(this.prog.debugPort);
    this.prog.browser = browser;
    this.prog.page = page;
    this.page = page;
  }

  // Audits the page as it is shown with axe-core's WCAG A/AA rules and
  // answers the violations of impact `impacts` (serious and critical by
  // default): the rule, its impact and help, and up to five elements with
  // what is wrong with them.
  async accessibilityProblems({ impacts = ['serious', 'critical'] } = {}) {
    // Evaluated by the debugger: the page's policy allows no script tag of text.
    if (!(await this.page.evaluate(() => Boolean(window.axe)))) await this.page.evaluate(AXE_SOURCE);
    const violations = await this.page.evaluate(async (tags) => {
      const result = await window.axe.run(document, { runOnly: { type: 'tag', values: tags }, resultTypes: ['violations'] });
      return result.violations.map((v) => ({
        rule: v.id,
        impact: v.impact,
        help: v.help,
        elements: v.nodes.slice(0, 5).map((n) => `${n.target.join(' ')}: ${n.failureSummary.replace(/\s+/g, ' ')}`),
      }));
    }, WCAG_TAGS);
    return violations.filter((v) => impacts.includes(v.impact));
  }

  // ---- Views and login ------------------------------------------------------

  async loginViewReady() {
    await this.waitForLog(/\[FRONTEND-INFO\] Data dropdown login selesai dimuat\./, 20000);
  }

  // The login view's two pick lists as shown: schools and semesters.
  async loginChoices() {
    return { schools: await this.optionTexts('#sekolahid'), semesters: await this.optionTexts('#semester') };
  }

  shownViews() {
    return this.page.evaluate((views) => Object.fromEntries(
      Object.entries(views).map(([name, sel]) => [name, !document.querySelector(sel).classList.contains('d-none')]),
    ), VIEW);
  }

  waitForView(name) {
    return this.page.waitForFunction((sel) => !document.querySelector(sel).classList.contains('d-none'), {}, VIEW[name]);
  }

  async fillLogin(user, password, semesterId) {
    await this.setValue('#username', user);
    await this.setValue('#password', password);
    if (semesterId !== undefined) await this.page.select('#semester', semesterId);
  }

  // The choices of the login view's school and semester lists.
  schoolChoices() {
    return this.optionTexts('#sekolahid');
  }

  semesterChoices() {
    return this.optionTexts('#semester');
  }

  submitLogin() {
    return this.page.click('#btnMasuk');
  }

  // Logs in and closes the donation dialog that follows every login.
  async login({ user = ADMIN.user, password = ADMIN.password, semesterId } = {}) {
    await this.fillLogin(user, password, semesterId);
    await this.submitLogin();
    await this.waitForView('app');
    await this.closeDonation();
  }

  // Waits for the donation dialog that follows every login and closes it.
  async closeDonation() {
    await this.page.waitForSelector('.swal2-popup .sv-qris-img');
    await this.closeDialogs();
  }

  async logout() {
    await this.page.click('#btnKeluar');
    await this.dialog();
    await this.confirm();
    await this.waitForView('login');
    await this.dialogsGone();
  }

  topBar() {
    return this.page.evaluate(() => ({
      school: document.getElementById('info-sekolah').textContent,
      semester: document.getElementById('info-semester').textContent,
      user: document.getElementById('info-username').textContent,
      level: document.getElementById('info-level').textContent,
    }));
  }

  // ---- Connection settings ----------------------------------------------------

  // The login view's notice about the report-card connection.
  connectionNotice() {
    return this.page.evaluate(() => ({
      shown: !document.getElementById('alertKoneksi').classList.contains('d-none'),
      reason: document.getElementById('alertKoneksiAlasan').textContent,
      server: document.getElementById('alertKoneksiServer').textContent,
    }));
  }

  // Waits until the notice is shown (true) or hidden (false).
  waitForConnectionNotice(shown, timeoutMs = 20000) {
    return this.until(() => this.connectionNotice(), (n) => n.shown === shown, timeoutMs);
  }

  // Opens the settings dialog from the login notice ("notice"), the link
  // under the login card ("login") or the top bar ("app"), and waits until
  // it shows the settings.
  async openConnectionSettings(from = 'notice') {
    const button = { notice: '#btnPengaturanKoneksi', login: '#btnPengaturanKoneksiLogin', app: '#btnPengaturanKoneksiApp' }[from];
    await this.openModal('modalPengaturanKoneksi', () => this.page.click(button));
    await this.page.waitForFunction(() => document.getElementById('infoPenyimpananTeks').textContent !== 'Memuat pengaturan...');
  }

  closeConnectionSettings() {
    return this.closeModal('modalPengaturanKoneksi');
  }

  // The page's modal helper asked to show and hide the settings dialog in
  // one go (see modalRequests).
  settingsDialogRequests(actions) {
    return this.modalRequests('modalPengaturanKoneksi', actions);
  }

  settingsDialogOpen() {
    return this.modalOpen('modalPengaturanKoneksi');
  }

  settingsDialogClosed() {
    return this.modalClosed('modalPengaturanKoneksi');
  }

  static connectionFieldId(basis, field) {
    const cap = (t) => t.charAt(0).toUpperCase() + t.slice(1);
    return `koneksi${cap(basis)}${cap(field)}`;
  }

  // One field of the dialog as the user sees it.
  connectionField(basis, field) {
    return this.page.$eval(`#${AppPage.connectionFieldId(basis, field)}`, (el) => ({
      value: el.value,
      disabled: el.disabled,
      placeholder: el.placeholder,
      problem: el.classList.contains('is-invalid')
        ? (el.closest('.input-group') ?? el.parentElement).querySelector('.invalid-feedback').textContent
        : '',
      // The environment variable that sets the field, when one does.
      fromEnvironment: document.querySelector(`[data-env-for="${el.id}"]`).title,
    }));
  }

  // The note under a section about values the environment sets.
  environmentNote(basis) {
    return this.page.$eval(`#catatanLingkungan${basis.charAt(0).toUpperCase()}${basis.slice(1)}`, (el) => (el.classList.contains('d-none') ? '' : el.textContent));
  }

  // Types the given values ({host, port, user, dbname, password}) into one section.
  async fillConnection(basis, values) {
    for (const [field, text] of Object.entries(values)) {
      await this.setValue(`#${AppPage.connectionFieldId(basis, field)}`, String(text));
    }
  }

  storageNotice() {
    return this.page.$eval('#infoPenyimpananTeks', (el) => el.textContent);
  }

  // The result box of a section: hidden (null) or its kind, text and small print.
  connectionResult(basis) {
    return this.page.$eval(`#hasilUji${basis.charAt(0).toUpperCase()}${basis.slice(1)}`, (box) => {
      if (box.classList.contains('d-none')) return null;
      return {
        kind: box.classList.contains('alert-success') ? 'success' : 'danger',
        text: box.firstElementChild ? box.firstElementChild.textContent : '',
        detail: box.querySelector('.sv-server-text')?.textContent ?? '',
      };
    });
  }

  // Presses "Tes Koneksi" and waits until the button is given back.
  async testConnection(basis) {
    const button = `#btnUjiKoneksi${basis.charAt(0).toUpperCase()}${basis.slice(1)}`;
    await this.page.click(button);
    await this.page.waitForFunction((sel) => !document.querySelector(sel).disabled, {}, button);
    await this.frame();
    return this.connectionResult(basis);
  }

  // Presses "Simpan" of a section; the toast that follows is the caller's.
  pressSaveConnection(basis) {
    return this.page.click(`#btnSimpanKoneksi${basis.charAt(0).toUpperCase()}${basis.slice(1)}`);
  }

  // Presses "Simpan" and answers the toast that reports the save.
  async saveConnection(basis) {
    await this.page.click(`#btnSimpanKoneksi${basis.charAt(0).toUpperCase()}${basis.slice(1)}`);
    return this.toast();
  }

  // ---- Tabs and tables ------------------------------------------------------

  // Clicks the tab's navigation entry and waits until its loader has drawn:
  // no spinner and no busy table left in the pane (a list shown again stays
  // in view, busy, while it loads) and the frame after it painted.
  async openTab(key) {
    await this.page.click(`#nav-${key}`);
    await this.untilLoaded(`#pane-${key}`, key);
  }

  // Waits until nothing in `scope` is loading (and, given `key`, that tab is
  // the active one), then for the frame after it.
  async untilLoaded(scope, key = null) {
    await this.page.waitForFunction(
      (s, k) => (!k || document.getElementById(`nav-${k}`).classList.contains('active')) &&
        !document.querySelector(`${s} tbody .spinner-border, ${s} tbody[aria-busy]`),
      {},
      scope,
      key,
    );
    await this.frame();
  }

  // The text of every cell of every row of a table body, once drawn.
  async tableRows(tbody) {
    await this.frame();
    return this.page.$$eval(`${tbody} tr`, (rows) => rows.map((tr) => [...tr.cells].map((td) => td.textContent.trim())));
  }

  // Waits until `read()` (an async function of this page object) gives what
  // `wanted(value)` accepts, and answers the value.
  async until(read, wanted, timeoutMs = 10000) {
    const deadline = Date.now() + timeoutMs;
    let value;
    for (;;) {
      value = await read();
      if (wanted(value)) return value;
      if (Date.now() > deadline) throw new Error(`never reached the expected state; last: ${JSON.stringify(value)}`);
      await this.frame();
    }
  }

  // ---- Form controls --------------------------------------------------------

  // Types into a field from empty, key by key, as a user would; resolves
  // once the page has drawn what the typing changed.
  async setValue(selector, text) {
    await this.page.$eval(selector, (el) => (el.value = ''));
    if (text) await this.page.type(selector, text);
    else await this.page.$eval(selector, (el) => el.dispatchEvent(new Event('input', { bubbles: true })));
    await this.frame();
  }

  value(selector) {
    return this.page.$eval(selector, (el) => el.value);
  }

  // Chooses the option of a select by its text.
  async choose(selector, text) {
    const value = await this.page.$eval(selector, (select, wanted) => {
      const option = [...select.options].find((o) => o.text === wanted);
      if (!option) throw new Error(`no option "${wanted}"`);
      return option.value;
    }, text);
    await this.page.select(selector, value);
    await this.frame();
  }

  optionTexts(selector) {
    return this.page.$$eval(`${selector} option`, (options) => options.map((o) => o.text));
  }

  chosenText(selector) {
    return this.page.$eval(selector, (s) => (s.selectedOptions[0] ? s.selectedOptions[0].text : ''));
  }

  button(selector) {
    return this.page.$eval(selector, (b) => ({ disabled: b.disabled, text: b.textContent.trim() }));
  }

  // ---- Bootstrap dialogs ----------------------------------------------------

  // Runs `action` (which opens the dialog) and resolves once it is fully
  // shown: before that, Bootstrap may still move the focus and swallow keys.
  async openModal(id, action) {
    const shown = await this.page.evaluateHandle((modalId) => ({
      done: new Promise((resolve) => document.getElementById(modalId).addEventListener('shown.bs.modal', resolve, { once: true })),
    }), id);
    await action();
    // A click that opened nothing would leave the wait to the protocol's
    // two-minute timeout: say so sooner, and by name.
    await this.page.evaluate(
      (waiter, modalId) => Promise.race([
        waiter.done.then(() => true),
        new Promise((resolve, reject) => setTimeout(() => reject(new Error(`#${modalId} did not open`)), 30000)),
      ]),
      shown,
      id,
    );
  }

  // Makes the requests `actions` ('show', 'hide') of the page's modal helper
  // on dialog `id` one after the other in one go, so that all but the first
  // arrive while the dialog is still opening; resolves once it has finished
  // opening.
  async modalRequests(id, actions) {
    await this.page.evaluate(async (modalId, list) => {
      const { modal } = await import('/assets/js/ui/modal.js');
      const element = document.getElementById(modalId);
      const shown = new Promise((resolve) => element.addEventListener('shown.bs.modal', resolve, { once: true }));
      for (const action of list) modal(modalId, action);
      await shown;
    }, id, actions);
  }

  modalOpen(id) {
    return this.page.$eval(`#${id}`, (el) => el.classList.contains('show'));
  }

  // Waits until the dialog is fully hidden, so that it can be opened again.
  modalClosed(id) {
    return this.page.waitForFunction((modalId) => getComputedStyle(document.getElementById(modalId)).display === 'none', {}, id);
  }

  // Waits until no dialog backdrop covers the page. A dialog is hidden
  // before its backdrop has faded out, and until then the backdrop takes
  // every click meant for the page.
  backdropGone() {
    return this.page.waitForFunction(() => !document.querySelector('.modal-backdrop'));
  }

  // Closes the dialog and waits until its backdrop has gone too (a dialog
  // still open below keeps its own), so that the next click lands.
  async closeModal(id) {
    await this.page.click(`#${id} .btn-close`);
    await this.modalClosed(id);
    await this.page.waitForFunction(
      () => document.querySelectorAll('.modal-backdrop').length <= document.querySelectorAll('.modal.show').length,
    );
  }

  // ---- SweetAlert2 dialogs and toasts ---------------------------------------

  // Waits for a dialog (the popup of the page's dialogs by default) and its
  // opening animation, and answers its text.
  async dialog(selector = '.swal2-popup.sv-swal-popup') {
    await dialogReady(this.page, selector);
    return this.page.$eval('.swal2-popup', (el) => el.innerText);
  }

  // The parts of the dialog shown: its button texts (visible ones in
  // `buttons`), the confirm button's colour and styling, the icon shown, and
  // whether the confirm button holds the keyboard focus.
  dialogParts() {
    return this.page.evaluate(() => {
      const confirm = document.querySelector('.swal2-confirm');
      const icon = document.querySelector('.swal2-icon.swal2-icon-show');
      return {
        confirm: confirm.textContent,
        cancel: document.querySelector('.swal2-cancel').textContent,
        buttons: [...document.querySelectorAll('.swal2-actions button:not([style*="display: none"])')].map((b) => b.textContent),
        confirmColor: getComputedStyle(confirm).backgroundColor,
        confirmStyled: confirm.classList.contains('sv-swal-confirm'),
        titleStyled: document.querySelector('.swal2-title').classList.contains('sv-swal-title'),
        icon: icon ? ['success', 'error', 'warning', 'info', 'question'].find((k) => icon.classList.contains(`swal2-${k}`)) : null,
        focused: document.activeElement === confirm,
      };
    });
  }

  // Waits until a toast is visible (not its icon's animation).
  toastVisible() {
    return this.page.waitForSelector('.swal2-toast', { visible: true });
  }

  // Waits for a toast and answers its text; the toast stays.
  toastShown() {
    return this.dialog('.swal2-toast');
  }

  // Waits for the donation dialog and answers its text; it stays.
  donationShown() {
    return this.dialog('.swal2-popup .sv-qris-img');
  }

  // Presses the confirm button; what follows (a toast, another dialog) is
  // for the caller to wait for.
  confirm() {
    return this.page.click('.swal2-confirm');
  }

  async cancel() {
    await this.page.click('.swal2-cancel');
    await this.dialogsGone();
  }

  async dialogShown() {
    return Boolean(await this.page.$('.swal2-container'));
  }

  dialogsGone() {
    return this.page.waitForFunction(() => !document.querySelector('.swal2-container'));
  }

  async closeDialogs() {
    await this.page.evaluate(() => window.Swal && window.Swal.close());
    await this.dialogsGone();
  }

  // The text of the toast shown (title and message); the toast is closed.
  async toast() {
    await this.page.waitForSelector('.swal2-toast');
    const text = await this.page.$eval('.swal2-toast', (el) => el.innerText);
    await this.closeDialogs();
    return text;
  }

  // ---- Spreadsheets ---------------------------------------------------------

  // Waits for the toast that says a workbook was saved and answers the
  // file's name; anything else fails `what`.
  async savedFile(what) {
    const text = await this.toast();
    const saved = /Berkas disimpan: (.+\.xlsx)/.exec(text);
    if (!saved) throw new Error(`${what} answered: ${text}`);
    return saved[1];
  }
}
