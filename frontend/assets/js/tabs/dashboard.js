// Dashboard tab: the school profile and the semester's head counts. show() is
// also the dashboard loader that runs after every login.
// The pane `pane-dashboard` is still empty; its markup and loaders come later.

// Wires the tab's controls once, when the page script loads.
export function init() {}

// Runs every time the tab is opened.
export async function show() {}

