#pragma once

// What the text outline writer needs of the SVG writer, which implements it: the render's
// output limit and caches, its number formatting and bounded appends, the path writer of one
// line and the paint attributes of the command's brush. A service that fails keeps its own
// error; the outline writer then answers ServiceError and the SVG writer returns that error
// unchanged.

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace norvex::text::truetype_text::outline {

// A service failed; its error is held by the services.
struct ServiceFailed {};

template <class T>
using ServiceResult = std::expected<T, ServiceFailed>;

struct OutlinePoint {
  float x = 0;
  float y = 0;
};

// The path data writer of one line: it adds the line's offsets to every point, formats the
// numbers and appends the command under its budget. Once it holds an error it writes nothing.
class GlyphPathWriter {
 public:
  virtual ~GlyphPathWriter() = default;
  virtual void write(char letter, std::span<const OutlinePoint> points) = 0;
  virtual bool failed() const = 0;
  virtual std::string_view path_data() const = 0;
};

struct ShapingData;

// The cache of one render the outlines use: prepared shaping data by (path, face index), over
// the font file bytes the process shares (sfnt/font_file_bytes.hpp). Created empty with the
// render and dropped with it.
struct OutlineFontCaches {
  std::map<std::pair<std::string, std::uint32_t>, std::shared_ptr<ShapingData>> shaping;
};

class OutlineServices {
 public:
  virtual ~OutlineServices() = default;
  virtual std::uint64_t output_limit() const = 0;
  virtual OutlineFontCaches& caches() = 0;
  // CR LF and lone CR become LF, under the limit.
  virtual ServiceResult<std::string> normalize_line_breaks(std::string_view text, std::uint64_t limit) = 0;
  // Appends when the new length is at most the limit; otherwise the buffer stays unchanged.
  virtual ServiceResult<void> append_within_limit(std::string& buffer, std::string_view bytes,
                                                  std::uint64_t limit) = 0;
  // The shortest text that reads back to the value; a non-finite value fails.
  virtual ServiceResult<std::string> format_number(double value) = 0;
  virtual std::unique_ptr<GlyphPathWriter> line_writer(double x_offset, double y_offset, std::uint64_t command,
                                                       std::uint64_t budget) = 0;
  // The fill attributes of the command's brush, beginning with a blank.
  virtual ServiceResult<std::string> paint_attributes(std::uint64_t command) = 0;
};

}  // namespace norvex::text::truetype_text::outline
