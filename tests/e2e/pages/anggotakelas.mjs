// The membership tab: the class selects, the member table with its filter
// and server search, ticking, the batch move and the move dialog.
import { TabPage } from './tab.mjs';

export class AnggotaKelas extends TabPage {
  constructor(app) {
    super(app, 'anggotakelas', {
      elements: {
        table: '#tbodyAnggota',
        ekspor: '#btnEksporAnggota',
        asal: '#filterAnggotaKelas',
        tujuan: '#selectTargetKelasBatch',
        search: '#searchAnggota',
        count: '#badgeTotalAnggota',
        selected: '#selectedCount',
        selectedLabel: '#labelSelectedAnggota',
        pindah: '#btnPindahBatch',
        tickAll: '#checkAllAnggota',
        tujuanPindah: '#pindahSelectKelasTujuan',
        namaPindah: '#pindahNamaSiswa',
        asalPindah: '#pindahKelasAsal',
        idPindah: '#pindahAnggotaRombelId',
        simpanPindah: '#btnSimpanPindahSingle',
      },
      dialogs: { pindah: 'modalPindahSiswa' },
    });
  }

  async names() {
    return (await this.rows()).map((cells) => cells[4]);
  }

  count() {
    return this.text('count');
  }

  selectedCount() {
    return this.text('selected');
  }

  tick(anggota) {
    return this.page.click(`${this.selector('table')} .check-anggota[value="${anggota}"]`);
  }

  // Ticks the rows `from` to `to` (0-based, `to` left out) as shown.
  async tickRange(from, to) {
    for (const box of (await this.page.$$(`${this.selector('table')} .check-anggota`)).slice(from, to)) await box.click();
  }

  ticked() {
    return this.page.$$eval(`${this.selector('table')} .check-anggota:checked`, (boxes) => boxes.map((b) => b.value));
  }

  async searchServer(keyword) {
    await this.setValue('search', keyword);
    await this.press('search', 'Enter');
  }

  // Waits until the member table shows `count` rows of members (no message row).
  membersShown(count) {
    return this.page.waitForFunction(
      (table, n) => document.querySelectorAll(`${table} .check-anggota`).length === n,
      {},
      this.selector('table'),
      count,
    );
  }

  // Opens the move dialog of a member (the first one shown without an id).
  openMove(anggota) {
    const button = anggota ? `${this.selector('table')} .btn-pindah-anggota[data-id="${anggota}"]` : `${this.selector('table')} .btn-pindah-anggota`;
    return this.openDialog('pindah', () => this.page.click(button));
  }
}
