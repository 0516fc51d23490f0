// Dialog kinds as the page names them, mapped onto the dialog library's icons.
const KNOWN = new Set(['success', 'error', 'warning', 'info', 'question']);

export function dialogKind(kind = 'info') {
  if (kind === 'danger') return 'error';
  return KNOWN.has(kind) ? kind : 'info';
}
