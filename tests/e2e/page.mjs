// The page as a user meets it: every selector of the end-to-end suites and
// the screenshot script lives here, behind user actions (log in, open a tab,
// read a table, answer a dialog, read a toast). Waits are on what the page
// shows, never on the clock.
import { attachToPage, dialogReady, dropFixtureCopy, makeFixtureCopy, readLog, startProgram, waitForLog } from './harness.mjs';

export const ADMIN = { user: 'admin', password: 'Rahasia#2025' };

const VIEW = { login: '#view-login', app: '#view-app' };

// The "Ekspor Excel" button of each list (the readiness card is on the
// dashboard; `detailRiwayat` is in the history entry's dialog).
const EXPORT_BUTTON = {
  murid: '#btnEksporMurid',
  guru: '#btnEksporGuru',
  kelas: '#btnEksporKelas',
  anggotakelas: '#btnEksporAnggota',
  pembelajaran: '#btnEksporPembelajaran',
  dashboard: '#btnEksporKesiapan',
  riwayat: '#btnEksporRiwayat',
  detailRiwayat: '#btnEksporDetailRiwayat',
};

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

  // The program on the suite's own copy of the fixture (database `db`, with
  // `extraEnv` on top of the settings), logged in as the administrator
  // unless `login` is false; stop() drops the copy again.
  static async onFixtureCopy(env, db, { login = true, extraEnv = {} } = {}) {
    let app;
    try {
      app = await AppPage.start({ env: { ...makeFixtureCopy(env, db), ...extraEnv } });
      app.afterStop = () => dropFixtureCopy(env, db);
      if (login) await app.login();
      return app;
    } catch (e) {
      if (app) await app.stop();
      else dropFixtureCopy(env, db);
      throw e;
    }
  }

  async stop() {
    await this.prog.stop();
    this.afterStop?.();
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

  // Presses "Simpan" and answers the toast that reports the save.
  async saveConnection(basis) {
    await this.page.click(`#btnSimpanKoneksi${basis.charAt(0).toUpperCase()}${basis.slice(1)}`);
    return this.toast();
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

  // Opens a tab whose loader call the bridge rejects (the semester id is no
  // text for it), waits until the tab has drawn its answer and tells whether
  // the page state's `kept` entry is still the object it was before.
  async openTabWithRejectedCall(key, tbody, kept) {
    return this.page.evaluate(async (tab, body, entry) => {
      const { pageState } = await import('/assets/js/ui/state.js');
      const semesterId = pageState.semesterId;
      const before = pageState[entry];
      pageState.semesterId = { bukan: 'teks' };
      try {
        document.getElementById(`nav-${tab}`).click();
        await new Promise((resolve) => {
          const target = document.getElementById(body);
          new MutationObserver((_, observer) => {
            if (!target.querySelector('.spinner-border')) {
              observer.disconnect();
              resolve();
            }
          }).observe(target, { childList: true, subtree: true });
        });
      } finally {
        pageState.semesterId = semesterId;
      }
      return pageState[entry] === before;
    }, key, tbody, kept);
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

  // ---- Spreadsheets ---------------------------------------------------------

  // Presses a list's "Ekspor Excel" and waits until the program says the
  // file is saved (tests save into SORVANTA_TEST_DOWNLOAD_DIR without a
  // dialog); answers the saved file's name.
  async exportList(key) {
    await this.page.click(EXPORT_BUTTON[key]);
    const text = await this.toast();
    const saved = /Berkas disimpan: (.+\.xlsx)/.exec(text);
    if (!saved) throw new Error(`export of ${key} answered: ${text}`);
    return saved[1];
  }

  // "Lembar Isian" on the student tab: keeps ticked only the classes named
  // (all when none are), confirms and waits until the file is saved;
  // answers its name.
  async makeLembarIsian(classes = []) {
    await this.page.click('#btnLembarIsian');
    await dialogReady(this.page, '.sv-isian-kelas');
    if (classes.length) {
      await this.page.$$eval(
        '.sv-isian-kelas',
        (boxes, wanted) => boxes.forEach((box) => (box.checked = wanted.includes(box.labels[0].textContent))),
        classes,
      );
    }
    await this.confirm();
    const text = await this.toast();
    const saved = /Berkas disimpan: (.+\.xlsx)/.exec(text);
    if (!saved) throw new Error(`fill-in sheets answered: ${text}`);
    return saved[1];
  }

  // "Impor Lembar Isian" with `file`: answers { summary, rows } from the
  // preview dialog (each row's cell texts and the student ids of its
  // controls), or { refused } with the refusal's text.
  async importLembarIsian(file) {
    const input = await this.page.$('#fileLembarIsian');
    await input.uploadFile(file);
    await this.page.waitForFunction(
      () => document.querySelector('.swal2-popup') || document.getElementById('modalImporIsian').classList.contains('show'),
      { timeout: 60000 },
    );
    if (await this.page.$('.swal2-popup')) {
      const refused = await this.dialog();
      await this.closeDialogs();
      return { refused };
    }
    // Fully shown: before its transition ends, Bootstrap may still move the focus.
    await this.page.waitForFunction(() =>
      document.getElementById('modalImporIsian').getAnimations({ subtree: true }).every((a) => a.playState !== 'running'),
    );
    return this.page.evaluate(() => ({
      summary: document.getElementById('ringkasanImporIsian').textContent,
      rows: [...document.querySelectorAll('#tbodyImporIsian tr')].map((tr) => ({
        id: tr.querySelector('[data-id]')?.dataset.id || '',
        cells: [...tr.cells].map((td) => td.innerText.trim()),
      })),
    }));
  }

  // In the preview: the sheet's value for a student's conflict, or a
  // student's changes left out.
  useSheetValue(id) {
    return this.page.select(`#tbodyImporIsian .sv-isian-pilih[data-id="${id}"]`, 'lembar');
  }

  leaveOut(id) {
    return this.page.click(`#tbodyImporIsian .sv-isian-terapkan[data-id="${id}"]`);
  }

  // "Terapkan": answers the toast once the dialog has closed.
  async applyImport() {
    await this.page.click('#btnTerapkanIsian');
    const text = await this.toast();
    await this.modalClosed('modalImporIsian');
    return text;
  }

  // Undoes the newest history entry through its detail dialog; answers the toast.
  async undoNewestRiwayat() {
    await this.openTab('riwayat');
    await this.openNewestRiwayat();
    await this.page.click('#btnBatalkanRiwayat');
    await this.dialog();
    await this.confirm();
    const text = await this.toast();
    await this.closeModal('modalDetailRiwayat');
    return text;
  }

  // Opens the detail dialog of the newest history entry shown.
  openNewestRiwayat() {
    return this.openModal('modalDetailRiwayat', () => this.page.click('#tbodyRiwayat .btn-detail-riwayat'));
  }
}
