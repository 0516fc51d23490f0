// The pure rules of the administrator login: the administrator level and the
// password forms the report-card application's account table may hold.
#pragma once

#include <string>
#include <string_view>

namespace sorvanta {

// Which stored form the typed password matched, in the order they are tried.
enum class BentukSandi {
    TidakCocok,        // none of the forms
    Polos,             // stored as typed
    Sha512,            // H(password)
    Sha512GandaGaram,  // H(H(password) + salt)
    Sha512Garam,       // H(password + salt)
};

// Exact byte comparisons, nothing trimmed; the two salted forms only with a
// non-empty salt.
BentukSandi cocokkanSandi(std::string_view tersimpan, std::string_view diketik, std::string_view garam);

// True when `level`, trimmed of Unicode white space, equals "admin" under
// Unicode simple case folding.
bool levelAdmin(std::string_view level);

}  // namespace sorvanta
