// The assignment tab: the table, its subject and class filters and search,
// the edit-assignment dialog.
import { TabPage } from './tab.mjs';

export class Pembelajaran extends TabPage {
  constructor(app) {
    super(app, 'pembelajaran', {
      elements: {
        table: '#tbodyPem',
        ekspor: '#btnEksporPembelajaran',
        mapel: '#filterMapel',
        kelas: '#filterKelas',
        search: '#searchPem',
        id: '#editPemID',
        guru: '#editPemPTK',
        simpan: '#btnSimpanPem',
      },
      dialogs: { edit: 'modalEditPembelajaran' },
    });
  }

  async setFilters({ mapel = '-- Semua Mata Pelajaran --', kelas = '-- Semua Rombel --', search = '' } = {}) {
    await this.choose('mapel', mapel);
    await this.choose('kelas', kelas);
    await this.setValue('search', search);
  }

  // Opens the dialog of an assignment (without an id: the first one shown
  // without a teacher).
  async openEdit(id) {
    const wanted = id ?? (await this.page.$eval(`${this.selector('table')} .badge-soft-danger`, (el) => el.closest('tr').querySelector('.btn-edit-pem').dataset.id));
    return this.openDialog('edit', () => this.page.click(`${this.selector('table')} .btn-edit-pem[data-id="${wanted}"]`));
  }

  // The dialog's assignment id, subject and class.
  editFields() {
    return this.page.evaluate(() => [
      document.getElementById('editPemID').value,
      document.getElementById('editPemMapel').textContent,
      document.getElementById('editPemKelas').textContent,
    ]);
  }
}
