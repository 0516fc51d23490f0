// Class membership tab: the members of a class and moving students to another
// class.
// The pane `pane-anggotakelas` is still empty; its markup and loaders come
// later.

// Wires the tab's controls once, when the page script loads.
export function init() {}

// Runs every time the tab is opened.
export async function show() {}

