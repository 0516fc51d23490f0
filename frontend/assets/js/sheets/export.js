// "Ekspor Excel": makes a list's workbook in the page and hands it to the web
// engine's download flow, where the program asks where to save it. The page
// never names a path.
import { callApp, onBackendEvent } from '../ui/bridge.js';
import { whileBusy } from '../ui/busy.js';
import { errorText } from '../ui/errors.js';
import { pageLog } from '../ui/log.js';
import { toast } from '../ui/notify.js';
import { pageState } from '../ui/state.js';
import { excelLibrary } from './excel.js';
import { JUDUL as ISIAN_JUDUL, isianWorkbook, namaWaliKelas } from './isian.js';
import { DEFAULT_PAPER, fileName, listWorkbook } from './workbook.js';

export const XLSX_TYPE = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';

// The paper the workbooks print on, as the program's settings keep it; the
// default when they cannot be read (a workbook is still worth making).
export async function printPaper() {
  try {
    const answer = await callApp('GetPengaturanCetak');
    return answer?.kertas || DEFAULT_PAPER;
  } catch (err) {
    pageLog('WARN', `Ukuran kertas tidak terbaca: ${errorText(err)}`);
    return DEFAULT_PAPER;
  }
}

// The school, semester and moment every title row and file name carry,
// and the paper the sheets print on.
export async function exportContext() {
  return {
    schoolId: pageState.schoolId,
    schoolName: pageState.schoolName,
    semesterId: pageState.semesterId,
    semesterName: pageState.semesterName,
    now: new Date(),
    kertas: await printPaper(),
  };
}

// Each class's homeroom teacher by class id, for the signature place of the
// fill-in sheets; none when the classes cannot be read (the name is then
// written by hand).
async function homeroomTeachers() {
  try {
    return namaWaliKelas(await callApp('GetKelasList', pageState.semesterId));
  } catch (err) {
    pageLog('WARN', `Wali kelas tidak terbaca untuk lembar isian: ${errorText(err)}`);
    return {};
  }
}

// What the program says once the file is saved (or the dialog closed).
function reportSaved(answer) {
  const { nama = '', status = '' } = answer || {};
  if (status === 'berhasil') toast('Berhasil', `Berkas disimpan: ${nama}`, 'success');
  else if (status === 'gagal') toast('Gagal', `Berkas ${nama} tidak dapat disimpan.`, 'error');
}

// Hands `bytes` to the download flow as `name`.
export function offerFile(bytes, name, type = XLSX_TYPE) {
  onBackendEvent('berkasDisimpan', reportSaved, 1);
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.style.display = 'none';
  document.body.append(link);
  link.click();
  link.remove();
  // The download has taken its copy by the time the dialog is answered.
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// Makes the workbook of `lists` (see workbook.js) and offers it as
// "<first sheet's judul> - <school> - <semester>.xlsx".
export async function exportSheets(lists) {
  const { judul } = lists[0];
  const ExcelJS = await excelLibrary();
  const context = await exportContext();
  const started = performance.now();
  const workbook = listWorkbook(ExcelJS, lists, context);
  const bytes = await workbook.xlsx.writeBuffer();
  const rows = lists.reduce((n, s) => n + (s.rows || []).length, 0);
  pageLog('INFO', `Ekspor "${judul}": ${rows} baris dalam ${Math.round(performance.now() - started)} ms`);
  offerFile(bytes, fileName(judul, context));
}

// Makes the fill-in sheets of the chosen classes (ids) of `list` on
// `kertas` and offers them; one class puts its name in the file's.
export async function eksporIsian(list, chosen, kertas) {
  const ExcelJS = await excelLibrary();
  const context = { ...(await exportContext()), waliKelas: await homeroomTeachers() };
  if (kertas) context.kertas = kertas;
  const made = isianWorkbook(ExcelJS, list, chosen, context);
  const bytes = await made.workbook.xlsx.writeBuffer();
  pageLog('INFO', `Lembar isian: ${made.kelas} kelas, ${made.murid} murid`);
  const only = made.kelas === 1 ? made.only : '';
  offerFile(bytes, fileName(only ? `${ISIAN_JUDUL} ${only}` : ISIAN_JUDUL, context));
}

// Wires one "Ekspor Excel" button: `lists()` answers the sheets, or null
// for nothing to export (it may be async, to fetch what the list does not
// hold).
export function wireExport(button, lists) {
  if (!button) return;
  button.addEventListener('click', () =>
    whileBusy(button, 'Menyiapkan...', async () => {
      try {
        const made = await lists();
        if (!made || !made.length) return;
        await exportSheets(made);
      } catch (err) {
        toast('Error', `Gagal membuat berkas Excel: ${errorText(err)}`, 'error');
      }
    }),
  );
}
