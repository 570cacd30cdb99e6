#pragma once
// MD5 digests (RFC 1321), our own code, so every platform has them (the browser has no libcrypto).
// Not for anything that must resist an attacker: the game uses them to derive short, stable
// identifiers and to compare files.
//
//     Md5Hex(Md5("abc"))   // "900150983cd24fb0d6963f7d28e17f72"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pv {

using Md5Digest = std::array<std::uint8_t, 16>;

Md5Digest Md5(std::string_view bytes);

// Bytes [first, first + count) of the digest as hexadecimal digits, two per byte.
std::string Md5Hex(const Md5Digest& digest, bool upperCase = false, std::size_t first = 0,
                   std::size_t count = 16);

} // namespace pv
