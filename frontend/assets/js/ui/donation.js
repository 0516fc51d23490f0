// The donation dialog with the school's payment QR image. With a countdown
// the close button stays disabled until the count reaches zero.
import { DONATION_TITLE, donationButtonLabel, donationSettings } from './dialog-settings.js';
import { dialogLibrary } from './notify.js';

export function openDonation(countdown = 5, title = DONATION_TITLE) {
  const Swal = dialogLibrary();
  if (!Swal) return;
  let timer = null;
  const stop = () => {
    if (timer !== null) clearInterval(timer);
    timer = null;
  };
  Swal.fire({
    ...donationSettings(title, countdown),
    didOpen: () => {
      const button = Swal.getConfirmButton();
      if (!button || countdown <= 0) return;
      let remaining = countdown;
      button.disabled = true;
      timer = setInterval(() => {
        remaining -= 1;
        button.textContent = donationButtonLabel(remaining);
        if (remaining <= 0) {
          button.disabled = false;
          stop();
        }
      }, 1000);
    },
    didDestroy: stop,
  });
}
