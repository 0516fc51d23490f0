// The platform's digests: SHA-512 of a text (the login) and SHA-256 of a
// file read in pieces (the backups' check). Also run under wine, where they
// come from Windows' own cryptography.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/platform/digest.h"

namespace sorvanta {
namespace {

TEST(Sha512Hex, KnownDigestsInLowerCaseHex) {
    struct Kasus {
        const char* nama;
        std::string masukan;
        const char* digest;
    } kasus[] = {
        {"empty text", "",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
         "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        {"abc", "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {"bytes after a NUL count", std::string("a\0b", 3),
         "48dd66f05b49586e072c9f3485a10982231e246b46fd5eb1765721c855610c5a"
         "81744d49b1cc7ffeeed783f6819fd3702d659ce14b5b9b4f5d14f2e05cc375b5"},
    };
    for (const auto& k : kasus) EXPECT_EQ(sha512Hex(k.masukan), k.digest) << k.nama;
}

TEST(Sha256HexOfFile, EveryByteOfTheFile) {
    const auto folder = std::filesystem::temp_directory_path();
    struct Kasus {
        const char* nama;
        std::string isi;
        const char* digest;
    } kasus[] = {
        {"empty file", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        // More than the pieces it is read in, and not a multiple of them.
        {"three pieces and a little",
         [] {
             std::string s(3 * (1 << 20) + 7, '\0');
             for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i % 251);
             return s;
         }(),
         "f578a61853ca2f4272dba551bd868420e22302fbb6d6dfc0cc80da1d2c7b779f"},
    };
    for (const auto& k : kasus) {
        const auto file = folder / "sorvanta-sidik.bin";
        { std::ofstream(file, std::ios::binary) << k.isi; }
        EXPECT_EQ(sha256HexOfFile(file), k.digest) << k.nama;
        std::filesystem::remove(file);
    }
    EXPECT_EQ(sha256HexOfFile(folder / "sorvanta-tidak-ada.bin"), "");
}

}  // namespace
}  // namespace sorvanta
