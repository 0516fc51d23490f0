/*
 * Decides that the window appears once, at the first finished navigation: maximised if a request
 * came earlier, otherwise minimised.
 */
#include "core/window_start.h"

namespace sorvanta {

WindowStart::Aksi WindowStart::navigasiSelesai() {
    if (tampil_) return Aksi::Tidak;
    tampil_ = true;
    return mulaiMaksimal_ ? Aksi::TampilMaksimal : Aksi::TampilMinimal;
}

WindowStart::Aksi WindowStart::mintaMaksimal() {
    if (!tampil_) {
        mulaiMaksimal_ = true;
        return Aksi::Tidak;
    }
    return Aksi::Maksimalkan;
}

}  // namespace sorvanta
