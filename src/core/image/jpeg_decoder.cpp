#include "core/image/jpeg_decoder.hpp"

// libjpeg's headers need these first.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <optional>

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
  unsigned width;   // the frame
  unsigned height;
  int scale_eighths;  // the size decoded at, in eighths of the frame's
  unsigned output_width;
  unsigned output_height;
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

// Adobe's CMYK files store the inks inverted; the channel is then ink * black / 255.
unsigned char from_cmyk(unsigned char ink, unsigned char black) {
  return static_cast<unsigned char>((static_cast<unsigned>(ink) * black + 127) / 255);
}

// The frame's size, and the size it is decoded at: the smallest of the library's scaled decodes
// (eighths of the frame) that is at least `wanted` on both sides, or the frame itself when none
// is smaller or nothing smaller is wanted.
int run_jpeg_size(JpegRun* run, unsigned wanted_width = 0, unsigned wanted_height = 0) {
  jpeg_decompress_struct info{};
  prepare_jpeg(&info, run);
  if (setjmp(run->jump)) {
    jpeg_destroy_decompress(&info);
    return 1;
  }
  start_jpeg(&info, run);
  run->width = info.image_width;
  run->height = info.image_height;
  run->scale_eighths = 8;
  run->output_width = info.image_width;
  run->output_height = info.image_height;
  const bool reduced = wanted_width != 0 && wanted_height != 0;
  for (int eighths = 1; reduced && eighths < 8; ++eighths) {
    info.scale_num = static_cast<unsigned>(eighths);
    info.scale_denom = 8;
    jpeg_calc_output_dimensions(&info);
    if (info.output_width >= wanted_width && info.output_height >= wanted_height) {
      run->scale_eighths = eighths;
      run->output_width = info.output_width;
      run->output_height = info.output_height;
      break;
    }
  }
  jpeg_destroy_decompress(&info);
  return 0;
}

// The rows go to `target`, which holds no C++ object of this frame.
int run_jpeg_decode(JpegRun* run, RasterTarget* target) {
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
  if (run->scale_eighths != 8) {
    info.scale_num = static_cast<unsigned>(run->scale_eighths);
    info.scale_denom = 8;
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  if (info.output_width != run->output_width || info.output_height != run->output_height ||
      info.output_components != 4) {
    ERREXIT(&info, JERR_CONVERSION_NOTIMPL);
  }
  const std::size_t stride = static_cast<std::size_t>(run->output_width) * 4;
  while (info.output_scanline < info.output_height) {
    const JDIMENSION y = info.output_scanline;
    JSAMPROW row = target->row(y);
    jpeg_read_scanlines(&info, &row, 1);
    if (cmyk) {
      for (std::size_t i = 0; i < stride; i += 4) {
        const unsigned char k = row[i + 3];
        row[i] = from_cmyk(row[i], k);
        row[i + 1] = from_cmyk(row[i + 1], k);
        row[i + 2] = from_cmyk(row[i + 2], k);
        row[i + 3] = 255;
      }
    }
    target->row_done(y);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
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

std::expected<void, std::string> decode_jpeg_into(std::string_view file, RasterTarget& target) {
  if (file.empty()) return std::unexpected("JPEG data empty");
  JpegRun run = new_jpeg_run(file);
  const std::optional<RasterSize> reduced = target.reduced_size();
  if (run_jpeg_size(&run, reduced ? reduced->width : 0, reduced ? reduced->height : 0) != 0) {
    return std::unexpected(std::string(run.message));
  }
  if (auto begun = target.begin("JPEG", run.output_width, run.output_height); !begun) {
    return std::unexpected(std::move(begun.error().reason));
  }
  if (run_jpeg_decode(&run, &target) != 0) return std::unexpected(std::string(run.message));
  return {};
}

std::expected<Rgba8Image, std::string> decode_jpeg_rgba8(std::string_view file, std::uint64_t max_decoded_bytes) {
  WholeRasterTarget target(max_decoded_bytes, false);
  if (auto done = decode_jpeg_into(file, target); !done) return platform::forward_error(done);
  return std::move(target).take();
}

}  // namespace norvex::core
