/*
 * Hashes memory in one call and files in 1 MiB chunks through OpenSSL's EVP interface, then turns
 * the raw digest into hex; a failed OpenSSL call or read yields an empty string.
 */
#include "core/platform/digest.h"

#include <fstream>
#include <memory>
#include <vector>

#include <openssl/evp.h>

#include "core/text.h"

namespace sorvanta {

std::string sha512Hex(std::string_view data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), md, &length, EVP_sha512(), nullptr) != 1) return {};
    return hexOf(std::string_view(reinterpret_cast<const char*>(md), length));
}

std::string sha256HexOfFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "";
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return "";
    std::vector<char> buffer(1 << 20);
    // The last read usually comes up short and sets eofbit and failbit, yet gcount still holds its
    // bytes: 1.5 MiB gives 1048576, then 524288, and the loop ends.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (in.gcount() > 0 && EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(in.gcount())) != 1)
            return "";
    }
    // End of file leaves badbit clear, so only a real read error drops the digest.
    if (in.bad()) return "";
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), md, &length) != 1) return "";
    return hexOf(std::string_view(reinterpret_cast<const char*>(md), length));
}

}  // namespace sorvanta
