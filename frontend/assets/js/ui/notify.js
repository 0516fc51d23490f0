// Toast, alert, confirmation and the fallback notice. Only this module and
// donation.js touch the dialog library, and only when a function is called.
import { alertSettings, confirmSettings, contentSettings, toastSettings } from './dialog-settings.js';
import { errorText } from './errors.js';

export function dialogLibrary() {
  return globalThis.Swal || null;
}

export function hasDialogs() {
  return Boolean(dialogLibrary());
}

const NOTICE_CLASSES = 'text-center mb-3 fw-bold small text-danger';

// Writes a message where the user can see it when the dialog library is
// missing: the login view's status line.
export function fallbackNotice(title, text) {
  const target = document.getElementById('statusLogin');
  if (!target) return;
  target.className = NOTICE_CLASSES;
  target.textContent = `${title}: ${text}`;
}

export function toast(title, text, kind = 'info') {
  const Swal = dialogLibrary();
  if (!Swal) {
    fallbackNotice(title, text);
    return;
  }
  Swal.fire(toastSettings(title, text, kind));
}

// Settles when the dialog closes; callers usually do not wait for it.
export function alertDialog(title, text, kind = 'info') {
  const Swal = dialogLibrary();
  if (!Swal) {
    fallbackNotice(title, text);
    return Promise.resolve();
  }
  return Swal.fire(alertSettings(title, text, kind));
}

// A dialog showing markup built by the caller from escaped text; settles
// when it closes. Callers check hasDialogs() first.
export function contentDialog(title, html) {
  const Swal = dialogLibrary();
  if (!Swal) return Promise.resolve();
  return Swal.fire(contentSettings(title, html));
}

// Resolves what `read(popup)` takes from the dialog's own controls when the
// confirm button was pressed, or null when it was dismissed. Callers check
// hasDialogs() first.
export async function confirmChoice(options, read) {
  const Swal = dialogLibrary();
  if (!Swal) return null;
  const result = await Swal.fire({
    ...confirmSettings(options),
    // Wrapped, because a false answer here would keep the dialog open.
    preConfirm: () => ({ value: read(Swal.getPopup()) }),
  });
  return result && result.isConfirmed ? result.value.value : null;
}

// Resolves true only when the confirm button was pressed. Callers check
// hasDialogs() first and decide themselves what happens without the library.
export async function confirmDialog(options) {
  const Swal = dialogLibrary();
  if (!Swal) return false;
  const result = await Swal.fire(confirmSettings(options));
  return Boolean(result && result.isConfirmed);
}

// Resolves once the next frame has been painted. A notice drawn in the same
// frame as the tab's change would make the change wait for the notice.
export const afterNextPaint = () =>
  new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

// Runs one write and reports its answer as every tab does: "Berhasil" with the
// backend's message; "Perhatian" in a dialog that stays until closed for a
// "warning" (something was written, or may have been: what to check is in
// the message); "Gagal" with it for any other status; "Error" when the call
// itself failed, its text after `errorPrefix`. After a success or a warning
// `onSuccess(answer)` runs first, so the tab shows the database as it is
// before the notice is drawn.
export async function reportWrite(call, onSuccess = () => {}, { errorPrefix = 'Terjadi kesalahan sistem: ' } = {}) {
  try {
    const answer = (await call()) || {};
    if (answer.status === 'success') {
      onSuccess(answer);
      await afterNextPaint();
      toast('Berhasil', answer.message, 'success');
    } else if (answer.status === 'warning') {
      onSuccess(answer);
      await afterNextPaint();
      alertDialog('Perhatian', answer.message, 'warning');
    } else {
      toast('Gagal', answer.message, 'error');
    }
  } catch (err) {
    toast('Error', `${errorPrefix}${errorText(err)}`, 'error');
  }
}
