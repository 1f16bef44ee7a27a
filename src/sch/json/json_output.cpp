#include "sch/json/json_output.hpp"

#include "core/checked_reserve.hpp"
#include "core/json_writer.hpp"

namespace norvex::sch::json {

namespace {

class CountingSink {
 public:
  explicit CountingSink(InteropJsonByteCounter& counter) : counter_(counter) {}
  bool write(std::string_view piece) { return counter_.write(piece.size()).has_value(); }

 private:
  InteropJsonByteCounter& counter_;
};

}  // namespace

std::expected<std::string, JsonOutputTooLarge> render_pretty_json_bounded(const core::JsonValue& value,
                                                                          std::uint64_t limit) {
  InteropJsonByteCounter counter(limit);
  CountingSink counting(counter);
  if (!core::write_json_value(counting, value, core::JsonLayout::Pretty)) {
    return std::unexpected(JsonOutputTooLarge{counter.attempted(), limit});
  }
  std::string out;
  core::reserve_bounded(out, static_cast<std::size_t>(counter.committed()));
  core::JsonStringSink buffer(out);
  core::write_json_value(buffer, value, core::JsonLayout::Pretty);
  return out;
}

}  // namespace norvex::sch::json
