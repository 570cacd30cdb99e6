/*
 * Computes an MD5 digest in one call and prints digests as hexadecimal. Md5 feeds whole 64-byte
 * blocks straight from the input to Md5State, then one or two padded blocks from a local buffer.
 * Each block updates the four state words that the next one starts from, so blocks must go in
 * order.
 */
#include "engine/base/Md5.h"

#include <cstring>

namespace pv {
namespace {

// RFC 1321, one 64-byte block at a time. Small enough to carry on every platform the game runs on,
// the browser included, where there is no libcrypto.
struct Md5State {
    std::uint32_t a = 0x67452301, b = 0xefcdab89, c = 0x98badcfe, d = 0x10325476;

    // `by` must stay within 1 to 31, since a shift by 32 is undefined; the kShift values run from
    // 4 to 23.
    static std::uint32_t Rotate(std::uint32_t x, int by) { return (x << by) | (x >> (32 - by)); }

    void Block(const std::uint8_t* p) {
        static constexpr std::uint32_t kSine[64] = {
            0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
            0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
            0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
            0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
            0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
            0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
            0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
            0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
        static constexpr int kShift[16] = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};
        std::uint32_t m[16];
        // Words are assembled byte by byte, so neither the host's byte order nor the alignment of
        // p matters.
        for (int i = 0; i < 16; ++i)
            m[i] = static_cast<std::uint32_t>(p[i * 4]) | static_cast<std::uint32_t>(p[i * 4 + 1]) << 8 |
                   static_cast<std::uint32_t>(p[i * 4 + 2]) << 16 |
                   static_cast<std::uint32_t>(p[i * 4 + 3]) << 24;
        std::uint32_t x = a, y = b, z = c, w = d;
        for (int i = 0; i < 64; ++i) {
            std::uint32_t f = 0;
            int g = 0;
            // Each group of 16 steps has its own mixing function and its own order of reading the
            // message words; step 17 reads word (5 * 17 + 1) % 16 = 6.
            switch (i / 16) {
            case 0:
                f = (y & z) | (~y & w), g = i;
                break;
            case 1:
                f = (w & y) | (~w & z), g = (5 * i + 1) % 16;
                break;
            case 2:
                f = y ^ z ^ w, g = (3 * i + 5) % 16;
                break;
            default:
                f = z ^ (y | ~w), g = (7 * i) % 16;
                break;
            }
            // The four words change places each step. The old w is saved first because it becomes
            // x only after the old x has been used in the sum.
            const std::uint32_t next = w;
            w = z;
            z = y;
            y += Rotate(x + f + kSine[i] + m[g], kShift[(i / 16) * 4 + i % 4]);
            x = next;
        }
        // Adding to the earlier state, rather than replacing it, chains this block to those before
        // it.
        a += x, b += y, c += z, d += w;
    }
};

} // namespace

Md5Digest Md5(std::string_view bytes) {
    Md5State state;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t done = 0;
    for (; size - done >= 64; done += 64)
        state.Block(data + done);
    // The tail, the 0x80 marker, zeros to 56 bytes mod 64, then the length in bits, little-endian.
    std::uint8_t tail[128] = {};
    const std::size_t rest = size - done;
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (rest > 0) std::memcpy(tail, data + done, rest);
    tail[rest] = 0x80;
    // The marker and the length take 9 bytes: a rest of 55 just fills 64, while 56 needs a second
    // block.
    const std::size_t tailSize = rest < 56 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(size) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 8 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    for (std::size_t at = 0; at < tailSize; at += 64)
        state.Block(tail + at);
    Md5Digest digest{};
    const std::uint32_t words[4] = {state.a, state.b, state.c, state.d};
    // Lowest byte of each word first: 0x67452301 comes out as 01 23 45 67.
    for (int i = 0; i < 16; ++i)
        digest[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
    return digest;
}

std::string Md5Hex(const Md5Digest& digest, bool upperCase, std::size_t first, std::size_t count) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    // A range running past the end is cut short: first = 12 with count = 8 gives 4 bytes, or 8
    // digits.
    for (std::size_t i = first; i < digest.size() && i < first + count; ++i) {
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 0x0F];
    }
    return text;
}

} // namespace pv
