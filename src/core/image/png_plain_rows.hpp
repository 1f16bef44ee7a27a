#pragma once

// The rows of a PNG file of plain RGBA8 pixels (8-bit RGBA, no interlace) read straight from its
// chunks, for `png_codec`'s decoders: the image data is inflated whole or many rows at a time, each row
// unfiltered in place and handed to the target where it lies, and the stream's checksum is taken
// in lanes. The general decoder copies every row twice more and checksums the stream byte by
// byte.
//
// The reader vouches only for a file it can prove sound: every chunk's checksum right, the image
// data one run of IDAT chunks holding exactly one complete stream of exactly the rows, followed
// by IEND. It leaves the rest to the general decoder, which then decodes the same pixels or
// refuses the file with its own words.

#include <cstdint>
#include <string_view>

#include "core/image/raster_target.hpp"

namespace norvex::core {

enum class PlainRowsOutcome : std::uint8_t {
  Read,      // every row handed over, the file sound to its end
  Declined,  // nothing handed over: a form of file this reader leaves to the general decoder
  // The file is not sound as far as this reader can tell; only the general decoder can say
  // whether it is refused.
  CutShort,    // within the rows: some of them may have been handed over
  UnsoundEnd,  // after them: every row was handed over, as the general decoder would hand it
};

// Reads the rows of `file`, whose header (signature and IHDR) has been read and found plain
// RGBA8 of `width` x `height` pixels, into `target`, which has begun. The chunks before the image
// data are only checked for their checksums and kinds (no critical chunk but IHDR): what they
// hold is the caller's to judge.
//
// A picture of at most `whole_stream_bytes` of pixels whose stream names the largest window is
// inflated in one call, into room given back as soon as the picture is read; a larger one, one
// that call cannot vouch for, or one a target reduces on its way in (which never holds the
// picture at its full size) is inflated many rows at a time.
inline constexpr std::uint64_t kWholeStreamBytes = std::uint64_t{64} << 20;
PlainRowsOutcome read_plain_rgba8_rows(std::string_view file, std::uint32_t width, std::uint32_t height,
                                       RasterTarget& target, std::uint64_t whole_stream_bytes = kWholeStreamBytes);

}  // namespace norvex::core
