// Settings for the dialog library, kept free of the library and the DOM so
// the page's dialog rules can be checked on their own.
import { dialogKind } from './kinds.js';

export const COLOR_CONFIRM = '#2563eb';
export const COLOR_DESTRUCTIVE = '#e11d48';
export const COLOR_CANCEL = '#64748b';
export const TOAST_MS = 3500;

export const DIALOG_CLASSES = Object.freeze({
  popup: 'sv-swal-popup',
  title: 'sv-swal-title',
  confirmButton: 'sv-swal-confirm',
});

// Titles and texts go in as text (titleText / text), never as markup.
export function toastSettings(title, text, kind) {
  return {
    toast: true,
    position: 'top-end',
    icon: dialogKind(kind),
    titleText: title,
    text,
    showConfirmButton: false,
    showCloseButton: true,
    timer: TOAST_MS,
    timerProgressBar: true,
  };
}

export function alertSettings(title, text, kind) {
  return {
    icon: dialogKind(kind),
    titleText: title,
    text,
    confirmButtonText: 'OK',
    confirmButtonColor: COLOR_CONFIRM,
    customClass: { ...DIALOG_CLASSES },
  };
}

// A dialog that shows markup (a table, say) with one "Tutup" button. `html`
// is used as given, so callers build it with escapeHtml.
export function contentSettings(title, html) {
  return {
    titleText: title,
    html,
    width: 760,
    confirmButtonText: 'Tutup',
    confirmButtonColor: COLOR_CONFIRM,
    customClass: { ...DIALOG_CLASSES, htmlContainer: 'sv-swal-html' },
  };
}

// A confirmation: warning icon unless told otherwise, "Batal" to cancel, and
// the destructive colour for actions that remove something or leave the app.
// `html` is used as given, so callers build it with escapeHtml.
export function confirmSettings({ title, text, html, icon = 'warning', confirmText, cancelText = 'Batal', destructive = false }) {
  const settings = {
    icon,
    titleText: title,
    showCancelButton: true,
    confirmButtonText: confirmText,
    cancelButtonText: cancelText,
    confirmButtonColor: destructive ? COLOR_DESTRUCTIVE : COLOR_CONFIRM,
    cancelButtonColor: COLOR_CANCEL,
    customClass: { ...DIALOG_CLASSES },
  };
  if (html !== undefined) settings.html = html;
  else settings.text = text;
  return settings;
}

export const DONATION_TITLE = 'Traktir Kopi Sorvanta';
export const QRIS_SRC = '/assets/images/qris-sorvanta.jpeg';

// The donation dialog's button label for the seconds still to wait.
export function donationButtonLabel(seconds) {
  return seconds > 0 ? `Tutup (${seconds})` : 'Tutup';
}

export function donationSettings(title, countdown) {
  return {
    titleText: title,
    html: `<img src="${QRIS_SRC}" alt="QRIS Sorvanta" class="sv-qris-img">`,
    width: 520,
    allowOutsideClick: false,
    allowEscapeKey: false,
    confirmButtonText: donationButtonLabel(countdown),
    confirmButtonColor: COLOR_CONFIRM,
    customClass: { ...DIALOG_CLASSES, htmlContainer: 'sv-swal-html' },
  };
}
