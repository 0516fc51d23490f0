// Bootstrap's modal dialogs; does nothing where the component is missing.
//
// Bootstrap ignores hide() while a dialog is still opening (its show
// transition), so a write that succeeds that quickly would leave its dialog
// open. A dialog asked to close while it opens closes as soon as it has
// finished opening, unless it was asked to show again in between.
const opening = new Set();
const closeWhenShown = new Set();
let tracking = false;

function track(doc) {
  if (tracking) return;
  tracking = true;
  doc.addEventListener('show.bs.modal', (event) => {
    if (!event.defaultPrevented) opening.add(event.target);
  });
  doc.addEventListener('shown.bs.modal', (event) => {
    const element = event.target;
    opening.delete(element);
    if (closeWhenShown.delete(element)) modalOf(element).hide();
  });
}

const modalOf = (element) => globalThis.bootstrap.Modal.getOrCreateInstance(element);

export function modal(id, action) {
  const Modal = globalThis.bootstrap && globalThis.bootstrap.Modal;
  const element = document.getElementById(id);
  if (!Modal || !element) return;
  track(document);
  if (action === 'hide' && opening.has(element)) {
    closeWhenShown.add(element);
    return;
  }
  if (action === 'show') closeWhenShown.delete(element);
  modalOf(element)[action]();
}
