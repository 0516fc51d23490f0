// The eye beside a password field: a click shows the characters plainly or
// as discs again (the field is a text field masked by the sv-password style).
export function wirePasswordReveal(toggle, field, icon) {
  if (!toggle || !field || !icon) return;
  toggle.addEventListener('click', () => {
    const plain = field.classList.toggle('sv-password--plain');
    icon.classList.toggle('bx-show', plain);
    icon.classList.toggle('bx-hide', !plain);
  });
}
