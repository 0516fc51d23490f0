// Table bodies as every tab draws them: the message rows (loading, empty,
// failure), soft badges, a windowed table for lists that can be long, and
// the list loader of the list tabs.
import { errorText } from './errors.js';
import { escapeHtml } from './escape.js';

export const SPINNER = '<span class="spinner-border spinner-border-sm me-2" role="status" aria-hidden="true"></span>';

// One row across all columns; `content` is markup, built by the caller from
// escaped text.
export const wideRow = (columns, classes, content) => `<tr><td colspan="${columns}" class="${classes}">${content}</td></tr>`;

export const loadingRow = (columns, text) => wideRow(columns, 'text-center py-4 text-muted', SPINNER + escapeHtml(text));
export const emptyRow = (columns, text) => wideRow(columns, 'text-center py-4 text-muted', escapeHtml(text));
export const errorRow = (columns, text) => wideRow(columns, 'text-center text-danger', escapeHtml(text));

// A soft badge; `html` is markup (escape data text first).
export const badge = (kind, html) => `<span class="badge badge-soft-${kind}">${html}</span>`;

// A person's sex code as a table cell's content: "L" and "P" as badges,
// anything else as a muted "-".
export function sexBadge(code) {
  if (code === 'L') return badge('primary', 'L');
  if (code === 'P') return badge('danger', 'P');
  return '<span class="small text-muted">-</span>';
}

// A large school has thousands of rows, and laying out thousands of rows
// takes the web view seconds on a modest computer. So a long table holds only
// the rows around the visible part of the page, between two spacer rows as
// tall as the rows left out; a list up to WINDOW_ROWS long is drawn whole.
// Every row of a windowed table has the same height (the sv-rows-fixed
// style), so which rows are in view follows from the scroll position alone.
export const WINDOW_ROWS = 60;
export const WINDOW_GUARD = 10;
export const ROW_HEIGHT = 48;

function visibleRange({ top, viewport, rowHeight }) {
  return {
    first: Math.floor(Math.max(0, -top) / rowHeight),
    last: Math.ceil(Math.max(0, viewport - top) / rowHeight),
  };
}

// The rows from start to end (exclusive) to draw for `count` rows, given
// where the first row is (`top`, relative to the viewport), the viewport's
// height and the height of one row. start is even, so the striped rows keep
// the colours they have in a table drawn whole.
export function rowWindow(count, view, size = WINDOW_ROWS) {
  if (count <= size) return { start: 0, end: count };
  const { first, last } = visibleRange(view);
  let start = Math.round((first + last) / 2 - size / 2);
  start = Math.max(0, Math.min(start, count - size));
  start -= start % 2;
  return { start, end: Math.min(count, start + size + 1) };
}

// The rows in view (start even, as above), the partly visible ones at the
// edges included: what a changed list shows first. Laying out a screenful
// of rows instead of the whole window keeps a keystroke in a search quick;
// the window follows once the list has been left alone for a second, or at
// once when the page scrolls. A second rather than less: the next keystroke
// after the window has followed takes its extra rows away again, and
// typists often pause that long.
export const SETTLE_MS = 1000;

export function viewWindow(count, view) {
  const { first, last } = visibleRange(view);
  let start = Math.max(0, Math.min(first, count));
  start -= start % 2;
  return { start, end: Math.min(count, Math.max(start, last)) };
}

// Whether the rows drawn still cover what the viewport shows, with a margin,
// so that scrolling redraws only now and then.
export function windowCovers(drawn, count, view, guard = WINDOW_GUARD) {
  const { first, last } = visibleRange(view);
  const topOk = drawn.start === 0 || first >= drawn.start + guard;
  const bottomOk = drawn.end >= count || last <= drawn.end - guard;
  return topOk && bottomOk;
}

// A spacer row standing in for rows not drawn; nothing when no rows are left
// out. Its cell carries no stripe, hover shade or border.
export function spacerHtml(columns, rows, rowHeight = ROW_HEIGHT) {
  if (rows <= 0) return '';
  const height = (rows * rowHeight).toFixed(1);
  return `<tr aria-hidden="true"><td colspan="${columns}" style="height: ${height}px; padding: 0; border: 0; box-shadow: none;"></td></tr>`;
}

// Rows start..end-1 of `items` as markup, one entry each, numbered by
// their place in the whole list.
export function rowList(items, rowHtml, start = 0, end = items.length) {
  const rows = [];
  for (let i = start; i < end; i++) rows.push(rowHtml(items[i], i + 1));
  return rows;
}

export const rowsHtml = (items, rowHtml, start, end) => rowList(items, rowHtml, start, end).join('');

// A row of markup as a list of rows: none for an empty text.
const asRows = (html) => (html ? [html] : []);

// The markup each drawn row was last drawn from.
const drawnFrom = new WeakMap();
const FORM_CONTROL = /<(input|select|textarea)\b/;

// Puts `rows` (markup, one row each) into `tbody`, keeping the rows and the
// elements in their cells already there: a row drawn from the same markup
// stays as it is, and in another an element of the same tag keeps itself
// and takes the new attributes, a text node takes the new text. New
// elements cost the web view a style pass each, and a keystroke in a search
// would otherwise make a screenful of rows, badges and buttons anew. Cells
// with form controls are made anew (their state is not in the markup
// compared), as is any row of another shape.
function patchRows(doc, tbody, rows) {
  const old = [...tbody.children];
  const controls = rows.map((markup) => FORM_CONTROL.test(markup));
  const changed = rows.flatMap((markup, i) =>
    i < old.length && drawnFrom.get(old[i]) === markup && !controls[i] ? [] : [i],
  );
  const template = doc.createElement('template');
  template.innerHTML = changed.map((i) => rows[i]).join('');
  const fresh = [...template.content.children];
  if (fresh.length !== changed.length) {
    // Markup that is not one row per entry: drawn anew as it is.
    tbody.innerHTML = rows.join('');
    return;
  }
  changed.forEach((i, k) => {
    let row = fresh[k];
    if (i >= old.length) tbody.append(row);
    else if (patchRow(old[i], row, controls[i], drawnFrom.get(old[i]), rows[i])) row = old[i];
    else old[i].replaceWith(row);
    drawnFrom.set(row, rows[i]);
  });
  for (let i = rows.length; i < old.length; i++) old[i].remove();
}

// The markup of a row cut before each cell: one part more than it has cells
// unless a cell holds cells of its own (none for a row with header cells).
const cellCuts = (markup) => (markup === undefined || markup.includes('<th') ? [] : markup.split('<td'));

// Whether row `to` could be brought into row `row` cell by cell (done then).
// `controls`: the row holds form controls. `was` and `markup`: the markup
// `row` was drawn from and that of `to`; a cell drawn from the same markup
// is left as it is.
function patchRow(row, to, controls, was, markup) {
  if (row.tagName !== 'TR' || to.tagName !== 'TR' || row.cells.length !== to.cells.length) return false;
  const cells = [...row.cells];
  const wants = [...to.cells];
  const before = cellCuts(was);
  const after = cellCuts(markup);
  const cut = !controls && before.length === cells.length + 1 && after.length === cells.length + 1;
  setAttributes(row, to);
  cells.forEach((cell, j) => {
    const want = wants[j];
    if (cut && before[j + 1] === after[j + 1]) return;
    if (cell.tagName !== want.tagName) cell.replaceWith(want);
    else if (controls && want.querySelector('input, select, textarea')) {
      setAttributes(cell, want);
      cell.replaceChildren(...want.childNodes);
    } else patchNode(cell, want);
  });
  return true;
}

// By name, not through `attributes`, whose every entry the engine makes
// into a node of its own.
function setAttributes(node, want) {
  for (const name of node.getAttributeNames()) if (!want.hasAttribute(name)) node.removeAttribute(name);
  for (const name of want.getAttributeNames()) {
    const value = want.getAttribute(name);
    if (node.getAttribute(name) !== value) node.setAttribute(name, value);
  }
}

// Brings the children of `node` to those of `want`, node by node where the
// two have the same shape.
function patchChildren(node, want) {
  const have = node.childNodes;
  const next = [...want.childNodes];
  if (have.length !== next.length) {
    node.replaceChildren(...next);
    return;
  }
  next.forEach((w, i) => {
    const n = have[i];
    if (!patchNode(n, w)) n.replaceWith(w);
  });
}

// Whether `node` could take the place of `want` (done then): text for
// text, an element for one of the same tag.
function patchNode(node, want) {
  if (node.nodeType !== want.nodeType) return false;
  if (node.nodeType === 3) {
    if (node.data !== want.data) node.data = want.data;
    return true;
  }
  if (node.nodeType !== 1 || node.tagName !== want.tagName) return false;
  setAttributes(node, want);
  patchChildren(node, want);
  return true;
}

// A table whose body is drawn from a list: three tbody elements (spacer
// above, rows, spacer below) named by their ids. show(items) draws the list
// at the next animation frame (or at once, asked); several calls before it
// draw once. A long list is drawn first with the rows in view only, and
// with the whole window SETTLE_MS after the last change (never while
// hidden). Scrolling draws the rows that come into view, at most once per
// frame. message(html) puts one row (loading, failure) into the table at
// once; trim() keeps the rows in view only, before the table is hidden.
// Long because it is one closure over the table's state; its steps are the
// short named functions inside.
export function windowedTable({ above, body, below, columns, rowHtml, emptyHtml, rowHeight = ROW_HEIGHT, win = window }) {
  const doc = win.document;
  const el = (id) => doc.getElementById(id);
  let items = [];
  let listed = false; // a list (even an empty one) is drawn, not a message
  let drawn = { start: 0, end: 0 };
  let anchor = null; // document y of the first row; measured once per list
  let frame = null; // the callback waiting for the next animation frame
  let stale = false; // the list changed since the last draw
  let widen = false; // the rows in view are drawn; the whole window is due
  let settle = null; // the timer that asks for the whole window
  let shownAt = 0; // when the list was given
  let tall = 0; // the rows the table is as tall as (see draw)

  const shown = () => el(body) && el(body).getClientRects().length > 0;

  function setParts(rows, top = '', bottom = '') {
    patchRows(doc, el(above), asRows(top));
    patchRows(doc, el(body), rows);
    patchRows(doc, el(below), asRows(bottom));
  }

  function view() {
    if (anchor === null) anchor = el(above).getBoundingClientRect().top + win.scrollY;
    return { top: anchor - win.scrollY, viewport: win.innerHeight, rowHeight };
  }

  // Drawn with the rows in view only (a keystroke in a search) and going on
  // below the view, the table stays at least as tall as it was, and takes
  // its own height when the window follows: the web view paints a card that
  // changes height again whole, where otherwise only the rows that changed
  // are painted. A list that ends in view takes its height at once.
  function draw(pick = rowWindow) {
    stale = false;
    widen = false;
    if (!items.length) {
      drawn = { start: 0, end: 0 };
      tall = 0;
      setParts(asRows(emptyHtml));
      return;
    }
    // A hidden table has no position yet: it starts at its first row.
    const place = items.length > WINDOW_ROWS && shown() ? view() : { top: 0, viewport: win.innerHeight, rowHeight };
    drawn = pick(items.length, place);
    tall = pick === viewWindow && drawn.end < items.length ? Math.max(tall, items.length) : items.length;
    setParts(
      rowList(items, rowHtml, drawn.start, drawn.end),
      spacerHtml(columns, drawn.start, rowHeight),
      spacerHtml(columns, tall - drawn.end, rowHeight),
    );
  }

  // The whole window around the rows in view: the rows missing above and
  // below are added, the rows already drawn stay the very same elements (a
  // click on one of them in that moment still lands). An even number of
  // rows goes above, so the stripes stay where they were.
  function widenWindow() {
    widen = false;
    const whole = shown() ? rowWindow(items.length, view()) : rowWindow(items.length, { top: 0, viewport: win.innerHeight, rowHeight });
    if (whole.start > drawn.start || whole.end < drawn.end) {
      draw();
      return;
    }
    const before = rowList(items, rowHtml, whole.start, drawn.start);
    const after = rowList(items, rowHtml, drawn.end, whole.end);
    const tbody = el(body);
    tbody.insertAdjacentHTML('afterbegin', before.join(''));
    tbody.insertAdjacentHTML('beforeend', after.join(''));
    const rows = tbody.children;
    before.forEach((markup, i) => drawnFrom.set(rows[i], markup));
    after.forEach((markup, i) => drawnFrom.set(rows[rows.length - after.length + i], markup));
    patchRows(doc, el(above), asRows(spacerHtml(columns, whole.start, rowHeight)));
    patchRows(doc, el(below), asRows(spacerHtml(columns, items.length - whole.end, rowHeight)));
    drawn = whole;
    tall = items.length;
  }

  // One callback per frame: a changed list is drawn (a long one with the
  // rows in view first); otherwise the window is completed when it is due,
  // and the rows are drawn again when scrolling has left the rows drawn.
  function drawChanged() {
    if (items.length > WINDOW_ROWS) {
      draw(viewWindow);
      widen = true;
      win.clearTimeout(settle);
      settle = win.setTimeout(() => {
        settle = null;
        if (widen) request();
      }, SETTLE_MS);
    } else draw();
  }

  function onFrame() {
    frame = null;
    if (stale) drawChanged();
    else if (widen && settle === null && shown()) widenWindow();
    else if (items.length > WINDOW_ROWS && shown() && !windowCovers(drawn, items.length, view())) draw();
  }

  function request() {
    if (frame === null) frame = win.requestAnimationFrame(onFrame);
  }

  function follow() {
    if (items.length > WINDOW_ROWS) request();
  }

  win.addEventListener('scroll', follow, { passive: true });
  win.addEventListener('resize', () => {
    anchor = null;
    follow();
  });

  return {
    // `remeasure`: the page above the table may have moved (a new load).
    // `now`: drawn at once rather than at the next frame, for an answer to
    // a keystroke: the drawing then overlaps the wait for the frame.
    show(list, { remeasure = true, now = false } = {}) {
      items = Array.isArray(list) ? list : [];
      listed = true;
      shownAt = win.performance.now();
      if (remeasure) anchor = null;
      stale = true;
      if (now) drawChanged();
      else request();
    },
    // While the list is loaded again it stays in view, its body marked busy
    // (aria-busy), and dimmed when it is older than STALE_MS.
    busy(on) {
      const tbody = el(body);
      if (!tbody) return;
      if (on) tbody.setAttribute('aria-busy', 'true');
      else tbody.removeAttribute('aria-busy');
      tbody.classList.toggle('sv-stale', on && win.performance.now() - shownAt > STALE_MS);
    },
    message(html) {
      if (frame !== null) win.cancelAnimationFrame(frame);
      frame = null;
      stale = false;
      widen = false;
      items = [];
      listed = false;
      drawn = { start: 0, end: 0 };
      tall = 0;
      setParts(asRows(html));
    },
    // Before the table is put away (its tab left): only the rows in view
    // stay, so that showing it again styles a screenful rather than the
    // whole window; the window follows at the next draw or scroll.
    trim() {
      if (items.length <= WINDOW_ROWS || frame !== null || !shown()) return;
      win.clearTimeout(settle);
      settle = null;
      draw(viewWindow);
      widen = true;
    },
    // Whether the table shows a list (an empty one too) rather than a
    // message row.
    get listed() {
      return listed;
    },
  };
}

// An answer that should be a list, as one: anything else is an empty list.
export const asList = (answer) => (Array.isArray(answer) ? answer : []);

// How old a list may be before a load dims it (table.busy).
export const STALE_MS = 3000;

// The list loader of every list tab. While `call` runs, `table` (a
// windowedTable) keeps the list it shows (an empty one too), marked busy, so
// that a tab opened again shows its last list at once; a table without one
// shows `loadingRow`.
// A failed call puts `failedRow(text)` into the table and resolves null, so
// the tab keeps the list it held; otherwise it resolves { answer } and the
// tab draws the answer itself. Only the newest load of a table speaks: one
// overtaken by a later load (a background load and an opening, a load and
// the reload after a write) resolves null and touches nothing, whichever
// answer comes first.
const newestLoad = new WeakMap();

export async function loadList(table, { loadingRow, failedRow }, call) {
  const ticket = (newestLoad.get(table) ?? 0) + 1;
  newestLoad.set(table, ticket);
  const newest = () => newestLoad.get(table) === ticket;
  if (table.listed) table.busy(true);
  else table.message(loadingRow);
  try {
    const answer = await call();
    return newest() ? { answer } : null;
  } catch (err) {
    if (newest()) table.message(failedRow(errorText(err)));
    return null;
  } finally {
    if (newest()) table.busy(false);
  }
}
