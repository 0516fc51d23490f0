// The administrator level and the password forms of the login, without a database.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "core/ops/login_rules.h"
#include "core/platform/digest.h"

namespace sorvanta {
namespace {

// Each case pairs a stored text with a typed one and names the form under which cocokkanSandi must
// recognise it. The digest forms hash the typed text and compare the result with the stored one,
// so the stored side is built here with sha512Hex.
TEST(CocokkanPassword, BentukTersimpanSesuaiUrutan) {
    const std::string pw = "Rahasia#2025";
    const std::string salt = "k9Xv2qLm";
    const std::string d = sha512Hex(pw);
    // The same digest in upper-case hex. It must not match, so the comparison of hex texts is
    // exact and a stored digest has to be in the lower case that sha512Hex writes.
    std::string dBesar = d;
    // toupper is defined only for values of unsigned char and EOF, hence the inner cast before the
    // call.
    for (char& c : dBesar) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    struct Kasus {
        const char* nama;
        std::string tersimpan;
        std::string diketik;
        // Goes after the hashed text, not before it: digest + salt and password + salt are known
        // forms, salt + password is not. With an empty salt neither salted form may match, and a
        // salt that is present must not stop the plain or bare-digest forms from matching.
        std::string salt;
        BentukSandi harapan;
    } kasus[] = {
        {"plain password", pw, pw, "", BentukSandi::Polos},
        {"plain password with a salt present", pw, pw, salt, BentukSandi::Polos},
        {"bare digest", d, pw, "", BentukSandi::Sha512},
        {"bare digest with a salt present", d, pw, salt, BentukSandi::Sha512},
        {"digest of digest and salt", sha512Hex(d + salt), pw, salt, BentukSandi::Sha512GandaGaram},
        {"digest of password and salt", sha512Hex(pw + salt), pw, salt, BentukSandi::Sha512Garam},
        {"typed text that is itself the stored digest matches as plain", d, d, "", BentukSandi::Polos},
        {"upper-case hex never matches", dBesar, pw, "", BentukSandi::TidakCocok},
        {"digest of digest and salt needs the salt", sha512Hex(d + salt), pw, "", BentukSandi::TidakCocok},
        {"digest of password and salt needs the salt", sha512Hex(pw + salt), pw, "", BentukSandi::TidakCocok},
        {"digest of digest without a salt is no form", sha512Hex(d), pw, "", BentukSandi::TidakCocok},
        {"salt before the password is no form", sha512Hex(salt + pw), pw, salt, BentukSandi::TidakCocok},
        {"letter case of the password matters", pw, "rahasia#2025", "", BentukSandi::TidakCocok},
        {"blanks are not trimmed from the typed password", pw, pw + " ", "", BentukSandi::TidakCocok},
        {"blanks are not trimmed from the stored password", " " + pw, pw, "", BentukSandi::TidakCocok},
        {"wrong password against a salted digest", sha512Hex(pw + salt), "salah", salt, BentukSandi::TidakCocok},
        {"empty stored and empty typed are equal texts", "", "", "", BentukSandi::Polos},
    };
    // The whole enum value is compared, not just match or no match, so a password accepted under
    // the wrong form also fails the case.
    for (const auto& k : kasus) EXPECT_EQ(cocokkanSandi(k.tersimpan, k.diketik, k.salt), k.harapan) << k.nama;
}

// Only the word "admin" in any ASCII letter case passes, once white space is cut from both ends.
// Letters that resemble it, or turn into it only under special case rules, must not grant the
// level.
TEST(LevelAdmin, DipangkasTanpaMemandangHuruf) {
    struct Kasus {
        const char* nama;
        // Literals with byte escapes are split in two where the next letter is a hex digit: a \x
        // escape takes every hex digit that follows, so "\xA0" directly before "Admin" would
        // swallow the A.
        std::string level;
        bool admin;
    } kasus[] = {
        {"Admin", "Admin", true},
        {"lower case", "admin", true},
        {"upper case", "ADMIN", true},
        {"mixed case", "aDmIn", true},
        {"blanks around", " admin ", true},
        {"tabs and line breaks around", "\t\r\nAdmin\n\v\f", true},
        {"no-break space around",
         "\xC2\xA0"
         "Admin"
         "\xC2\xA0",
         true},
        {"next-line character around",
         "\xC2\x85"
         "admin"
         "\xC2\x85",
         true},
        {"ideographic and em spaces around",
         "\xE3\x80\x80"
         "Admin"
         "\xE2\x80\x83",
         true},
        {"line separator around",
         "\xE2\x80\xA8"
         "admin"
         "\xE2\x80\xA9",
         true},
        {"Administrator", "Administrator", false},
        {"another level", "Guru", false},
        {"empty", "", false},
        {"only blanks", "   ", false},
        {"blank inside", "ad min", false},
        {"trailing full stop", "Admin.", false},
        {"zero-width space is not white space",
         "\xE2\x80\x8B"
         "admin",
         false},
        {"dotless i only upper-cases to I, it does not fold", "adm\xC4\xB1n", false},
        {"dotted capital I folds to i only in Turkish", "adm\xC4\xB0n", false},
        {"fullwidth letters fold to fullwidth letters", "\xEF\xBD\x81\xEF\xBD\x84\xEF\xBD\x8D\xEF\xBD\x89\xEF\xBD\x8E",
         false},
        {"a byte that is not UTF-8 is not trimmed", "admin\x80", false},
        {"an overlong blank is not white space",
         "\xC0\xA0"
         "admin",
         false},
    };
    // Bytes that are not valid UTF-8 count as ordinary text, so "admin\x80" and an overlong blank
    // before the word both stay untrimmed and are refused.
    for (const auto& k : kasus) EXPECT_EQ(levelAdmin(k.level), k.admin) << k.nama;
}

}  // namespace
}  // namespace sorvanta
