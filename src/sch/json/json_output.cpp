/*
 * Renders a tree by running the same writer twice, first to count bytes against the limit, then to
 * fill a string reserved at that count; the layout must match in both passes.
 */
#include "sch/json/json_output.hpp"

#include "core/checked_reserve.hpp"
#include "core/json_writer.hpp"

namespace norvex::sch::json {

std::expected<std::string, JsonOutputTooLarge> render_pretty_json_bounded(const core::JsonValue& value,
                                                                          std::uint64_t limit) {
  InteropJsonByteCounter counter(limit);
  if (!core::write_json_value(counter, value, core::JsonLayout::Pretty)) {
    // With limit 5, "abc\ndef" has 4 bytes accepted when its two-byte escape is refused, so 6 is
    // reported.
    return std::unexpected(JsonOutputTooLarge{counter.attempted(), limit});
  }
  std::string out;
  core::reserve_bounded(out, static_cast<std::size_t>(counter.committed()));
  core::JsonStringSink buffer(out);
  core::write_json_value(buffer, value, core::JsonLayout::Pretty);
  return out;
}

}  // namespace norvex::sch::json
