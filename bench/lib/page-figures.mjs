// The figures measured on the real page of the running program, each beside
// its baseline on the same page and transport: the bare echo object of the
// web channel (SORVANTA_TEST_OPS=1) and an input with no handler.
// Times are taken inside the page with performance.now(); "drawn" means the
// frame that shows the change has been painted (a message posted from the
// frame's own work arrives only after its rendering).

// Installs the page-side helpers once: the echo object's reply routing and
// the "after this frame is painted" promise.
export async function installProbes(page) {
  await page.evaluate(() => {
    if (window.__bench) return;
    const echo = window.backend.echo;
    if (!echo) throw new Error('no echo object: the program must run with SORVANTA_TEST_OPS=1');
    const waiting = new Map();
    let nextId = 1;
    echo.replied.connect((id, text) => {
      const done = waiting.get(id);
      waiting.delete(id);
      if (done) done(text);
    });
    const afterPaint = () =>
      new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(performance.now());
        channel.port2.postMessage(0);
      });
    window.__bench = {
      echo: (text) =>
        new Promise((resolve) => {
          const id = nextId++;
          waiting.set(id, resolve);
          echo.echo(id, text);
        }),
      give: () =>
        new Promise((resolve) => {
          const id = nextId++;
          waiting.set(id, resolve);
          echo.give(id);
        }),
      hold: (text) => echo.hold(text),
      afterPaint,
      // Resolves with the time the frame that first satisfies `ready()`
      // after a change of `element` was painted.
      drawnWhen: (element, ready) =>
        new Promise((resolve) => {
          const observer = new MutationObserver(() => {
            if (!ready()) return;
            observer.disconnect();
            afterPaint().then(resolve);
          });
          observer.observe(element, { childList: true, subtree: true, characterData: true });
        }),
    };
  });
}

// Small calls: the echo operation through the whole bridge (worker,
// operation table, JSON both ways) against the bare echo object, in turn so
// that drift hits both alike. The page's clock steps by 0.1 ms, about one
// call, so each sample is the mean of BATCH calls made one after another.
export const BATCH = 10;

export async function bridgeCalls(page, count) {
  return page.evaluate(
    async (n, batch) => {
      const ours = [];
      const bare = [];
      const time = async (call) => {
        const t0 = performance.now();
        for (let i = 0; i < batch; i++) await call();
        return (performance.now() - t0) / batch;
      };
      for (let done = 0; done < n; done += batch) {
        ours.push(await time(() => window.backend.App.UjiGema('x')));
        bare.push(await time(() => window.__bench.echo('x')));
      }
      return { ours, bare };
    },
    count,
    BATCH,
  );
}

// The student list as the page gets it (call to parsed array) against the
// bare transport of a string of the same size and its JSON.parse.
export async function muridListCalls(page, semesterId, count) {
  return page.evaluate(
    async (semester, n) => {
      const list = await window.backend.App.GetMuridList(semester);
      const text = JSON.stringify(list);
      window.__bench.hold(text);
      await window.__bench.echo(''); // the held text has arrived once this answers
      const ours = [];
      const bare = [];
      for (let i = 0; i < n; i++) {
        let t0 = performance.now();
        const mine = await window.backend.App.GetMuridList(semester);
        ours.push(performance.now() - t0);
        if (mine.length !== list.length) throw new Error('the list changed while measuring');
        t0 = performance.now();
        const theirs = JSON.parse(await window.__bench.give());
        bare.push(performance.now() - t0);
        if (theirs.length !== list.length) throw new Error('the held list came back different');
      }
      return { ours, bare, rows: list.length, bytes: text.length };
    },
    semesterId,
    count,
  );
}

const KEYS = ['a', 'd', 'i', 'Backspace', 'Backspace', 'Backspace'];

// Key to next painted frame in the student search (the whole list behind it)
// against an input with no handler placed on the same page.
export async function keystrokes(page, cycles) {
  await page.evaluate(() => {
    const input = document.createElement('input');
    input.id = 'benchPlainInput';
    input.style.cssText = 'position: fixed; left: 8px; bottom: 8px; width: 120px; z-index: 5000;';
    document.body.append(input);
    window.__keyTimes = [];
    // Taken first, before any handler of the page: from the key's own time
    // stamp to the paint of the frame after it.
    window.__keyWatch = (event) => {
      const t0 = event.timeStamp;
      requestAnimationFrame(() => window.__bench.afterPaint().then((t1) => window.__keyTimes.push(t1 - t0)));
    };
    window.addEventListener('keydown', window.__keyWatch, true);
  });
  const typeInto = async (selector) => {
    const out = [];
    await page.focus(selector);
    for (const key of KEYS) {
      const before = await page.evaluate(() => window.__keyTimes.length);
      await page.keyboard.press(key);
      await page.waitForFunction((n) => window.__keyTimes.length > n, {}, before);
      out.push(await page.evaluate(() => window.__keyTimes[window.__keyTimes.length - 1]));
      await page.evaluate(() => new Promise((r) => setTimeout(r, 30)));
    }
    return out;
  };
  const ours = [];
  const bare = [];
  for (let c = 0; c < cycles; c++) {
    ours.push(...(await typeInto('#searchMurid')));
    bare.push(...(await typeInto('#benchPlainInput')));
  }
  await page.evaluate(() => {
    window.removeEventListener('keydown', window.__keyWatch, true);
    document.getElementById('benchPlainInput').remove();
  });
  return { ours, bare };
}

// The list tabs whose first drawing is measured.
export const LIST_TABS = ['murid', 'guru', 'kelas', 'pembelajaran', 'riwayat'];

// One click on a tab's navigation entry until the frame that shows its
// table with rows (no loading row) has been painted: the last list kept in
// view, or the answer of the first load. Then waits for the load to end.
export async function tabOpening(app, key) {
  const ms = await app.page.evaluate(async (k) => {
    const pane = document.getElementById(`pane-${k}`);
    const ready = () => pane.style.display !== 'none' && pane.querySelector('tbody tr td') && !pane.querySelector('tbody .spinner-border');
    const t0 = performance.now();
    document.getElementById(`nav-${k}`).click();
    await new Promise((resolve) => {
      const check = () => (ready() ? resolve() : requestAnimationFrame(check));
      requestAnimationFrame(check);
    });
    return (await window.__bench.afterPaint()) - t0;
  }, key);
  await app.untilLoaded(`#pane-${key}`, key);
  return ms;
}

// Opening a tab opened before, from the dashboard, `count` times.
export async function tabReopenings(app, key, count) {
  const out = [];
  for (let i = 0; i < count; i++) {
    await app.openTab('dashboard');
    await app.page.evaluate(() => new Promise((r) => setTimeout(r, 200)));
    out.push(await tabOpening(app, key));
  }
  return out;
}

// A save as the page does it: from the click on "Simpan Perubahan" until
// the table shows the saved value (whatever the page fetches to get there).
// The first student's family status goes back and forth.
export async function saves(app, count) {
  const out = [];
  for (let i = 0; i < count; i++) {
    const { id, status } = await app.page.evaluate(() => {
      const button = document.querySelector('#tbodyMurid .btn-edit-murid');
      const row = button.closest('tr');
      return { id: button.dataset.id, status: row.cells[5].textContent.trim() };
    });
    const next = status === 'Anak Kandung' ? 'Anak Angkat' : 'Anak Kandung';
    await app.openModal('modalEditMurid', () => app.page.click(`#tbodyMurid .btn-edit-murid[data-id="${id}"]`));
    await app.page.select('#editMurid-status_dalam_kel', next);
    out.push(
      await app.page.evaluate(
        async (studentId, wanted) => {
          const body = document.getElementById('tbodyMurid');
          const shown = () => {
            const button = body.querySelector(`.btn-edit-murid[data-id="${studentId}"]`);
            return button && button.closest('tr').cells[5].textContent.trim() === wanted;
          };
          const drawn = window.__bench.drawnWhen(body, shown);
          const t0 = performance.now();
          document.getElementById('btnSimpanEditMurid').click();
          return (await drawn) - t0;
        },
        id,
        next,
      ),
    );
    await app.modalClosed('modalEditMurid');
    await app.closeDialogs();
  }
  return out;
}
