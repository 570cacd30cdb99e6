#include "backends/sdl/SdlImageDecoder.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_image.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

namespace pv {
namespace {

const Logger log{"SdlImageDecoder"};

enum class Kind { Unknown, Png, Jpeg };

struct Header {
    Kind kind = Kind::Unknown;
    int width = 0, height = 0;
};

int BigEndian16(const std::uint8_t* p) {
    return (p[0] << 8) | p[1];
}
std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Reads the picture size from the file header, so a file that claims to be enormous is refused
// before the decoder tries to allocate it.
Header ReadHeader(std::span<const std::uint8_t> b) {
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() >= 24 && std::memcmp(b.data(), png, 8) == 0 && std::memcmp(b.data() + 12, "IHDR", 4) == 0) {
        const std::uint32_t w = BigEndian32(b.data() + 16), h = BigEndian32(b.data() + 20);
        const int maxSide = SdlImageDecoder::kMaxSide;
        return {Kind::Png, w > static_cast<std::uint32_t>(maxSide) ? maxSide + 1 : static_cast<int>(w),
                h > static_cast<std::uint32_t>(maxSide) ? maxSide + 1 : static_cast<int>(h)};
    }
    if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
        // Walk the marker segments to the frame header (SOF0..SOF15 without DHT, JPG and DAC).
        std::size_t i = 2;
        while (i + 4 <= b.size()) {
            if (b[i] != 0xFF) return {};
            const std::uint8_t marker = b[i + 1];
            if (marker == 0xFF) {
                ++i;
                continue;
            }
            if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
                i += 2;
                continue;
            }
            const int length = BigEndian16(&b[i + 2]);
            if (length < 2) return {};
            const bool frame =
                marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame) {
                if (i + 9 > b.size()) return {};
                return {Kind::Jpeg, BigEndian16(&b[i + 7]), BigEndian16(&b[i + 5])};
            }
            if (marker == 0xDA || marker == 0xD9) return {}; // image data before any frame header
            i += 2 + static_cast<std::size_t>(length);
        }
    }
    return {};
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// DecodeJpeg's setjmp. Only plain C objects live between the two.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

void JpegQuiet(j_common_ptr, int) {} // warnings (a cut-off file reads as grey rows) are not errors

// Straight into RGBA rows: SDL_image would decode to RGB first and the picture be converted after,
// two more copies of the loading background's 8 MB on their way. False with `failed` set when
// libjpeg refused the picture (the reason in `why`); false alone when it cannot make RGBA of it
// (CMYK), for SDL_image to try.
// The smallest of libjpeg's scales (1/8, 1/4, 1/2) whose picture still covers `coverLong` x
// `coverShort` (longer and shorter side); 1 when none does or there is nothing to cover.
unsigned ScaleDenominator(unsigned width, unsigned height, int coverLong, int coverShort) {
    if (coverLong <= 0 || coverShort <= 0) return 1;
    const unsigned longSide = std::max(width, height), shortSide = std::min(width, height);
    for (const unsigned denominator : {8u, 4u, 2u})
        // libjpeg rounds the scaled sides up.
        if ((longSide + denominator - 1) / denominator >= static_cast<unsigned>(coverLong) &&
            (shortSide + denominator - 1) / denominator >= static_cast<unsigned>(coverShort))
            return denominator;
    return 1;
}

bool DecodeJpeg(std::span<const std::uint8_t> bytes, int coverLong, int coverShort, RgbaImage& image,
                bool& failed, std::string& why) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    error.manager.emit_message = JpegQuiet;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        failed = true;
        why = error.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space != JCS_YCbCr && info.jpeg_color_space != JCS_GRAYSCALE &&
        info.jpeg_color_space != JCS_RGB) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    info.scale_num = 1;
    info.scale_denom = ScaleDenominator(info.image_width, info.image_height, coverLong, coverShort);
    jpeg_start_decompress(&info);
    const auto width = static_cast<std::size_t>(info.output_width);
    const auto height = static_cast<std::size_t>(info.output_height);
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(width * height * 4u);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.pixels.data() + static_cast<std::size_t>(info.output_scanline) * width * 4u;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

void InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

} // namespace

std::optional<RgbaImage> SdlImageDecoder::Decode(std::span<const std::uint8_t> bytes) const {
    const Header header = ReadHeader(bytes);
    if (header.kind == Kind::Unknown) {
        log.Error("not a PNG or JPEG picture ({} bytes)", bytes.size());
        return std::nullopt;
    }
    if (header.width <= 0 || header.height <= 0 || header.width > kMaxSide || header.height > kMaxSide) {
        log.Error("picture of {} x {} refused (at most {} a side)", header.width, header.height, kMaxSide);
        return std::nullopt;
    }
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
    if (header.kind == Kind::Jpeg) {
        RgbaImage image;
        bool failed = false;
        std::string why;
        if (DecodeJpeg(bytes, m_coverLong.load(), m_coverShort.load(), image, failed, why)) return image;
        if (failed) {
            log.Error("picture could not be decoded: {}", why);
            return std::nullopt;
        }
    }
    InitOnce();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return std::nullopt;
    SDL_Surface* decoded = IMG_LoadTyped_RW(rw, 1, header.kind == Kind::Png ? "PNG" : "JPG");
    if (!decoded) {
        log.Error("picture could not be decoded: {}", IMG_GetError());
        return std::nullopt;
    }
    // Pictures with a palette or a transparent colour need SDL's surface conversion, which turns
    // them into alpha; the others are converted straight into the picture handed back, so no third
    // copy of a big picture (the loading background) is made on its way.
    if (SDL_ISPIXELFORMAT_INDEXED(decoded->format->format) || SDL_HasColorKey(decoded)) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(decoded);
        if (!rgba) {
            log.Error("picture could not be converted: {}", SDL_GetError());
            return std::nullopt;
        }
        decoded = rgba;
    }
    RgbaImage image;
    image.width = decoded->w;
    image.height = decoded->h;
    image.pixels.resize(static_cast<std::size_t>(decoded->w) * static_cast<std::size_t>(decoded->h) * 4u);
    SDL_LockSurface(decoded);
    const bool converted =
        SDL_ConvertPixels(decoded->w, decoded->h, decoded->format->format, decoded->pixels, decoded->pitch,
                          SDL_PIXELFORMAT_RGBA32, image.pixels.data(), decoded->w * 4) == 0;
    SDL_UnlockSurface(decoded);
    SDL_FreeSurface(decoded);
    if (!converted) {
        log.Error("picture could not be converted: {}", SDL_GetError());
        return std::nullopt;
    }
    return image;
}

void SdlImageDecoder::SetCoverSize(int width, int height) {
    m_coverLong = std::max(0, std::max(width, height));
    m_coverShort = std::max(0, std::min(width, height));
}

bool SdlImageDecoder::WritePng(const RgbaImage& image, const std::filesystem::path& path) {
    if (!image.Valid()) {
        log.Error("no picture to write to {}", path.string());
        return false;
    }
    InitOnce();
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.pixels.data()), image.width,
                                           image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        log.Error("cannot wrap picture for {}: {}", path.string(), SDL_GetError());
        return false;
    }
    // Written next to the target and renamed, so a reader never sees half a file.
    std::filesystem::path partial = path;
    partial += ".partial";
    const bool saved = IMG_SavePNG(surface, partial.string().c_str()) == 0;
    SDL_FreeSurface(surface);
    std::error_code ec;
    if (!saved) {
        log.Error("cannot write {}: {}", path.string(), IMG_GetError());
        std::filesystem::remove(partial, ec);
        return false;
    }
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        log.Error("cannot write {}: {}", path.string(), ec.message());
        std::filesystem::remove(partial, ec);
        return false;
    }
    return true;
}

} // namespace pv
