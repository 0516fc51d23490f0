// Bootstrap's modal dialogs; does nothing where the component is missing.
export function modal(id, action) {
  const Modal = globalThis.bootstrap && globalThis.bootstrap.Modal;
  const element = document.getElementById(id);
  if (!Modal || !element) return;
  Modal.getOrCreateInstance(element)[action]();
}
