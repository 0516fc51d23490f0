// Teaching-assignment tab: subjects and their teachers.
// The pane `pane-pembelajaran` is still empty; its markup and loaders come
// later.

// Wires the tab's controls once, when the page script loads.
export function init() {}

// Runs every time the tab is opened.
export async function show() {}

// Wires the tab's dialogs; the start-up routine calls it once.
export function wireDialogs() {}
