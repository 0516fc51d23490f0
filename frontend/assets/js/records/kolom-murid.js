// The student's editable fields as the backend lists them (GetKolomMurid):
// {kunci, label, tabel, jenis, pilihan, wajib, panjang} in the dialog's
// order. The edit dialog, the fill-in sheets, their import and the export
// all follow this one list. Filled once at start-up; DOM-free.
export const KOLOM_MURID = [];

export function setKolomMurid(list) {
  KOLOM_MURID.splice(0, KOLOM_MURID.length, ...(Array.isArray(list) ? list : []));
}

// What a save answers while the list has not come.
export const NO_FIELD_LIST = 'Daftar kolom murid belum termuat; data tidak disimpan.';

// The field of that JSON name, or undefined.
export const kolomMurid = (kunci) => KOLOM_MURID.find((k) => k.kunci === kunci);
