// Fuzz target: the tolerant JSON reader of system documents gives a value or its one error for
// any bytes, whatever their nesting, numbers or escapes. The first byte chooses whether the
// root's "version" and "modified" members keep their texts, as core.json is read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "multiboard/mbsdoc/json/lenient_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace norvex::multiboard::mbsdoc;
  if (size < 1) return 0;
  static constexpr std::array<std::string_view, 2> kTextMembers{"version", "modified"};
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto value = (data[0] & 1) != 0 ? parse_lenient_json(text, kTextMembers) : parse_lenient_json(text);
  if (!value) (void)value.error().message;
  return 0;
}
