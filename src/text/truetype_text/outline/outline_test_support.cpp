/*
 * Stands in for the SVG writer's services in memory. Numbers pass through shortest_number, which
 * refuses non-finite values; the path writer then latches its failed flag, while a service leaves
 * a name in last_failure and returns ServiceFailed.
 */
#include "text/truetype_text/outline/outline_test_support.hpp"

#include <fmt/format.h>

#include <cmath>

namespace norvex::text::truetype_text::outline::testing {

std::optional<std::string> shortest_number(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // Negative zero also compares equal to 0, so it is written "0" and not "-0".
  if (value == 0) return std::string("0");
  return fmt::format("{}", value);
}

void TestPathWriter::write(char letter, std::span<const OutlinePoint> points) {
  if (failed_) return;
  std::string command(1, letter);
  for (const OutlinePoint& p : points) {
    // The point is widened before the offset is added, so the sum is not rounded to single
    // precision.
    const auto x = shortest_number(double{p.x} + x_offset_);
    const auto y = shortest_number(double{p.y} + y_offset_);
    if (!x || !y) {
      failed_ = true;
      return;
    }
    command += " " + *x + " " + *y;
  }
  // The command is complete before it is counted, so the data never ends in half a command: "M 1
  // 2" takes 5 bytes, fits a budget of 5 and fails one of 4.
  if (data_.size() + command.size() > budget_) {
    failed_ = true;
    return;
  }
  data_ += command;
}

ServiceResult<std::string> TestOutlineServices::normalize_line_breaks(std::string_view text, std::uint64_t limit) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Tested before each output byte, so CR LF counts once: "a\r\nb" fits a limit of 3.
    if (out.size() >= limit) {
      last_failure = "AllocationLimit";
      return std::unexpected(ServiceFailed{});
    }
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

ServiceResult<void> TestOutlineServices::append_within_limit(std::string& buffer, std::string_view bytes,
                                                             std::uint64_t limit) {
  if (buffer.size() + bytes.size() > limit) {
    last_failure = "AllocationLimit";
    return std::unexpected(ServiceFailed{});
  }
  buffer += bytes;
  return {};
}

ServiceResult<std::string> TestOutlineServices::format_number(double value) {
  auto text = shortest_number(value);
  if (!text) {
    last_failure = "DerivedValue";
    return std::unexpected(ServiceFailed{});
  }
  return *text;
}

std::unique_ptr<GlyphPathWriter> TestOutlineServices::line_writer(double x_offset, double y_offset, std::uint64_t,
                                                                  std::uint64_t budget) {
  return std::make_unique<TestPathWriter>(x_offset, y_offset, budget);
}

ServiceResult<std::string> TestOutlineServices::paint_attributes(std::uint64_t) { return std::string(" fill=\"#000\""); }

}  // namespace norvex::text::truetype_text::outline::testing
