#include "core/image/jpeg_decoder.hpp"

// libjpeg's headers need these first.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

#include "platform/fallible_alloc.hpp"
#include "core/image/checked_rgba8.hpp"
#include "platform/forward_error.hpp"

namespace norvex::core {
namespace {

// libjpeg leaves a failure by the error manager's exit function, which longjmps to the setjmp of
// the run. The run functions and the callbacks hold only plain C data, so the jump skips no
// destructor; the pixel buffer lives in the caller's frame.

constexpr std::size_t kJpegMessageBytes = JMSG_LENGTH_MAX;

struct JpegRun {
  jpeg_error_mgr error;  // first, so the library's error pointer is the run
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  char message[kJpegMessageBytes];
  const unsigned char* data;
  std::size_t size;
  unsigned width;
  unsigned height;
};

void leave_jpeg_run(j_common_ptr info) {
  JpegRun* run = reinterpret_cast<JpegRun*>(info->err);
  (*info->err->format_message)(info, run->message);
  std::longjmp(run->jump, 1);
}

void ignore_jpeg_message(j_common_ptr, int) {}

void count_scans(j_common_ptr info) {
  if (!info->is_decompressor) return;
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kJpegScanLimit) {
    JpegRun* run = reinterpret_cast<JpegRun*>(info->err);
    std::strncpy(run->message, "JPEG progressive scan limit exceeded", kJpegMessageBytes - 1);
    std::longjmp(run->jump, 1);
  }
}

void prepare_jpeg(jpeg_decompress_struct* info, JpegRun* run) {
  info->err = jpeg_std_error(&run->error);
  run->error.error_exit = leave_jpeg_run;
  run->error.emit_message = ignore_jpeg_message;
}

void start_jpeg(jpeg_decompress_struct* info, JpegRun* run) {
  jpeg_create_decompress(info);
  info->mem->max_memory_to_use = static_cast<long>(kDecoderAllocationLimit);
  run->progress.progress_monitor = count_scans;
  info->progress = &run->progress;
  jpeg_mem_src(info, run->data, static_cast<unsigned long>(run->size));
  jpeg_read_header(info, TRUE);
}

int run_jpeg_size(JpegRun* run) {
  jpeg_decompress_struct info{};
  prepare_jpeg(&info, run);
  if (setjmp(run->jump)) {
    jpeg_destroy_decompress(&info);
    return 1;
  }
  start_jpeg(&info, run);
  run->width = info.image_width;
  run->height = info.image_height;
  jpeg_destroy_decompress(&info);
  return 0;
}

// Adobe's CMYK files store the inks inverted; the channel is then ink * black / 255.
unsigned char from_cmyk(unsigned char ink, unsigned char black) {
  return static_cast<unsigned char>((static_cast<unsigned>(ink) * black + 127) / 255);
}

int run_jpeg_decode(JpegRun* run, unsigned char* pixels) {
  jpeg_decompress_struct info{};
  prepare_jpeg(&info, run);
  if (setjmp(run->jump)) {
    jpeg_destroy_decompress(&info);
    return 1;
  }
  start_jpeg(&info, run);
  if (info.image_width != run->width || info.image_height != run->height) {
    ERREXIT(&info, JERR_IMAGE_TOO_BIG);
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  if (info.output_width != run->width || info.output_height != run->height || info.output_components != 4) {
    ERREXIT(&info, JERR_CONVERSION_NOTIMPL);
  }
  const std::size_t stride = static_cast<std::size_t>(run->width) * 4;
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels + static_cast<std::size_t>(info.output_scanline) * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (cmyk) {
    const std::size_t total = stride * run->height;
    for (std::size_t i = 0; i < total; i += 4) {
      const unsigned char k = pixels[i + 3];
      pixels[i] = from_cmyk(pixels[i], k);
      pixels[i + 1] = from_cmyk(pixels[i + 1], k);
      pixels[i + 2] = from_cmyk(pixels[i + 2], k);
      pixels[i + 3] = 255;
    }
  }
  return 0;
}

JpegRun new_jpeg_run(std::string_view file) {
  JpegRun run{};
  run.data = reinterpret_cast<const unsigned char*>(file.data());
  run.size = file.size();
  return run;
}

}  // namespace

std::expected<JpegSize, std::string> read_jpeg_size(std::string_view file) {
  if (file.empty()) return std::unexpected("JPEG data empty");
  JpegRun run = new_jpeg_run(file);
  if (run_jpeg_size(&run) != 0) return std::unexpected(std::string(run.message));
  return JpegSize{run.width, run.height};
}

std::expected<Rgba8Image, std::string> decode_jpeg_rgba8(std::string_view file, std::uint64_t max_decoded_bytes) {
  auto size = read_jpeg_size(file);
  if (!size) return platform::forward_error(size);
  auto bytes = checked_rgba8_byte_len(size->width, size->height);
  if (!bytes) return platform::forward_error(bytes);
  if (*bytes > max_decoded_bytes) return std::unexpected("JPEG pixels exceed the decoded byte limit");
  Rgba8Image image{size->width, size->height, {}};
  if (!platform::try_reserve(image.pixels, *bytes)) return std::unexpected("JPEG pixel buffer could not be allocated");
  image.pixels.resize(static_cast<std::size_t>(*bytes));
  JpegRun run = new_jpeg_run(file);
  run.width = size->width;
  run.height = size->height;
  if (run_jpeg_decode(&run, reinterpret_cast<unsigned char*>(image.pixels.data())) != 0) {
    return std::unexpected(std::string(run.message));
  }
  return image;
}

}  // namespace norvex::core
