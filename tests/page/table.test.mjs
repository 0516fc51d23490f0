import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  WINDOW_ROWS,
  asList,
  badge,
  emptyRow,
  errorRow,
  loadList,
  loadingRow,
  rowWindow,
  rowsHtml,
  spacerHtml,
  viewWindow,
  windowCovers,
} from '../../frontend/assets/js/ui/table.js';
import { whileBusy } from '../../frontend/assets/js/ui/busy.js';

test('message rows span every column and escape their text', () => {
  const cases = [
    ['loading', loadingRow(6, 'Memuat <x>...'), '<tr><td colspan="6" class="text-center py-4 text-muted"><span class="spinner-border spinner-border-sm me-2" role="status" aria-hidden="true"></span>Memuat &lt;x&gt;...</td></tr>'],
    ['empty', emptyRow(3, 'Belum ada guru lokal.'), '<tr><td colspan="3" class="text-center py-4 text-muted">Belum ada guru lokal.</td></tr>'],
    ['failure', errorRow(7, 'Gagal: "a" & b'), '<tr><td colspan="7" class="text-center text-danger">Gagal: &quot;a&quot; &amp; b</td></tr>'],
    ['badge', badge('info', 'LOKAL'), '<span class="badge badge-soft-info">LOKAL</span>'],
  ];
  for (const [name, html, expected] of cases) assert.equal(html, expected, name);
});

test('rows are numbered by their place in the whole list', () => {
  const row = (item, number) => `<tr><td>${number}</td><td>${item}</td></tr>`;
  assert.equal(rowsHtml(['a', 'b', 'c', 'd'], row, 1, 3), '<tr><td>2</td><td>b</td></tr><tr><td>3</td><td>c</td></tr>');
  assert.equal(rowsHtml([], row), '');
});

test('rows drawn for a long table', async (t) => {
  const rowHeight = 40;
  const size = 100;
  const at = (top) => ({ top, viewport: 800, rowHeight });
  const cases = [
    ['a short list is drawn whole', size, at(-4000), { start: 0, end: size }],
    ['table top in view: from the first row', 2000, at(300), { start: 0, end: size + 1 }],
    ['table top far below the viewport', 2000, at(5000), { start: 0, end: size + 1 }],
    ['scrolled into the middle: centred on the view', 2000, at(-40000), { start: 960, end: 1061 }],
    ['an odd centre becomes even', 2000, at(-40040), { start: 960, end: 1061 }],
    ['scrolled to the end: the last rows', 2000, at(-80000 + 600), { start: 1900, end: 2000 }],
    ['an odd last start keeps the last row', 2001, at(-80040 + 600), { start: 1900, end: 2001 }],
  ];
  for (const [name, count, view, expected] of cases) {
    await t.test(name, () => assert.deepEqual(rowWindow(count, view, size), expected));
  }
  await t.test('the page draws at most WINDOW_ROWS + 1 rows', () => {
    const { start, end } = rowWindow(2000, at(-40000));
    assert.ok(end - start <= WINDOW_ROWS + 1 && end - start >= WINDOW_ROWS);
  });

  const drawn = { start: 960, end: 1061 };
  const guard = 15;
  const covers = [
    ['the view in the middle of the rows drawn', drawn, 2000, at(-40000), true],
    ['the view near the top of the rows drawn', drawn, 2000, at(-(960 + 10) * rowHeight), false],
    ['the view near the bottom of the rows drawn', drawn, 2000, at(-(1061 - 25) * rowHeight), false],
    ['rows from the first one need nothing above', { start: 0, end: 101 }, 2000, at(200), true],
    ['rows to the last one need nothing below', { start: 1900, end: 2000 }, 2000, at(-80000 + 800), true],
  ];
  for (const [name, rows, count, view, expected] of covers) {
    await t.test(name, () => assert.equal(windowCovers(rows, count, view, guard), expected));
  }

  const views = [
    ['table top in view: from the first row to the bottom edge', 2000, at(300), { start: 0, end: 13 }],
    ['scrolled into the middle: the rows in view', 2000, at(-40000), { start: 1000, end: 1020 }],
    ['an odd first row starts one earlier', 2000, at(-40040), { start: 1000, end: 1021 }],
    ['at the end: up to the last row', 2000, at(-80000 + 600), { start: 1984, end: 2000 }],
    ['fewer rows than the view holds', 5, at(0), { start: 0, end: 5 }],
    ['table far below the view: nothing in view yet', 2000, at(5000), { start: 0, end: 0 }],
  ];
  for (const [name, count, view, expected] of views) {
    await t.test(`first draw of a changed list: ${name}`, () => assert.deepEqual(viewWindow(count, view), expected));
  }

  await t.test('spacer rows stand in for the rows left out', () => {
    assert.equal(spacerHtml(9, 0, 40), '');
    assert.equal(
      spacerHtml(9, 3, 41.25),
      '<tr aria-hidden="true"><td colspan="9" style="height: 123.8px; padding: 0; border: 0; box-shadow: none;"></td></tr>',
    );
  });
});

test('a busy button is given back whatever the call does', async (t) => {
  const fakeButton = () => ({ disabled: false, innerHTML: '<i class="bx bx-check"></i>Simpan' });
  await t.test('while the call runs: disabled with a spinner and the label', async () => {
    const button = fakeButton();
    let during;
    const result = await whileBusy(button, 'Menyimpan...', async () => {
      during = { ...button };
      return 42;
    });
    assert.equal(result, 42);
    assert.deepEqual(during, {
      disabled: true,
      innerHTML: '<span class="spinner-border spinner-border-sm me-2" role="status" aria-hidden="true"></span>Menyimpan...',
    });
    assert.deepEqual(button, fakeButton());
  });
  await t.test('a failing call restores the button and passes the failure on', async () => {
    const button = fakeButton();
    await assert.rejects(whileBusy(button, 'Menyimpan...', async () => { throw new Error('putus'); }), /putus/);
    assert.deepEqual(button, fakeButton());
  });
  await t.test('without a label only the disabled state changes', async () => {
    const button = fakeButton();
    await whileBusy(button, null, async () => assert.deepEqual(button, { ...fakeButton(), disabled: true }));
    assert.deepEqual(button, fakeButton());
  });
});

test('the list loader: the loading row or the list kept busy, then the answer or the failure row', async (t) => {
  const rows = { loadingRow: 'memuat', failedRow: (text) => `gagal: ${text}` };
  const table = (listed) => {
    const shown = [];
    return { shown, listed, message: (html) => shown.push(html), busy: (on) => shown.push(on ? 'sibuk' : 'selesai') };
  };
  const cases = [
    ['an answer', false, () => Promise.resolve([1, 2]), { answer: [1, 2] }, ['memuat', 'selesai']],
    ['an empty answer is still an answer', false, () => Promise.resolve(null), { answer: null }, ['memuat', 'selesai']],
    ['a rejected call', false, () => Promise.reject(new Error('putus')), null, ['memuat', 'gagal: putus', 'selesai']],
    ['a call that throws', false, () => { throw 'bukan objek'; }, null, ['memuat', 'gagal: bukan objek', 'selesai']],
    ['a list shown (an empty one too) stays while it loads', true, () => Promise.resolve([8]), { answer: [8] }, ['sibuk', 'selesai']],
    ['a kept list gives way to the failure', true, () => Promise.reject(new Error('putus')), null, ['sibuk', 'gagal: putus', 'selesai']],
  ];
  for (const [name, listed, call, expected, shown] of cases) {
    await t.test(name, async () => {
      const target = table(listed);
      assert.deepEqual(await loadList(target, rows, call), expected);
      assert.deepEqual(target.shown, shown);
    });
  }
  assert.deepEqual(asList({ bukan: 'daftar' }), []);
  assert.deepEqual(asList([3]), [3]);
});

test('the list loader: an older answer is never drawn over a newer one, whichever comes first', async (t) => {
  const rows = { loadingRow: 'memuat', failedRow: (text) => `gagal: ${text}` };
  // A call whose answer (or failure) comes when the test says.
  const pending = () => {
    let settle;
    const promise = new Promise((resolve, reject) => { settle = { resolve, reject }; });
    return { call: () => promise, settle };
  };
  const cases = [
    ['the newer answers first', ['newer', 'older'], 'resolve', 'resolve'],
    ['the older answers first', ['older', 'newer'], 'resolve', 'resolve'],
    ['the older fails after the newer answered', ['newer', 'older'], 'reject', 'resolve'],
    ['the older fails first', ['older', 'newer'], 'reject', 'resolve'],
    ['the newer fails, the older answers later', ['newer', 'older'], 'resolve', 'reject'],
  ];
  for (const [name, order, olderEnds, newerEnds] of cases) {
    await t.test(name, async () => {
      const shown = [];
      const table = { listed: true, message: (html) => shown.push(html), busy: (on) => shown.push(on ? 'sibuk' : 'selesai') };
      const older = pending();
      const newer = pending();
      const olderLoad = loadList(table, rows, older.call);
      const newerLoad = loadList(table, rows, newer.call);
      const ends = { older: [older, olderEnds, ['lama']], newer: [newer, newerEnds, ['baru']] };
      for (const which of order) {
        const [call, how, answer] = ends[which];
        if (how === 'resolve') call.settle.resolve(answer);
        else call.settle.reject(new Error(`putus ${which}`));
        await (which === 'older' ? olderLoad : newerLoad);
      }
      assert.equal(await olderLoad, null, 'the older load draws nothing');
      const expected = newerEnds === 'resolve' ? { answer: ['baru'] } : null;
      assert.deepEqual(await newerLoad, expected);
      const after = newerEnds === 'resolve' ? ['selesai'] : ['gagal: putus newer', 'selesai'];
      assert.deepEqual(shown, ['sibuk', 'sibuk', ...after], 'only the newer load ends the busy mark or shows a failure');
    });
  }
});
