// The page shows exactly one of its two views: the login view or the
// application view. A view is hidden with d-none and shown with d-flex.
function setShown(id, shown) {
  const view = document.getElementById(id);
  if (!view) return;
  view.classList.toggle('d-none', !shown);
  view.classList.toggle('d-flex', shown);
}

export function showLoginView() {
  setShown('view-app', false);
  setShown('view-login', true);
}

export function showAppView() {
  setShown('view-login', false);
  setShown('view-app', true);
}
