/*
 * Checks the rules a connection request passes before it is used, and how a client's failure text
 * and a numeric server version become text for the user. A request goes first through
 * rapikanPermintaan, which trims it, and then through periksaPermintaan, which returns a refusal
 * text or an empty string. The failure texts and version numbers are tested as plain input and
 * output, so no database server is needed.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/ops/koneksi_rules.h"

using namespace sorvanta;

namespace {

struct RequestCase {
    const char* name;
    PermintaanKoneksi req;
    std::string refusal;  // empty: accepted
};
// GoogleTest finds this overload by argument-dependent lookup, so a failing case is reported by
// its name and not as a dump of the struct's bytes.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

// The port cases sit on both sides of each limit: 1 and 65535 pass, 0 and 65536 are refused. An
// empty user or password is accepted. The blank host contains a no-break space, so trimming has to
// reach beyond the ASCII blanks.
const RequestCase kRequestCases[] = {
    {"report_card", {"rapor", "127.0.0.1", 55575, "postgres", "", "dbraporkemdikbud25"}, ""},
    {"dapodik_no_user", {"dapodik", "localhost", 54532, "", "pw", "pendataan"}, ""},
    {"port_lowest", {"rapor", "h", 1, "u", "", "d"}, ""},
    {"port_highest", {"rapor", "h", 65535, "u", "", "d"}, ""},
    {"port_zero", {"rapor", "h", 0, "u", "", "d"}, "Port harus berupa angka 1 sampai 65535."},
    {"port_too_high", {"rapor", "h", 65536, "u", "", "d"}, "Port harus berupa angka 1 sampai 65535."},
    {"port_negative", {"rapor", "h", -5432, "u", "", "d"}, "Port harus berupa angka 1 sampai 65535."},
    {"host_empty", {"rapor", "", 5432, "u", "", "d"}, "Host tidak boleh kosong."},
    {"host_blanks_only", {"rapor", " \t\u00a0", 5432, "u", "", "d"}, "Host tidak boleh kosong."},
    {"dbname_empty", {"dapodik", "h", 5432, "u", "", "  "}, "Nama database tidak boleh kosong."},
    {"unknown_database", {"wirantu", "h", 5432, "u", "", "d"}, "Basis data harus \"rapor\" atau \"dapodik\"."},
    {"basis_letter_case", {"Rapor", "h", 5432, "u", "", "d"}, "Basis data harus \"rapor\" atau \"dapodik\"."},
    {"password_line_break", {"rapor", "h", 5432, "u", "a\nb", "d"}, "Isian tidak boleh memuat baris baru."},
    {"user_carriage_return", {"rapor", "h", 5432, "u\r", "", "d"}, ""},  // trimmed away
    {"host_line_break_inside", {"rapor", "a\nb", 5432, "u", "", "d"}, "Isian tidak boleh memuat baris baru."},
};

class RequestCheck : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestCheck, RefusesWhatCannotBeUsed) {
    const auto& c = GetParam();
    // Trimming has to come before checking: the user "u\r" loses its carriage return and passes,
    // while the break inside "a\nb" survives trimming and is refused.
    EXPECT_EQ(periksaPermintaan(rapikanPermintaan(c.req)), c.refusal);
}

INSTANTIATE_TEST_SUITE_P(Cases, RequestCheck, ::testing::ValuesIn(kRequestCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST(RequestTrim, AllButThePassword) {
    // Blanks can be part of a password, so it must come back with both of its blanks while the
    // other texts lose theirs.
    auto req = rapikanPermintaan({"rapor", " 127.0.0.1 ", 1, "\tpostgres ", " kata sandi ", " rapor\n"});
    EXPECT_EQ(req.host, "127.0.0.1");
    EXPECT_EQ(req.user, "postgres");
    EXPECT_EQ(req.dbname, "rapor");
    EXPECT_EQ(req.password, " kata sandi ");
}

TEST(ConnectionReason, ClientTextsInPlainWords) {
    // The wording after the address decides the reason. A missing role counts as a login problem
    // and a missing database as a database problem, though both texts end in "does not exist". An
    // unknown or empty text falls to kAlasanLain.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {R"(connection to server at "127.0.0.1", port 1 failed: Connection refused)", kAlasanServer},
        {"could not connect to server: Connection refused", kAlasanServer},
        {R"(connection to server at "10.9.9.9", port 5432 failed: No route to host)", kAlasanServer},
        {R"(could not translate host name "sekolah-srv" to address: Name or service not known)", kAlasanServer},
        {R"(could not translate host name "x" to address: Temporary failure in name resolution)", kAlasanServer},
        {R"(connection to server at "10.9.9.9", port 5432 failed: timeout expired)", kAlasanServer},
        {R"(connection to server at "127.0.0.1", port 5432 failed: FATAL:  password authentication failed for user "postgres")",
         kAlasanLogin},
        {R"(connection to server at "127.0.0.1", port 5432 failed: fe_sendauth: no password supplied)", kAlasanLogin},
        {R"(connection to server at "127.0.0.1", port 5432 failed: FATAL:  role "guru" does not exist)", kAlasanLogin},
        {R"(connection to server at "127.0.0.1", port 5432 failed: FATAL:  database "rapor2" does not exist)",
         kAlasanDatabase},
        {R"(connection to server at "127.0.0.1", port 5432 failed: FATAL:  sorry, too many clients already)",
         kAlasanLain},
        {"", kAlasanLain},
    };
    for (const auto& c : cases) EXPECT_EQ(alasanKoneksi(c.text), c.reason) << c.text;
}

TEST(ConnectionReason, ServerVersionNumbers) {
    // From version 10 on the number is major * 10000 + minor, so 150018 gives 15 and 18. Older
    // numbers hold three parts: 90624 is 9, 06 and 24. Zero means no version is known.
    EXPECT_EQ(versiServer(150018), "15.18");
    EXPECT_EQ(versiServer(160000), "16.0");
    EXPECT_EQ(versiServer(90624), "9.6.24");
    EXPECT_EQ(versiServer(0), "?");
}
