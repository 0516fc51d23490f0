// When and how the main window is first shown, and what a maximise request
// does before and after that.
#pragma once

namespace sorvanta {

class WindowStart {
public:
    enum class Aksi { Tidak, TampilMinimal, TampilMaksimal, Maksimalkan };

    // The start page's first navigation completed.
    Aksi navigasiSelesai();
    // The start-up hook asked for the window to be maximised.
    Aksi mintaMaksimal();

private:
    bool tampil_ = false;
    bool mulaiMaksimal_ = false;  // start state: minimised until a request comes
};

}  // namespace sorvanta
