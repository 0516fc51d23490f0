// What every tab's page object shares. A tab names its elements once, in
// `elements` (a name → CSS selector map), and its dialogs in `dialogs` (a name
// → the dialog's element id); suites and the screenshot script speak of them
// by name only, through the methods below and the tab's own actions. `list`
// names the page module and export that hold the list the tab loaded.
export class TabPage {
  constructor(app, name, { elements = {}, dialogs = {}, list = null } = {}) {
    this.app = app;
    this.name = name;
    this.elements = elements;
    this.dialogs = dialogs;
    this.list = list;
  }

  get page() {
    return this.app.page;
  }

  // The selector of a named element; an unknown name fails the test by name.
  selector(name) {
    const selector = this.elements[name];
    if (!selector) throw new Error(`${this.name}: no element named "${name}"`);
    return selector;
  }

  dialogId(name) {
    const id = this.dialogs[name];
    if (!id) throw new Error(`${this.name}: no dialog named "${name}"`);
    return id;
  }

  // Opens the tab through its navigation entry and waits until it has drawn.
  // A dialog backdrop still fading out would take the click: wait for it.
  async open() {
    await this.app.backdropGone();
    await this.app.openTab(this.name);
  }

  // Whether the tab's navigation entry is the active one, once it is.
  waitActive() {
    return this.page.waitForFunction((k) => document.getElementById(`nav-${k}`).classList.contains('active'), {}, this.name);
  }

  // The list the tab holds (its module's export).
  heldList() {
    return this.page.evaluate(async ({ module, name }) => (await import(module))[name], this.list);
  }

  // Opens the tab while the bridge rejects its loader's call (the semester
  // id is no text for it), waits until the tab has drawn its answer and
  // tells whether the list the tab holds is still the one it held before.
  async openWithRejectedCall() {
    return this.page.evaluate(async (tab, body, list) => {
      const { pageState } = await import('/assets/js/ui/state.js');
      const held = async () => (list ? (await import(list.module))[list.name] : null);
      const semesterId = pageState.semesterId;
      const before = await held();
      pageState.semesterId = { bukan: 'teks' };
      try {
        document.getElementById(`nav-${tab}`).click();
        await new Promise((resolve) => {
          const target = document.querySelector(body);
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
      return (await held()) === before;
    }, this.name, this.selector('table'), this.list);
  }

  // ---- Named elements ---------------------------------------------------------

  rows(name = 'table') {
    return this.app.tableRows(this.selector(name));
  }

  // The rows as shown, a cell's lines kept (innerText).
  async shownRows(name = 'table') {
    await this.app.frame();
    return this.page.$$eval(`${this.selector(name)} tr`, (rows) => rows.map((tr) => [...tr.cells].map((td) => td.innerText.trim())));
  }

  // The first cell of a one-row table (a message row): its span, classes and text.
  messageCell(name = 'table') {
    return this.page.$eval(`${this.selector(name)} td`, (td) => ({ colSpan: td.colSpan, className: td.className, text: td.textContent }));
  }

  // The classes of the badges in row `row` (1-based) of a table.
  badgeClasses(row, name = 'table') {
    return this.page.$$eval(`${this.selector(name)} tr:nth-child(${row}) .badge`, (b) => b.map((x) => x.className));
  }

  badges(row, name = 'table') {
    return this.page.$$eval(`${this.selector(name)} tr:nth-child(${row}) .badge`, (b) => b.map((x) => [x.className, x.textContent]));
  }

  // The height of every row of a table.
  rowHeights(name = 'table') {
    return this.page.$$eval(`${this.selector(name)} tr`, (rows) => rows.map((tr) => tr.getBoundingClientRect().height));
  }

  headings(name = 'heads') {
    return this.page.$$eval(this.selector(name), (th) => th.map((x) => x.textContent));
  }

  text(name) {
    return this.page.$eval(this.selector(name), (el) => el.textContent.trim());
  }

  // The text as shown: lines kept, hidden parts left out.
  shownText(name) {
    return this.page.$eval(this.selector(name), (el) => el.innerText.trim());
  }

  textContent(name) {
    return this.page.$eval(this.selector(name), (el) => el.textContent);
  }

  value(name) {
    return this.app.value(this.selector(name));
  }

  setValue(name, text) {
    return this.app.setValue(this.selector(name), text);
  }

  // Sets a field's value without typing (a date, an id the form hides).
  async putValue(name, text) {
    await this.page.$eval(this.selector(name), (el, value) => (el.value = value), text);
  }

  click(name) {
    return this.page.click(this.selector(name));
  }

  async press(name, key) {
    await this.page.focus(this.selector(name));
    await this.page.keyboard.press(key);
  }

  button(name) {
    return this.app.button(this.selector(name));
  }

  disabled(name) {
    return this.page.$eval(this.selector(name), (el) => el.disabled);
  }

  // The inline display of an element ('' when none is set).
  display(name) {
    return this.page.$eval(this.selector(name), (el) => el.style.display);
  }

  shown(name) {
    return this.page.$eval(this.selector(name), (el) => getComputedStyle(el).display !== 'none');
  }

  waitShown(name, shown = true) {
    return this.page.waitForFunction((s, want) => (document.querySelector(s).style.display !== 'none') === want, {}, this.selector(name), shown);
  }

  waitDisabled(name, disabled = true) {
    return this.page.waitForFunction((s, want) => document.querySelector(s).disabled === want, {}, this.selector(name), disabled);
  }

  waitText(name, text) {
    return this.page.waitForFunction((s, want) => document.querySelector(s).textContent === want, {}, this.selector(name), text);
  }

  // Whether a form field fails its own validation, and how.
  validity(name) {
    return this.page.$eval(this.selector(name), (el) => ({ valid: el.validity.valid, valueMissing: el.validity.valueMissing }));
  }

  choose(name, text) {
    return this.app.choose(this.selector(name), text);
  }

  async select(name, value) {
    await this.page.select(this.selector(name), value);
    await this.app.frame();
  }

  optionTexts(name) {
    return this.app.optionTexts(this.selector(name));
  }

  chosenText(name) {
    return this.app.chosenText(this.selector(name));
  }

  optionValues(name) {
    return this.page.$$eval(`${this.selector(name)} option`, (options) => options.map((o) => o.value));
  }

  // The values of several named fields.
  values(names) {
    return Promise.all(names.map((name) => this.value(name)));
  }

  // A save button as it is given back: disabled, its label and whether its
  // check icon is there.
  saveButtonParts(name) {
    return this.page.$eval(this.selector(name), (b) => [b.disabled, b.textContent.trim(), !!b.querySelector('i.bx-check')]);
  }

  checked(name) {
    return this.page.$eval(this.selector(name), (el) => el.checked);
  }

  // ---- Spreadsheets -------------------------------------------------------------

  // Presses an "Ekspor Excel" button (the tab's list by default) and waits
  // until the program says the file is saved (tests save into
  // SORVANTA_TEST_DOWNLOAD_DIR without a dialog); answers the file's name.
  async exportList(name = 'ekspor') {
    await this.click(name);
    return this.app.savedFile(`export of ${this.name} (${name})`);
  }

  // ---- Dialogs -------------------------------------------------------------------

  // Opens the named dialog with a click on the named element (or with
  // `action`) and waits until it is fully shown.
  async openDialog(dialog, trigger) {
    await this.app.backdropGone();
    const action = typeof trigger === 'function' ? trigger : () => this.click(trigger);
    await this.app.openModal(this.dialogId(dialog), action);
  }

  closeDialog(dialog) {
    return this.app.closeModal(this.dialogId(dialog));
  }

  // Closes with the dialog's own "Batal" button.
  async cancelDialog(dialog) {
    await this.page.click(`#${this.dialogId(dialog)} [data-bs-dismiss="modal"].btn-secondary`);
    await this.dialogClosed(dialog);
  }

  dialogClosed(dialog) {
    return this.app.modalClosed(this.dialogId(dialog));
  }

  dialogOpen(dialog) {
    return this.app.modalOpen(this.dialogId(dialog));
  }
}
