// The page as a user meets it: every selector of the end-to-end suites and
// the screenshot script lives here, behind user actions (log in, open a tab,
// read a table, answer a dialog, read a toast). Waits are on what the page
// shows, never on the clock.
import { attachToPage, dialogReady, readLog, startProgram, waitForLog } from './harness.mjs';

export const ADMIN = { user: 'admin', password: 'Rahasia#2025' };

const VIEW = { login: '#view-login', app: '#view-app' };

export class AppPage {
  constructor(prog) {
    this.prog = prog;
    this.page = prog.page;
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

  stop() {
    return this.prog.stop();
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

  pageState() {
    return this.page.evaluate(async () => ({ ...(await import('/assets/js/ui/state.js')).pageState }));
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

  // ---- Views and login ------------------------------------------------------

  async loginViewReady() {
    await this.waitForLog(/\[FRONTEND-INFO\] Data dropdown login selesai dimuat\./, 20000);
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

  submitLogin() {
    return this.page.click('#btnMasuk');
  }

  // Logs in and closes the donation dialog that follows every login.
  async login({ user = ADMIN.user, password = ADMIN.password, semesterId } = {}) {
    await this.fillLogin(user, password, semesterId);
    await this.submitLogin();
    await this.waitForView('app');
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

  // ---- Tabs and tables ------------------------------------------------------

  // Clicks the tab's navigation entry and waits until its loader has drawn:
  // no spinner left in the pane and the frame after it painted.
  async openTab(key) {
    await this.page.click(`#nav-${key}`);
    await this.page.waitForFunction(
      (k) => document.getElementById(`nav-${k}`).classList.contains('active') &&
        !document.querySelector(`#pane-${k} tbody .spinner-border`),
      {},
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
    await this.page.evaluate((waiter) => waiter.done.then(() => true), shown);
  }

  modalOpen(id) {
    return this.page.$eval(`#${id}`, (el) => el.classList.contains('show'));
  }

  // Waits until the dialog is fully hidden, so that it can be opened again.
  modalClosed(id) {
    return this.page.waitForFunction((modalId) => getComputedStyle(document.getElementById(modalId)).display === 'none', {}, id);
  }

  async closeModal(id) {
    await this.page.click(`#${id} .btn-close`);
    await this.modalClosed(id);
  }

  // ---- SweetAlert2 dialogs and toasts ---------------------------------------

  // Waits for a dialog (the popup of the page's dialogs by default) and its
  // opening animation, and answers its text.
  async dialog(selector = '.swal2-popup.sv-swal-popup') {
    await dialogReady(this.page, selector);
    return this.page.$eval('.swal2-popup', (el) => el.innerText);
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
}
