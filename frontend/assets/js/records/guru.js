// The teachers as the sheets and the tabs name them, free of the DOM.

// The name as shown: with titles, or the bare name when that is empty.
export const displayName = (guru) => guru.nama_lengkap || guru.nama || '';
