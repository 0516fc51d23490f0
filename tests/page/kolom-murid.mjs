// The student's editable fields as the backend answers GetKolomMurid
// (kolom-murid.json, which the core's unit tests hold to the backend's list),
// set for the page modules under test.
import { readFileSync } from 'node:fs';
import { setKolomMurid } from '../../frontend/assets/js/records/kolom-murid.js';

export const KOLOM = JSON.parse(readFileSync(new URL('./kolom-murid.json', import.meta.url), 'utf8'));
setKolomMurid(KOLOM);
