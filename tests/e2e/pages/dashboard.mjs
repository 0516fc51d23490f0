// The dashboard: the figures, the school profile and the readiness card.
import { TabPage } from './tab.mjs';

const FIGURE_IDS = ['stat-nama-sekolah', 'stat-npsn', 'stat-nama-ks', 'stat-nip-ks', 'stat-alamat', 'stat-siswa', 'stat-guru', 'stat-rombel', 'stat-pem'];

export class Dashboard extends TabPage {
  constructor(app) {
    super(app, 'dashboard', {
      elements: {
        summary: '#badgeRingkasanKesiapan',
        ekspor: '#btnEksporKesiapan',
        checks: '#listKesiapan .sv-kesiapan-row',
        siswa: '#stat-siswa',
        pem: '#stat-pem',
      },
    });
  }

  static FIGURES = FIGURE_IDS;

  // Every figure and profile text, by element id.
  figures() {
    return this.page.evaluate((ids) => Object.fromEntries(ids.map((id) => [id, document.getElementById(id).textContent])), FIGURE_IDS);
  }

  // Waits until the named figure ("siswa", "pem") is `text`, or anything but
  // `text` when `not` is set.
  waitFigure(name, text, { not = false } = {}) {
    return this.page.waitForFunction((s, want, differ) => (document.querySelector(s).textContent === want) !== differ, {}, this.selector(name), text, not);
  }

  // The four tiles: class, label and the id of the value.
  tiles() {
    return this.page.$$eval('#pane-dashboard .sv-stat', (els) =>
      els.map((el) => [el.className, el.querySelector('.sv-stat__label').textContent, el.querySelector('.sv-stat__value').id]));
  }

  // Runs the dashboard's loader with a semester id the bridge rejects.
  loadWithRejectedCall() {
    return this.page.evaluate(async () => {
      const { pageState } = await import('/assets/js/ui/state.js');
      const { reloadTab } = await import('/assets/js/ui/tabs.js');
      const semesterId = pageState.semesterId;
      pageState.semesterId = { bukan: 'teks' };
      try {
        await reloadTab('dashboard');
      } finally {
        pageState.semesterId = semesterId;
      }
    });
  }

  // ---- The readiness card -------------------------------------------------------

  summary() {
    return this.textContent('summary');
  }

  // Waits until the card shows an answer (not the checking line) and reads it.
  cardRead() {
    return this.app.until(() => this.summary(), (text) => text.startsWith('Belum siap') || text === 'Siap cetak');
  }

  // The checks listed: [code, count].
  checks() {
    return this.page.$$eval('#listKesiapan .sv-kesiapan-row', (list) => list.map((row) => [row.dataset.kode, row.querySelector('.badge').textContent]));
  }

  checkButton(kode, aksi) {
    const codePart = kode ? `[data-kode="${kode}"]` : '';
    return `#listKesiapan [data-aksi="${aksi}"]${codePart}`;
  }

  async hasCheckButton(kode, aksi) {
    return Boolean(await this.page.$(this.checkButton(kode, aksi)));
  }

  // Presses a check's button: "contoh", "perbaiki" or "selaraskan".
  // The card is drawn again each time the dashboard opens: its answer first.
  async pressCheck(kode, aksi) {
    await this.cardRead();
    await this.page.waitForSelector(this.checkButton(kode, aksi), { visible: true });
    return this.page.click(this.checkButton(kode, aksi));
  }

  // Opens a check's examples from the keyboard.
  async pressCheckWithKeyboard(kode, aksi) {
    await this.page.focus(this.checkButton(kode, aksi));
    await this.page.keyboard.press('Enter');
  }
}
