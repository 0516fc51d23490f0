// SHA-256 and SHA-512 digests from the platform: OpenSSL's libcrypto on
// Linux, Windows' own cryptography (CNG, bcrypt.dll) on Windows, so that the
// Windows program carries no cryptographic library of its own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sorvanta {

// The SHA-512 of `data` in lowercase hex; "" when it cannot be made.
std::string sha512Hex(std::string_view data);

// The SHA-256 of a file's every byte in lowercase hex; "" when it cannot be
// read.
std::string sha256HexOfFile(const std::filesystem::path& file);

}  // namespace sorvanta
