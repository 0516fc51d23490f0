// The tabs of the application view and the way between them. Each tab module
// registers itself with registerTab(name, tab), where `tab` has
//   init()            wires the tab's controls once, when the tabs are loaded;
//   show(options)     loads and draws the tab, each time it is opened; the
//                     options are what openTab passed (the filter the tab
//                     accepts, see each tab);
//   hide()            (optional) runs when another tab is opened, while its
//                     pane is still shown (a long table keeps only the rows
//                     in view: windowedTable's trim());
//   afterLogin()      (optional) runs after every login;
//   prefetch()        (optional) a list tab's background load: after a
//                     login, once every afterLogin() has finished, such tabs
//                     load one after another on their hidden panes (most
//                     give their show), so that a first opening shows a
//                     list at once.
// No tab reaches into another tab's elements: it opens the other tab with
// openTab(name, { filter }) or reloads it with reloadTab(name).
const tabs = new Map();
let current = null;
let logins = 0;

export function registerTab(name, tab) {
  tabs.set(name, tab);
}

export function initTabs() {
  for (const tab of tabs.values()) tab.init();
}

// Marks the tab's navigation entry active, shows its pane and runs its show()
// with `options`, every time, also when the tab was already open. Resolves
// when show() has finished.
export async function openTab(name, options = {}) {
  if (current !== name) tabs.get(current)?.hide?.();
  current = name;
  for (const button of document.querySelectorAll('#v-pills-tab [data-tab]')) {
    const active = button.dataset.tab === name;
    button.classList.toggle('active', active);
    button.setAttribute('aria-selected', String(active));
  }
  for (const pane of document.querySelectorAll('.tab-pane-content')) {
    pane.style.display = 'none';
  }
  const pane = document.getElementById(`pane-${name}`);
  if (pane) pane.style.display = 'block';
  const tab = tabs.get(name);
  if (tab) await tab.show(options);
}

// Loads a tab anew without switching to it: what a write elsewhere changed
// (the dashboard's figures after a teacher is added, say).
export async function reloadTab(name) {
  const tab = tabs.get(name);
  if (tab) await tab.show({});
}

// Runs every tab's afterLogin(), then loads the prefetch tabs (see above);
// a newer login stops the older one's.
export async function afterLogin() {
  const login = ++logins;
  await Promise.allSettled([...tabs.values()].map((tab) => tab.afterLogin?.()));
  for (const [name, tab] of tabs) {
    if (login !== logins) return;
    if (tab.prefetch && name !== current) await Promise.resolve(tab.prefetch()).catch(() => {});
  }
}

export function wireTabSwitcher() {
  for (const button of document.querySelectorAll('#v-pills-tab [data-tab]')) {
    button.addEventListener('click', () => openTab(button.dataset.tab));
  }
}
