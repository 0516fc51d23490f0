// Access to the backend object the desktop shell injects as `window.backend`.
// Nothing is read at import time so the module also loads outside a page.

const STEP_MS = 50;
const MAX_TESTS = 51;

export function bridgeReady() {
  return Boolean(globalThis.backend && globalThis.backend.App);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Resolves true as soon as the bridge exists, or false after the last test.
// Going on without it is allowed: the calls that follow then fail on their own.
export async function waitForBridge({ ready = bridgeReady, wait = sleep, stepMs = STEP_MS, maxTests = MAX_TESTS } = {}) {
  if (ready()) return true;
  for (let test = 0; test < maxTests; test++) {
    await wait(stepMs);
    if (ready()) return true;
  }
  return false;
}

// Calls one backend operation. Rejects when the bridge or the operation is
// missing, just like a call the shell itself rejects.
export async function callApp(operation, ...args) {
  const app = globalThis.backend && globalThis.backend.App;
  if (!app || typeof app[operation] !== 'function') {
    throw new Error(`operasi ${operation} tidak tersedia`);
  }
  return app[operation](...args);
}

// Subscribes to a backend event; returns the unsubscribe function, or a
// no-op when the bridge has no event channel.
export function onBackendEvent(name, listener, maxDeliveries = -1) {
  const events = globalThis.backend && globalThis.backend.events;
  if (!events || typeof events.on !== 'function') return () => {};
  return events.on(name, listener, maxDeliveries);
}
