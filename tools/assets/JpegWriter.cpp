#include "assets/JpegWriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace pv::assets {
namespace {

struct ErrorTrap {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    // Kept here rather than in locals so their values survive the jump back.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

// libjpeg's default handler exits the process; ours returns to Encode, which gives up cleanly.
void OnError(j_common_ptr info) {
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    std::longjmp(trap->jump, 1);
}
void OnMessage(j_common_ptr) {}

} // namespace

std::vector<std::uint8_t> JpegWriter::Encode(const std::vector<std::uint8_t>& rgb, int width, int height,
                                             int quality) {
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3u)
        return {};

    jpeg_compress_struct info{};
    ErrorTrap trap{};
    info.err = jpeg_std_error(&trap.mgr);
    trap.mgr.error_exit = OnError;
    trap.mgr.output_message = OnMessage;
    // Nothing with a destructor lives between here and the jump back.
    if (setjmp(trap.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(trap.buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &trap.buffer, &trap.size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(width) * 3u;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + stride * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> out(trap.buffer, trap.buffer + trap.size);
    std::free(trap.buffer);
    return out;
}

} // namespace pv::assets
