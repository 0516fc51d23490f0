// The spreadsheet library, loaded on first use only: start-up and memory
// stay as they are until a workbook is made or read.
let loading = null;

// The ExcelJS namespace. The bundle is a UMD script: imported as a module it
// finds neither `module` nor `define` and sets window.ExcelJS.
export function excelLibrary() {
  if (!loading) {
    loading = import('../vendor/exceljs.min.js')
      .then(() => {
        if (!globalThis.ExcelJS) throw new Error('pustaka Excel tidak termuat');
        return globalThis.ExcelJS;
      })
      .catch((err) => {
        loading = null;
        throw err;
      });
  }
  return loading;
}
