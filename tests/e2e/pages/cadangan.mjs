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
        periksa: '#tbodyCadangan tr:first-child .sv-cadangan-periksa',
      },
    });
  }

  // Waits until the newest backup's row shows what its check found.
  firstChecked() {
    return this.page.waitForFunction(
      (table) => /Utuh|Rusak/.test(document.querySelector(`${table} tr`)?.textContent || ''),
      {},
      this.selector('table'),
    );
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
