// The parts of the page around the tabs: the login view (its lists, form,
// status line, password toggle and backdrop), the side navigation, the
// versions and the look of the views.
export class ShellPage {
  constructor(app) {
    this.app = app;
  }

  get page() {
    return this.app.page;
  }

  // The view shown at start and the page's fixed texts.
  startView() {
    return this.page.evaluate(() => ({
      login: document.getElementById('view-login').classList.contains('d-flex'),
      app: document.getElementById('view-app').classList.contains('d-none'),
      version: [document.getElementById('loginVersion').textContent, document.getElementById('footerVersionApp').textContent],
      lang: document.documentElement.lang,
      title: document.title,
    }));
  }

  // Waits until the login view shows the program's version.
  waitVersion(version) {
    return this.page.waitForFunction((v) => document.getElementById('loginVersion')?.textContent === `v${v}`, {}, version);
  }

  // How many animation frames the login view's backdrop has asked for.
  framesRequested() {
    return this.page.evaluate(async () => (await import('/assets/js/ui/backdrop.js')).requestedFrames());
  }

  // The backdrop picture's transform.
  pictureTransform() {
    return this.page.$eval('#login-parallax-bg', (el) => el.style.transform);
  }

  waitPictureScaled() {
    return this.page.waitForFunction(() => /scale\(1\.06\)/.test(document.getElementById('login-parallax-bg').style.transform));
  }

  // Whether the GPU is used, the page marked for blur, and the blur of a
  // card and of the top bar.
  blurLook() {
    return this.page.evaluate(async () => {
      const { drawsWithGpu } = await import('/assets/js/ui/theme.js');
      const blur = (el) => getComputedStyle(el).backdropFilter;
      return {
        gpu: drawsWithGpu(),
        marked: document.documentElement.classList.contains('sv-blur'),
        card: blur(document.querySelector('#view-app .card')),
        navbar: blur(document.querySelector('#view-app .navbar')),
      };
    });
  }

  setBlurMark(on) {
    return this.page.evaluate((mark) => document.documentElement.classList.toggle('sv-blur', mark), on);
  }

  // The login lists: [value, text, selected] of every option, and the
  // semester chosen.
  loginLists() {
    return this.page.evaluate(() => ({
      sekolah: [...document.querySelectorAll('#sekolahid option')].map((o) => [o.value, o.text, o.selected]),
      semester: [...document.querySelectorAll('#semester option')].map((o) => [o.value, o.text]),
      chosen: document.getElementById('semester').value,
    }));
  }

  // Whether the login form would be sent, and the label of its button.
  loginForm() {
    return this.page.evaluate(() => ({
      valid: document.getElementById('frm-data').checkValidity(),
      button: document.getElementById('btnMasuk').textContent.trim(),
      disabled: document.getElementById('btnMasuk').disabled,
      user: document.getElementById('username').value,
      password: document.getElementById('password').value,
    }));
  }

  // The login view's status line: classes and text.
  loginStatus() {
    return this.page.$eval('#statusLogin', (el) => [el.className, el.textContent]);
  }

  // The password field: its type, how its text is drawn, the eye's icon.
  passwordLook() {
    return this.page.evaluate(() => ({
      type: document.getElementById('password').type,
      security: getComputedStyle(document.getElementById('password')).webkitTextSecurity,
      icon: document.getElementById('iconEye').className,
    }));
  }

  togglePassword() {
    return this.page.click('#togglePassword');
  }

  // Where the login card is: x, y, width and height.
  loginCardBox() {
    return this.page.$eval('.card-login', (el) => {
      const r = el.getBoundingClientRect();
      return { x: r.x, y: r.y, w: r.width, h: r.height };
    });
  }

  // ---- Side navigation ----------------------------------------------------------

  // The middle of a navigation entry, for the pointer.
  navCentre(key) {
    return this.page.$eval(`#nav-${key}`, (el) => {
      const r = el.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    });
  }

  // Each entry: id, label and icon classes.
  navEntries() {
    return this.page.$$eval('#v-pills-tab [data-tab]', (buttons) => buttons.map((b) => [b.id, b.textContent.trim(), b.querySelector('i').className]));
  }

  clickNav(key) {
    return this.page.click(`#nav-${key}`);
  }

  // The active entries and the panes shown, by id.
  navState() {
    return this.page.evaluate(() => ({
      active: [...document.querySelectorAll('#v-pills-tab .active')].map((el) => el.id),
      visible: [...document.querySelectorAll('.tab-pane-content')].filter((el) => getComputedStyle(el).display !== 'none').map((el) => el.id),
    }));
  }

  // ---- The toast and dialog look --------------------------------------------------

  // The toast shown: a warning icon, a close button, the confirm button's display.
  toastLook() {
    return this.page.$eval('.swal2-popup', (el) => ({
      warning: !!el.querySelector('.swal2-icon-warning, .swal2-icon.swal2-warning'),
      close: !!el.querySelector('.swal2-close'),
      confirm: getComputedStyle(el.querySelector('.swal2-confirm')).display,
    }));
  }

  // The background of a dialog button ("confirm" or "cancel") with the pointer on it.
  async buttonColourUnderPointer(which) {
    const selector = `.swal2-${which}`;
    await this.page.hover(selector);
    return this.page.$eval(selector, (el) => getComputedStyle(el).backgroundColor);
  }

  // The confirm button: its label, whether it is disabled, its background.
  confirmButton() {
    return this.page.$eval('.swal2-confirm', (el) => ({ text: el.textContent, disabled: el.disabled, colour: getComputedStyle(el).backgroundColor }));
  }

  // Waits until the donation dialog's close button can be pressed.
  waitDonationClosable() {
    return this.page.waitForFunction(
      () => {
        const el = document.querySelector('.swal2-confirm');
        return el && !el.disabled && el.textContent === 'Tutup';
      },
      { timeout: 15000 },
    );
  }

  // Waits until the donation dialog shows its picture, loaded.
  async waitDonationPicture() {
    await this.app.donationShown();
    await this.page.waitForFunction(() => document.querySelector('.swal2-popup .sv-qris-img')?.complete);
  }

  async donationShown() {
    return Boolean(await this.page.$('.swal2-popup .sv-qris-img'));
  }

  // Opens the donation dialog with a countdown and waits for it.
  async openDonation(countdown) {
    await this.page.evaluate(async (n) => (await import('/assets/js/ui/donation.js')).openDonation(n), countdown);
    await this.app.dialog('.swal2-popup .sv-qris-img');
  }

  // Opens a destructive confirmation the page's way and waits for it.
  async openConfirmation(options) {
    await this.page.evaluate(async (o) => {
      const { confirmDialog } = await import('/assets/js/ui/notify.js');
      confirmDialog(o);
    }, options);
    await this.app.dialog();
  }

  // An error thrown later and a rejection nobody handles, in the page. The
  // debugger runs them as a script of text (the page's policy takes no
  // script tag of text, and the errors of a function it runs are muted).
  throwFromPage(errorText, rejectionText) {
    return this.page.evaluate(
      `setTimeout(() => { throw new Error(${JSON.stringify(errorText)}); });
       Promise.reject(new Error(${JSON.stringify(rejectionText)}));
       0`,
    );
  }

  // Lets the real login run and blanks the level of its answer on its way
  // to the page while `action` runs.
  async withLevelBlanked(action) {
    await this.page.evaluate(() => {
      const real = window.backend;
      window.__realBackend = real;
      const App = { ...real.App, DoLogin: async (...args) => ({ ...(await real.App.DoLogin(...args)), level: '' }) };
      window.backend = { ...real, App };
    });
    try {
      return await action();
    } finally {
      await this.page.evaluate(() => {
        window.backend = window.__realBackend;
      });
    }
  }

  // The application view's top-bar logout button.
  pressLogout() {
    return this.page.click('#btnKeluar');
  }
}
