// The history tab: the entries with their filters and pages, the detail
// dialog of one entry and its "Batalkan".
import { TabPage } from './tab.mjs';

export class Riwayat extends TabPage {
  constructor(app) {
    super(app, 'riwayat', {
      elements: {
        table: '#tbodyRiwayat',
        ekspor: '#btnEksporRiwayat',
        detailRows: '#tbodyDetailRiwayat',
        count: '#badgeTotalRiwayat',
        fileInfo: '#infoBerkasRiwayat',
        notice: '#alertRiwayat',
        operasi: '#filterOperasiRiwayat',
        detailTitle: '#modalDetailRiwayatTitle',
        summary: '#ringkasanDetailRiwayat',
        detailNotice: '#alertDetailRiwayat',
        batalkan: '#btnBatalkanRiwayat',
        eksporDetail: '#btnEksporDetailRiwayat',
      },
      dialogs: { detail: 'modalDetailRiwayat' },
    });
  }

  // Opens the tab and waits until its entries are drawn.
  async open() {
    await super.open();
    await this.app.untilLoaded(`#pane-${this.name}`);
  }

  // Opens the detail of an entry (the newest one shown without an id).
  async openDetail(id) {
    const wanted = id ?? (await this.page.$eval(`${this.selector('table')} .btn-detail-riwayat`, (b) => b.dataset.id));
    await this.openDialog('detail', () => this.page.click(`${this.selector('table')} .btn-detail-riwayat[data-id="${wanted}"]`));
  }

  async closeDetail() {
    await this.closeDialog('detail');
    await this.app.backdropGone();
  }

  // The detail's rows; a cell holds lines (one column a line), read as shown.
  detailRows() {
    return this.shownRows('detailRows');
  }

  // Presses "Batalkan" in the detail and waits for its confirmation.
  async pressUndo() {
    await this.click('batalkan');
    return this.app.dialog();
  }

  // Waits until the detail's notice is shown.
  waitDetailNotice() {
    return this.waitShown('detailNotice');
  }
}
