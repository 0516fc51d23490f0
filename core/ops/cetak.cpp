// The paper the exported workbooks print on: kept in the settings file like
// the connections, so it holds for every workbook from the next one on.
#include "core/app.h"
#include "core/path_text.h"

#include <filesystem>

namespace sorvanta {

namespace {

constexpr const char* kKunci = "SORVANTA_KERTAS";

}  // namespace

PengaturanCetak App::GetPengaturanCetak() {
    const Settings s = settings();
    return {s.kertas, s.fromEnvironment.count(kKunci) > 0};
}

// On failure: "error" for a paper not offered, nothing changed; "warning"
// when the choice holds until the program closes but could not be stored,
// or when the environment sets the paper (then nothing changes).
ActionResponse App::SimpanPengaturanCetak(const std::string& masukan) {
    const auto kertas = bacaKertas(masukan);
    if (!kertas) return {"error", "Ukuran kertas harus F4 atau A4."};

    std::lock_guard saving(saveMu_);
    const Settings now = settings();
    if (now.fromEnvironment.count(kKunci))
        return {"warning", "Ukuran kertas ditetapkan variabel lingkungan " + std::string(kKunci) + " (" + now.kertas +
                               ") dan tidak diubah."};
    if (*kertas == now.kertas) return {"success", "Ukuran kertas cetak: " + *kertas + "."};

    std::string notStored;
    std::error_code ec;
    if (!std::filesystem::is_directory(now.dataDir, ec))
        notStored = "folder data \"" + pathText(now.dataDir) + "\" tidak ada";
    else
        writeSettingsFile(settingsFile(now), {{kKunci, *kertas}}, notStored);
    {
        std::lock_guard lock(settingsMu_);
        settings_.kertas = *kertas;
    }
    if (!notStored.empty()) {
        Log("WARN", "Ukuran kertas cetak " + *kertas + " tidak dapat disimpan (" + notStored + ")");
        return {"warning", "Ukuran kertas cetak " + *kertas +
                               " dipakai sampai program ditutup, tetapi tidak dapat disimpan: " + notStored + "."};
    }
    Log("INFO", "Ukuran kertas cetak: " + *kertas);
    return {"success", "Ukuran kertas cetak: " + *kertas + "."};
}

}  // namespace sorvanta
