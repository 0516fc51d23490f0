// The spreadsheet libraries, loaded on first use only: start-up and memory
// stay as they are until a workbook is made or read.
const loading = {};

// A UMD bundle imported as a module finds neither `module` nor `define` and
// sets its global; that global is the answer.
function load(file, global) {
  if (!loading[global]) {
    loading[global] = import(`../vendor/${file}`)
      .then(() => {
        if (!globalThis[global]) throw new Error(`pustaka ${global} tidak termuat`);
        return globalThis[global];
      })
      .catch((err) => {
        delete loading[global];
        throw err;
      });
  }
  return loading[global];
}

// The ExcelJS namespace.
export const excelLibrary = () => load('exceljs.min.js', 'ExcelJS');

// The JSZip constructor.
export const zipLibrary = () => load('jszip.min.js', 'JSZip');
