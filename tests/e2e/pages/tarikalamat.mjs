// The address pull tab: the connection check, the start button with its
// confirmation, the progress card and the result box.
import { TabPage } from './tab.mjs';

export class TarikAlamat extends TabPage {
  constructor(app) {
    super(app, 'tarikalamat', {
      elements: {
        pane: '#pane-tarikalamat',
        status: '#badgeStatusDapo',
        counter: '#badgeCounterTarik',
        mulai: '#btnMulaiTarik',
      },
    });
  }

  // Everything the tab shows, as text and classes.
  state() {
    return this.page.evaluate(() => {
      const el = (id) => document.getElementById(id);
      const shown = (id) => getComputedStyle(el(id)).display !== 'none';
      return {
        badge: el('badgeStatusDapo').textContent,
        badgeClass: el('badgeStatusDapo').className,
        info: el('labelDapoInfo').textContent,
        hint: el('hintTarikStatus').textContent,
        wirantu: `${el('badgeStatusWirantu').className} ${el('badgeStatusWirantu').textContent}`,
        disabled: el('btnMulaiTarik').disabled,
        button: el('btnMulaiTarik').textContent.trim(),
        progressShown: shown('containerProgressTarik'),
        // Whether the card still says "running": its spinner shown, its bar moving.
        turning:
          !document.querySelector('#containerProgressTarik .spinner-border').classList.contains('d-none') ||
          el('barProgressTarik').classList.contains('progress-bar-animated'),
        barWidth: el('barProgressTarik').style.width,
        barText: el('barProgressTarik').textContent,
        persen: el('persenProgressTarik').textContent,
        status: el('textProgressTarik').textContent,
        detail: el('detailProgressTarik').textContent,
        counter: el('badgeCounterTarik').textContent,
        resultShown: shown('alertHasilTarik'),
        resultClass: el('alertHasilTarik').className,
        result: el('alertHasilTarik').innerText.trim(),
      };
    });
  }

  // Waits for the connection check that every opening of the tab runs.
  checked() {
    return this.app.until(() => this.state(), (s) => s.badge !== 'Mengecek...');
  }

  // The pane's markup, to see that nothing changed.
  paneHtml() {
    return this.page.$eval('#pane-tarikalamat', (el) => el.innerHTML);
  }

  // Presses the start button and answers the confirmation's text.
  async pressStart() {
    await this.click('mulai');
    return this.app.dialog();
  }

  // Waits until the counter shows a counted step ("n / total murid").
  waitCounted(total) {
    return this.page.waitForFunction((s, t) => document.querySelector(s).textContent.includes(` / ${t} murid`), {}, this.selector('counter'), total);
  }

  // Records, in order, every text the page writes into the percentage badge
  // and the moment it fills the result box; the result box is filled only
  // once the call has answered, so what comes before it arrived while the
  // call was still pending.
  recordProgress() {
    return this.page.evaluate(() => {
      const log = [];
      window.__progressRecord = log;
      // Every write the page makes, also one that repeats the same text.
      const record = (el, proto, property, entry) => {
        const own = Object.getOwnPropertyDescriptor(proto, property);
        Object.defineProperty(el, property, {
          configurable: true,
          get() { return own.get.call(this); },
          set(value) { log.push(entry(value)); own.set.call(this, value); },
        });
      };
      record(document.getElementById('persenProgressTarik'), Node.prototype, 'textContent', (v) => v);
      record(document.getElementById('alertHasilTarik'), Element.prototype, 'innerHTML', () => 'result shown');
    });
  }

  recorded() {
    return this.page.evaluate(() => window.__progressRecord);
  }
}
