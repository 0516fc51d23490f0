// Numbers in the Indonesian way: thousands grouped with a full stop, a
// decimal comma, at most `fractionDigits` decimals. Written out here rather
// than asked of Intl: the page's first Intl formatter makes the web view
// read about 5 MB of locale data, which it keeps for as long as the page lives.
export function formatNumber(value, fractionDigits = 0) {
  const n = Number(value);
  if (!Number.isFinite(n)) return String(n);
  const [whole, decimals = ''] = Math.abs(n).toFixed(fractionDigits).split('.');
  const fraction = decimals.replace(/0+$/, '');
  return (n < 0 ? '-' : '') + whole.replace(/\B(?=(\d{3})+$)/g, '.') + (fraction ? `,${fraction}` : '');
}
