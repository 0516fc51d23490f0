// The parts of the look that depend on how the web view draws: the backdrop
// blur of cards and the top bar only where it draws with a GPU (see
// sorvanta-canon.css, .sv-blur).
export function drawsWithGpu(doc = document) {
  try {
    const gl = doc.createElement('canvas').getContext('webgl');
    if (!gl) return false;
    // Only the question was wanted: give the context back at once.
    const lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return true;
  } catch {
    return false;
  }
}

export function applyTheme(doc = document) {
  doc.documentElement.classList.toggle('sv-blur', drawsWithGpu(doc));
}
