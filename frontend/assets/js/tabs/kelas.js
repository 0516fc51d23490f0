// Homeroom tab: the classes of the semester and their homeroom teachers.
// The pane `pane-kelas` is still empty; its markup and loaders come later.

// Wires the tab's controls once, when the page script loads.
export function init() {}

// Runs every time the tab is opened.
export async function show() {}

// Wires the tab's dialogs; the start-up routine calls it once.
export function wireDialogs() {}
