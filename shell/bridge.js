// Builds window.backend on top of the web channel: one promise-returning
// function per operation, and named events with a delivery limit.
(function () {
  "use strict";
  if (window.backend || typeof qt === "undefined" || !qt.webChannelTransport) return;

  new QWebChannel(qt.webChannelTransport, function (channel) {
    const bridge = channel.objects.bridge;
    const pending = new Map();
    const listeners = new Map();
    let nextId = 1;

    bridge.reply.connect(function (id, ok, json) {
      const p = pending.get(id);
      if (!p) return;
      pending.delete(id);
      if (!ok) { p.reject(new Error(json)); return; }
      try {
        p.resolve(json === "" ? undefined : JSON.parse(json));
      } catch (e) {
        p.reject(e);
      }
    });

    bridge.event.connect(function (name, payloadJson) {
      const subs = listeners.get(name);
      if (!subs) return;
      let payload;
      try { payload = JSON.parse(payloadJson); } catch (e) { payload = null; }
      for (const sub of Array.from(subs)) {
        if (sub.remaining === 0) continue;
        if (sub.remaining > 0) sub.remaining -= 1;
        if (sub.remaining === 0) subs.delete(sub);
        try { sub.fn(payload); } catch (e) { setTimeout(function () { throw e; }); }
      }
    });

    const App = {};
    for (const op of bridge.operations) {
      App[op] = function () {
        const args = Array.prototype.slice.call(arguments);
        return new Promise(function (resolve, reject) {
          let json;
          try { json = JSON.stringify(args); } catch (e) { reject(e); return; }
          const id = nextId++;
          pending.set(id, { resolve: resolve, reject: reject });
          bridge.call(id, op, json);
        });
      };
    }

    const events = {
      on: function (name, fn, maxDeliveries) {
        const limit = (maxDeliveries === undefined || maxDeliveries === null) ? -1 : maxDeliveries;
        const sub = { fn: fn, remaining: limit < 0 ? -1 : limit };
        if (sub.remaining === 0) return function () {};
        if (!listeners.has(name)) listeners.set(name, new Set());
        listeners.get(name).add(sub);
        return function () {
          const subs = listeners.get(name);
          if (subs) subs.delete(sub);
        };
      }
    };

    // The bare echo object exists only in test runs (the benchmarks' baseline).
    const extras = channel.objects.echo ? { echo: channel.objects.echo } : {};
    window.backend = Object.freeze({ App: Object.freeze(App), events: Object.freeze(events), ...extras });
  });
})();
