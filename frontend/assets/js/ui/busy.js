// A button that stands for a running call: disabled, with a small spinner
// and a label while the call runs, and given back as it was afterwards,
// whatever the call does.
import { escapeHtml } from './escape.js';
import { SPINNER } from './table.js';

// Runs `call` with `button` busy and resolves (or rejects) as the call does.
// Without a label the button is only disabled.
export async function whileBusy(button, label, call) {
  if (!button) return call();
  const idle = button.innerHTML;
  button.disabled = true;
  if (label) button.innerHTML = SPINNER + escapeHtml(label);
  try {
    return await call();
  } finally {
    button.disabled = false;
    button.innerHTML = idle;
  }
}
