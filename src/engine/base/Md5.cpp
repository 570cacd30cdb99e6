#include "engine/base/Md5.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace pv {
namespace {

std::string CryptoError() {
    const unsigned long code = ERR_get_error();
    if (code == 0) return "libcrypto refused the digest";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

} // namespace

Md5Digest Md5(std::string_view bytes) {
    Md5Digest digest{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr) != 1 ||
        size != digest.size())
        throw std::runtime_error(CryptoError());
    return digest;
}

std::string Md5Hex(const Md5Digest& digest, bool upperCase, std::size_t first, std::size_t count) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    for (std::size_t i = first; i < digest.size() && i < first + count; ++i) {
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 0x0F];
    }
    return text;
}

} // namespace pv
