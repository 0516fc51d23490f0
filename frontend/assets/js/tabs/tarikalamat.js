// Address pull tab: the Dapodik connection state and the address pull with
// its progress. The pane `pane-tarikalamat` is still empty; its markup and
// loaders come later.

// Nothing to wire at load: this tab subscribes to its progress event and
// wires its start button the first time it is opened.
export function init() {}

// Runs every time the tab is opened.
export async function show() {}
