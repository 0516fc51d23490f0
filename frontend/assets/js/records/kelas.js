// The classes as the sheets and the tabs name them, free of the DOM.

// Kind 1 is a regular class; every other kind (51 included) is a group.
export const kindLabel = (jenis) => (Number(jenis) === 1 ? 'Reguler' : 'Ekstrakurikuler');

// Every class once, in the order its first student appears; the first
// student of a class fixes its name.
export function classOptions(list) {
  const seen = new Map();
  for (const murid of list || []) {
    const id = murid.rombongan_belajar_id;
    if (!id || seen.has(id)) continue;
    seen.set(id, murid.nm_kelas || '-');
  }
  return [...seen].map(([id, nama]) => ({ id, nama }));
}
