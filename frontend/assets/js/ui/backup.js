// "Cadangkan dulu": the confirmation of a wide write (a class move, the bulk
// completions, a sheet import, the address pull) offers a backup first when
// the newest one is older than the setting; ticked, the backup runs with
// its progress in a dialog and the write starts only after it succeeded.
import { backupFirstHtml, progressView, PROGRESS_EVENT } from '../records/cadangan.js';
import { callApp, onBackendEvent } from './bridge.js';
import { errorText } from './errors.js';
import { escapeHtml } from './escape.js';
import { alertDialog, confirmChoice, dialogLibrary } from './notify.js';

// The age in hours after which a backup is offered, or null when none is
// due (or none can be made: the tab says why).
export async function backupDue() {
  try {
    const daftar = await callApp('GetDaftarCadangan');
    return daftar && daftar.perlu_cadangan && !daftar.alat?.pesan ? daftar.batas_jam : null;
  } catch {
    return null;
  }
}

// A confirmation (the options of confirmDialog) with the box when a backup
// is due. Answers null when dismissed, else { value: read(popup), backup }.
export async function confirmWithBackup(options, read = () => true) {
  const jam = await backupDue();
  const body = options.html !== undefined ? options.html : escapeHtml(options.text || '');
  const html = jam === null ? body : body + backupFirstHtml(jam);
  const answer = await confirmChoice({ ...options, text: undefined, html }, (popup) => ({
    value: read(popup),
    backup: Boolean(popup.querySelector('#swalCadangkanDulu:checked')),
  }));
  return answer;
}

// Runs an automatic backup, its progress in a dialog that cannot be closed
// meanwhile. True when it succeeded; otherwise the reason is shown and the
// write should not start.
export async function backupBeforeWrite() {
  const Swal = dialogLibrary();
  const shown = Swal
    ? Swal.fire({
        titleText: 'Mencadangkan database...',
        html: '<div id="swalProgresCadangan" class="small">Memulai pencadangan...</div>',
        allowOutsideClick: false,
        allowEscapeKey: false,
        showConfirmButton: false,
        didOpen: () => Swal.showLoading(),
      })
    : null;
  const stop = onBackendEvent(
    PROGRESS_EVENT,
    (event) => {
      const view = progressView(event);
      const target = document.getElementById('swalProgresCadangan');
      if (target) target.textContent = `${view.text} ${view.detail}`;
    },
    -1,
  );
  let answer;
  try {
    answer = await callApp('CadangkanSekarang', true);
  } catch (err) {
    answer = { status: 'error', message: errorText(err) };
  } finally {
    stop();
    if (Swal) Swal.close();
    await shown;
  }
  if (answer?.status === 'success') return true;
  await alertDialog('Cadangan gagal', `${answer?.message || 'Pencadangan gagal.'} Perubahan tidak dijalankan.`, 'error');
  return false;
}

// Confirms a wide write with the backup box and runs the backup when
// ticked: resolves the read value when the write may start, null when not.
export async function confirmWideWrite(options, read) {
  const answer = await confirmWithBackup(options, read);
  if (answer === null) return null;
  if (answer.backup && !(await backupBeforeWrite())) return null;
  return answer.value;
}
