// Writes one page entry to the console and forwards it to the activity log.
// Forwarding never waits and never fails towards the caller.
export function pageLog(level, message) {
  console.log(`[${level}] ${message}`);
  try {
    const app = globalThis.backend && globalThis.backend.App;
    if (app && typeof app.LogFrontend === 'function') {
      const pending = app.LogFrontend(level, message);
      // A rejected forward must not come back as an unhandled rejection,
      // which would be logged again.
      if (pending && typeof pending.catch === 'function') pending.catch(() => {});
    }
  } catch {
    // The log must never break its caller.
  }
}

export function scriptErrorLine(event) {
  return `JS Error: ${event.message} at ${event.filename}:${event.lineno}:${event.colno}`;
}

export function rejectionLine(event) {
  return `Unhandled Promise Rejection: ${String(event.reason)}`;
}

// Reports uncaught script errors and unhandled rejections. The browser's own
// handling still runs afterwards (nothing is cancelled).
export function installErrorHooks(target) {
  target.addEventListener('error', (event) => pageLog('ERROR', scriptErrorLine(event)));
  target.addEventListener('unhandledrejection', (event) => pageLog('ERROR', rejectionLine(event)));
}
