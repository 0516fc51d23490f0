// Student tab: the active students of the semester with their complementary
// data.
// The pane `pane-murid` is still empty; its markup and loaders come later.

// Wires the tab's controls once, when the page script loads.
export function init() {}

// Runs every time the tab is opened.
export async function show() {}

