// Every tab of the application view, in the order of its navigation: each
// registers itself with ui/tabs.js when loaded. The page script loads this
// once the login view is ready, which needs none of them.
import './dashboard.js';
import './murid.js';
import './guru.js';
import './kelas.js';
import './anggotakelas.js';
import './pembelajaran.js';
import './tarikalamat.js';
import './riwayat.js';
import './cadangan.js';
