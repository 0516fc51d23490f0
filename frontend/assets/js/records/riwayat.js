// The history's tables and values as the sheets and the tabs write them,
// free of the DOM.

// A table by its label where the answer gives one.
export const namaTabel = (tabel, labels = {}) => labels[tabel] || tabel;

// One value as text: null as "(kosong)", an id by its name where one is
// known, a text of nothing but blanks in quotes (so it shows).
export function valueText(value, names = {}) {
  if (value === null || value === undefined) return '(kosong)';
  if (typeof value === 'string') return names[value] || (value.trim() === '' ? JSON.stringify(value) : value);
  if (typeof value === 'object') return JSON.stringify(value);
  return String(value);
}
