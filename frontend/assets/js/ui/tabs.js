// The side navigation: a click marks its button active, shows the tab's pane
// and runs the tab's loader, every time, also when the tab was already open.
// Resolves when the loader has finished.
export async function openTab(key, loaders) {
  for (const button of document.querySelectorAll('#v-pills-tab [data-tab]')) {
    button.classList.toggle('active', button.dataset.tab === key);
  }
  for (const pane of document.querySelectorAll('.tab-pane-content')) {
    pane.style.display = 'none';
  }
  const pane = document.getElementById(`pane-${key}`);
  if (pane) pane.style.display = 'block';
  const load = loaders[key];
  if (load) await load();
}

export function wireTabSwitcher(loaders) {
  for (const button of document.querySelectorAll('#v-pills-tab [data-tab]')) {
    button.addEventListener('click', () => openTab(button.dataset.tab, loaders));
  }
}
