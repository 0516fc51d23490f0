export function versionLabel(version) {
  return `v${version}`;
}

export function setVersionLabels(version) {
  for (const id of ['loginVersion', 'footerVersionApp']) {
    const label = document.getElementById(id);
    if (label) label.textContent = versionLabel(version);
  }
}
