// The homeroom tab: the class table and its search, the edit-homeroom dialog.
import { TabPage } from './tab.mjs';

export class Kelas extends TabPage {
  constructor(app) {
    super(app, 'kelas', {
      elements: {
        table: '#tbodyKelas',
        ekspor: '#btnEksporKelas',
        search: '#searchKelas',
        id: '#editRombelID',
        guru: '#editWalasPTK',
        simpan: '#btnSimpanWalas',
      },
      dialogs: { edit: 'modalEditWalas' },
      list: { module: '/assets/js/tabs/kelas.js', name: 'daftarKelas' },
    });
  }

  async names() {
    return (await this.rows()).map((cells) => cells[1]);
  }

  search(text) {
    return this.setValue('search', text);
  }

  // Whether row `row` shows the warning icon of a class without a homeroom teacher.
  async unsetIcon(row) {
    return Boolean(await this.page.$(`#tbodyKelas tr:nth-child(${row}) .badge-soft-danger i.bx-error-circle`));
  }

  // Opens the dialog of a class (the first one shown without an id).
  openEdit(id) {
    const button = id ? `#tbodyKelas .btn-edit-walas[data-id="${id}"]` : '#tbodyKelas .btn-edit-walas';
    return this.openDialog('edit', () => this.page.click(button));
  }

  // The dialog's class id, name and kind.
  editFields() {
    return this.page.evaluate(() => ['editRombelID', 'editRombelNama', 'editRombelJenis'].map((id) => {
      const el = document.getElementById(id);
      return id === 'editRombelID' ? el.value : el.textContent;
    }));
  }
}
