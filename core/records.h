// The records that cross the bridge, each with its JSON field names declared
// once, right beside the struct.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace sorvanta {

struct AppInfo {
    std::string version;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(AppInfo, version)

// The answer of every operation that changes data.
struct ActionResponse {
    std::string status;  // "success", "error" or "warning"
    std::string message;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ActionResponse, status, message)

// One entry of a pick list.
struct SelectOption {
    std::string id;
    std::string nama;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(SelectOption, id, nama)

struct LoginResponse {
    std::string title;
    std::string type;
    std::string message;
    std::string user;
    std::string level;
    std::string semester_id;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(LoginResponse, title, type, message, user, level, semester_id)

}  // namespace sorvanta

namespace sorvanta {

// Figures of the dashboard for one semester; a failed figure stays zero.
struct DashboardStats {
    std::int64_t total_guru = 0;
    std::int64_t total_siswa = 0;
    std::int64_t total_rombel = 0;
    std::int64_t total_pem = 0;
    std::string nama_sekolah;
    std::string npsn;
    std::string nama_ks;
    std::string nip_ks;
    std::string alamat;
    std::string semester_id;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(DashboardStats, total_guru, total_siswa, total_rombel, total_pem, nama_sekolah, npsn,
                                   nama_ks, nip_ks, alamat, semester_id)

// One student of a regular class with the complement row's data.
struct MuridItem {
    std::string peserta_didik_id;
    std::string nm_siswa;
    std::string nis;
    std::string nisn;
    std::string jenis_kelamin;
    std::string rombongan_belajar_id;
    std::string nm_kelas;
    std::int64_t tingkat = 0;
    std::string alamat_siswa;
    std::string status_dalam_kel;
    std::string anak_ke;
    std::string sekolah_asal;
    std::string diterima_kelas;
    std::string alamat_ortu;
    std::string telepon_ortu;
    std::string alamat_wali;
    std::string telepon_wali;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(MuridItem, peserta_didik_id, nm_siswa, nis, nisn, jenis_kelamin,
                                   rombongan_belajar_id, nm_kelas, tingkat, alamat_siswa, status_dalam_kel, anak_ke,
                                   sekolah_asal, diterima_kelas, alamat_ortu, telepon_ortu, alamat_wali, telepon_wali)

// One student's edits; a key missing from the page's object reads as "".
struct MuridUpdateRequest {
    std::string peserta_didik_id;
    std::string alamat_siswa;
    std::string status_dalam_kel;
    std::string anak_ke;
    std::string sekolah_asal;
    std::string diterima_kelas;
    std::string alamat_ortu;
    std::string telepon_ortu;
    std::string alamat_wali;
    std::string telepon_wali;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(MuridUpdateRequest, peserta_didik_id, alamat_siswa, status_dalam_kel,
                                                anak_ke, sekolah_asal, diterima_kelas, alamat_ortu, telepon_ortu,
                                                alamat_wali, telepon_wali)

}  // namespace sorvanta
