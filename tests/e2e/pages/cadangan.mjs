// The backups tab: "Cadangkan Sekarang" with its progress card, and the
// list of backups.
import { TabPage } from './tab.mjs';

export class Cadangan extends TabPage {
  constructor(app) {
    super(app, 'cadangan', {
      elements: {
        table: '#tbodyCadangan',
        cadangkan: '#btnCadangkanSekarang',
        progres: '#containerProgressCadangan',
        info: '#infoCadangan',
      },
    });
  }

  // The backups' rows as cell texts, once the list has been drawn.
  async backups() {
    await this.page.waitForFunction(
      (table) => !document.querySelector(table).textContent.includes('Memuat'),
      {},
      this.selector('table'),
    );
    return (await this.rows()).filter((cells) => cells.length > 1);
  }
}
