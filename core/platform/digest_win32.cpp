/*
 * Computes digests through Windows CNG. Both public functions hand digestHex an algorithm name and
 * a callback that pushes the input piece by piece. digestHex owns the provider and hash handles
 * and makes the hex text only when the callback and the finishing call both succeed; otherwise the
 * result stays empty.
 */
#include "core/platform/digest.h"

#include <windows.h>
#include <bcrypt.h>

#include <fstream>
#include <vector>

#include "core/text.h"

namespace sorvanta {

namespace {

// One digest with a CNG algorithm, fed by `feed(update)` where update
// takes the next bytes and answers whether CNG took them.
template <class Feed>
std::string digestHex(LPCWSTR algorithm, Feed&& feed) {
    BCRYPT_ALG_HANDLE provider = nullptr;
    // CNG answers with an NTSTATUS, in which negative values are errors.
    if (BCryptOpenAlgorithmProvider(&provider, algorithm, nullptr, 0) < 0) return "";
    std::string out;
    DWORD length = 0, got = 0;
    BCRYPT_HASH_HANDLE hash = nullptr;
    // The provider tells the digest length, so md fits the named algorithm: 32 bytes for SHA-256,
    // 64 for SHA-512.
    if (BCryptGetProperty(provider, BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&length), sizeof length, &got, 0) >=
            0 &&
        BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0) >= 0) {
        const auto update = [&](const char* data, std::size_t size) {
            return BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(data)), static_cast<ULONG>(size),
                                  0) >= 0;
        };
        std::vector<unsigned char> md(length);
        if (feed(update) && BCryptFinishHash(hash, md.data(), length, 0) >= 0)
            out = hexOf(std::string_view(reinterpret_cast<const char*>(md.data()), md.size()));
        BCryptDestroyHash(hash);
    }
    BCryptCloseAlgorithmProvider(provider, 0);
    return out;
}

}  // namespace

std::string sha512Hex(std::string_view data) {
    return digestHex(BCRYPT_SHA512_ALGORITHM, [&](auto&& update) {
        // ULONG sizes: a text beyond 4 GiB goes in pieces.
        for (std::size_t at = 0; at < data.size(); at += 1u << 30) {
            // For 2.5 GiB, at is 0, 1 and 2 GiB and the last piece is 0.5 GiB.
            if (!update(data.data() + at, std::min<std::size_t>(data.size() - at, 1u << 30))) return false;
        }
        return true;
    });
}

std::string sha256HexOfFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "";
    return digestHex(BCRYPT_SHA256_ALGORITHM, [&](auto&& update) {
        std::vector<char> buffer(1 << 20);
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            if (in.gcount() > 0 && !update(buffer.data(), static_cast<std::size_t>(in.gcount()))) return false;
        }
        // False keeps digestHex from finishing, so a partly read file gives no digest.
        return !in.bad();
    });
}

}  // namespace sorvanta
