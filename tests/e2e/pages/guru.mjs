// The teacher tab: its table and search, the add dialog and the
// local-teacher dialog.
import { TabPage } from './tab.mjs';

export class Guru extends TabPage {
  constructor(app) {
    super(app, 'guru', {
      elements: {
        table: '#tbodyGuru',
        ekspor: '#btnEksporGuru',
        heads: '#tabelGuru thead th',
        search: '#searchGuru',
        tambah: '#btnBukaModalTambahGuru',
        nama: '#namaGuruBaru',
        nip: '#nipGuruBaru',
        tempatLahir: '#tempatLahirGuruBaru',
        tanggalLahir: '#tanggalLahirGuruBaru',
        simpan: '#btnSimpanGuruLokal',
        kelola: '#btnBukaModalKelolaLokal',
        lokal: '#tbodyKelolaLokal',
        toggleAll: '#btnToggleAllLokal',
        figure: '#stat-guru',
      },
      dialogs: { tambah: 'modalTambahGuru', kelola: 'modalKelolaLokal' },
    });
  }

  async names() {
    return (await this.rows()).map((cells) => cells[1]);
  }

  search(text) {
    return this.setValue('search', text);
  }

  // The dashboard's teacher figure, once it reads `figure` when given.
  async dashboardFigure(figure) {
    if (figure !== undefined) await this.waitText('figure', figure);
    return this.textContent('figure');
  }

  // The icon classes of the status badge in row `row`.
  statusIcon(row) {
    return this.page.$eval(`${this.selector('table')} tr:nth-child(${row}) .badge-soft-success i`, (i) => i.className);
  }

  openAdd() {
    return this.openDialog('tambah', 'tambah');
  }

  // The add form as it opens: name, whether "Laki-laki" is chosen, the
  // name's placeholder.
  addForm() {
    return this.page.evaluate(() => [
      document.getElementById('namaGuruBaru').value,
      document.getElementById('jkL').checked,
      document.getElementById('namaGuruBaru').placeholder,
    ]);
  }

  async fillAdd({ nama, nip = '', tempat = 'Garut', tanggal, jk }) {
    await this.setValue('nama', nama);
    await this.setValue('nip', nip);
    await this.setValue('tempatLahir', tempat);
    await this.putValue('tanggalLahir', tanggal);
    if (jk) await this.page.click(jk === 'P' ? '#jkP' : '#jkL');
  }

  saveAdd() {
    return this.click('simpan');
  }

  openLocal() {
    return this.openDialog('kelola', 'kelola');
  }

  localRows() {
    return this.rows('lokal');
  }

  // The local-teacher dialog's rows once they are `wanted` ([name, status] pairs).
  untilLocal(wanted) {
    return this.app.until(
      async () => (await this.localRows()).map((cells) => [cells[0], cells[1]]),
      (rows) => JSON.stringify(rows) === JSON.stringify(wanted),
    );
  }

  async localButton(nama, kind) {
    const selector = { toggle: '.btn-toggle-lokal', hapus: '.btn-hapus-lokal' }[kind];
    const handle = await this.page.evaluateHandle((table, n, sel) => {
      const row = [...document.querySelectorAll(`${table} tr`)].find((tr) => tr.cells[0].textContent.startsWith(n));
      return row && row.querySelector(sel);
    }, this.selector('lokal'), nama, selector);
    return handle.asElement();
  }

  // Presses the switch ("toggle") or delete ("hapus") button of a local teacher.
  async pressLocal(nama, kind) {
    await (await this.localButton(nama, kind)).click();
  }

  // Presses the first delete button of the local-teacher dialog.
  pressFirstDelete() {
    return this.page.click(`${this.selector('lokal')} .btn-hapus-lokal`);
  }
}
