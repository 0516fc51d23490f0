// The student tab: its table with the class and condition filters and the
// search, the edit dialog and the two bulk completions.
import { dialogReady } from '../harness.mjs';
import { TabPage } from './tab.mjs';

// The edit dialog's fields, by the names the suites use.
const EDIT_FIELDS = {
  id: 'editMuridId',
  nama: 'editMuridNama',
  nisNisn: 'editMuridNisNisn',
  namaKelas: 'editMuridKelas',
  // The editable fields, drawn from the backend's list by their JSON names.
  alamatSiswa: 'editMurid-alamat_siswa',
  statusKel: 'editMurid-status_dalam_kel',
  anakKe: 'editMurid-anak_ke',
  diterimaKelas: 'editMurid-diterima_kelas',
  sekolahAsal: 'editMurid-sekolah_asal',
  alamatOrtu: 'editMurid-alamat_ortu',
  teleponOrtu: 'editMurid-telepon_ortu',
  alamatWali: 'editMurid-alamat_wali',
  teleponWali: 'editMurid-telepon_wali',
};

export class Murid extends TabPage {
  constructor(app) {
    super(app, 'murid', {
      elements: {
        table: '#tbodyMurid',
        ekspor: '#btnEksporMurid',
        count: '#badgeTotalMurid',
        kelas: '#filterKelasMurid',
        kondisi: '#filterStatusMurid',
        search: '#searchMurid',
        perbaiki: '#btnPerbaikiPelengkap',
        isiAlamat: '#btnIsiAlamatOrtu',
        lembarIsian: '#btnLembarIsian',
        fileIsian: '#fileLembarIsian',
        ringkasanIsian: '#ringkasanImporIsian',
        pratinjauIsian: '#tbodyImporIsian',
        terapkanIsian: '#btnTerapkanIsian',
        salinAlamat: '#btnSalinAlamatSingle',
        simpan: '#btnSimpanEditMurid',
        ...Object.fromEntries(Object.entries(EDIT_FIELDS).map(([name, id]) => [name, `#${id}`])),
      },
      dialogs: { edit: 'modalEditMurid', isian: 'modalImporIsian' },
      list: { module: '/assets/js/tabs/murid.js', name: 'daftarMurid' },
    });
  }

  async names() {
    return (await this.rows()).map((cells) => cells[1]);
  }

  count() {
    return this.textContent('count');
  }

  waitCount(text) {
    return this.waitText('count', text);
  }

  async setFilters({ kelas = '-- Semua Kelas --', kondisi = '', search = '' } = {}) {
    await this.choose('kelas', kelas);
    await this.select('kondisi', kondisi);
    await this.setValue('search', search);
    await this.app.frame();
  }

  // Opens the edit dialog of a student (the first one shown without an id).
  openEdit(id) {
    const button = id ? `${this.selector('table')} .btn-edit-murid[data-id="${id}"]` : `${this.selector('table')} .btn-edit-murid`;
    return this.openDialog('edit', () => this.page.click(button));
  }

  // The values of the edit dialog's fields, by name.
  editValues(names) {
    return this.page.evaluate((ids) => ids.map((id) => document.getElementById(id).value), names.map((n) => EDIT_FIELDS[n]));
  }

  // The two selects of the dialog: value, chosen text, number of options.
  editSelects() {
    return this.page.evaluate(
      (ids) =>
        ids.map((id) => {
          const s = document.getElementById(id);
          return [s.value, s.selectedOptions[0].text, s.options.length];
        }),
      [EDIT_FIELDS.statusKel, EDIT_FIELDS.diterimaKelas],
    );
  }

  // The save button: disabled, its label and whether its check icon is back.
  saveButton() {
    return this.page.$eval(this.selector('simpan'), (b) => [b.disabled, b.textContent.trim(), !!b.querySelector('i.bx-check')]);
  }

  // Chooses the overwrite mode in the "Isi Alamat Ortu" dialog.
  chooseOverwrite() {
    return this.page.click('#swalModeOrtuSemua');
  }

  // The mode choices of the "Isi Alamat Ortu" dialog: [id, value, checked].
  modeChoices() {
    return this.page.$$eval('input[name="swalModeOrtu"]', (r) => r.map((x) => [x.id, x.value, x.checked]));
  }

  // One student of the list the tab holds (GetMuridList's record).
  student(id) {
    return this.page.evaluate(async (wanted) => (await import('/assets/js/tabs/murid.js')).daftarMurid.find((m) => m.peserta_didik_id === wanted), id);
  }

  // Waits until every student of the list the tab holds passes `wanted`, a
  // function of one record, given as text so that it runs in the page (made
  // into code by the debugger: the page itself may not turn text into code).
  untilEveryStudent(predicate) {
    return this.page.waitForFunction(
      `import('/assets/js/tabs/murid.js').then((m) => m.daftarMurid.every(${predicate.toString()}))`,
    );
  }

  // Watches the table for a load (its loading row, or its list kept busy);
  // stop() tells whether one was seen.
  async watchLoading() {
    const watch = await this.page.evaluateHandle((table) => {
      const tbody = document.querySelector(table);
      const seen = { loading: false };
      seen.observer = new MutationObserver(() => {
        if (tbody.querySelector('.spinner-border') || tbody.hasAttribute('aria-busy')) seen.loading = true;
      });
      seen.observer.observe(tbody, { childList: true, subtree: true, attributes: true, attributeFilter: ['aria-busy'] });
      return seen;
    }, this.selector('table'));
    return { stop: () => watch.evaluate((seen) => (seen.observer.disconnect(), seen.loading)) };
  }

  // A search input event, then: the rows drawn at the next frame and once
  // the window has followed (more than 40 rows), whether the first row drawn
  // is still the same element, and its name.
  widening() {
    return this.page.evaluate(async () => {
      const search = document.getElementById('searchMurid');
      search.dispatchEvent(new Event('input', { bubbles: true }));
      await new Promise((resolve) => requestAnimationFrame(resolve));
      const body = document.getElementById('tbodyMurid');
      const first = { row: body.rows[0], count: body.rows.length };
      const deadline = performance.now() + 5000;
      while (body.rows.length <= 40 && performance.now() < deadline) await new Promise((resolve) => requestAnimationFrame(resolve));
      return { before: first.count, after: body.rows.length, kept: first.row.isConnected, name: first.row.cells[1].textContent };
    });
  }

  // How many rows the table's bodies are as tall as: the rows drawn and the
  // spacers standing in for the rest.
  rowsTall() {
    return this.page.evaluate(() => {
      const bodies = [...document.getElementById('tabelMurid').tBodies];
      return Math.round(bodies.reduce((sum, body) => sum + body.offsetHeight, 0) / 48);
    });
  }

  // Waits until the last row drawn is number `number` and lies in view.
  waitLastRowInView(number) {
    return this.page.waitForFunction((n) => {
      const rows = document.getElementById('tbodyMurid').rows;
      const last = rows[rows.length - 1];
      const box = last.getBoundingClientRect();
      return last.cells[0].textContent === n && box.top >= 0 && box.bottom <= window.innerHeight;
    }, {}, String(number));
  }

  // ---- Fill-in sheets -------------------------------------------------------

  // "Lembar Isian": keeps ticked only the classes named (all when none are),
  // chooses `kertas` ("F4", "A4") when given, confirms and waits until the
  // file is saved; answers its name.
  async buatLembarIsian(classes = [], { kertas } = {}) {
    await this.click('lembarIsian');
    await dialogReady(this.page, '.sv-isian-kelas');
    if (classes.length) {
      await this.page.$$eval(
        '.sv-isian-kelas',
        (boxes, wanted) => boxes.forEach((box) => (box.checked = wanted.includes(box.labels[0].textContent))),
        classes,
      );
    }
    if (kertas) await this.page.select('#isianKertas', kertas);
    await this.app.confirm();
    return this.app.savedFile('fill-in sheets');
  }

  // "Impor Lembar Isian" with `file`: answers { summary, rows } from the
  // preview dialog (each row's cell texts and the student id of its
  // controls), or { refused } with the refusal's text.
  async imporLembarIsian(file) {
    const input = await this.page.$(this.selector('fileIsian'));
    await input.uploadFile(file);
    await this.page.waitForFunction(
      (dialog) => document.querySelector('.swal2-popup') || document.getElementById(dialog).classList.contains('show'),
      { timeout: 60000 },
      this.dialogId('isian'),
    );
    if (await this.page.$('.swal2-popup')) {
      const refused = await this.app.dialog();
      await this.app.closeDialogs();
      return { refused };
    }
    // Fully shown: before its transition ends, Bootstrap may still move the focus.
    await this.page.waitForFunction(
      (dialog) => document.getElementById(dialog).getAnimations({ subtree: true }).every((a) => a.playState !== 'running'),
      {},
      this.dialogId('isian'),
    );
    return {
      summary: await this.text('ringkasanIsian'),
      rows: await this.page.$$eval(`${this.selector('pratinjauIsian')} tr`, (rows) =>
        rows.map((tr) => ({
          id: tr.querySelector('[data-id]')?.dataset.id || '',
          cells: [...tr.cells].map((td) => td.innerText.trim()),
        })),
      ),
    };
  }

  // In the preview: the sheet's value for one conflicting field of a
  // student (by its JSON name), or a student's changes left out.
  useSheetValue(id, kolom) {
    return this.page.select(
      `${this.selector('pratinjauIsian')} .sv-isian-pilih[data-id="${id}"][data-kolom="${kolom}"]`,
      'lembar',
    );
  }

  leaveOut(id) {
    return this.page.click(`${this.selector('pratinjauIsian')} .sv-isian-terapkan[data-id="${id}"]`);
  }

  // "Terapkan": answers the toast once the dialog has closed.
  async applyImport() {
    await this.click('terapkanIsian');
    const text = await this.app.toast();
    await this.dialogClosed('isian');
    return text;
  }
}
