#include "core/collation.hpp"

#include <unicode/ucol.h>

#include "core/utf16.hpp"

namespace norvex::core {
namespace {

struct Collator {
  UCollator* handle = nullptr;
  std::string failure;
};

const Collator& en_us_collator() {
  static const Collator collator = [] {
    Collator built;
    UErrorCode status = U_ZERO_ERROR;
    built.handle = ucol_open("en_US", &status);
    if (U_FAILURE(status) || built.handle == nullptr) {
      built.handle = nullptr;
      built.failure = std::string("the built-in collation data does not provide en-US collation (") +
                      u_errorName(status) + ")";
    }
    return built;
  }();
  return collator;
}

}  // namespace

std::expected<std::string, std::string> en_us_collation_key(std::string_view utf8) {
  const Collator& collator = en_us_collator();
  if (collator.handle == nullptr) return std::unexpected(collator.failure);
  if (utf8.size() > 0x3FFFFFFF) return std::unexpected(std::string("text too long for en-US collation"));
  const std::u16string units = utf8_to_utf16(utf8);
  const auto* source = reinterpret_cast<const UChar*>(units.data());
  const auto length = static_cast<std::int32_t>(units.size());
  std::string key(units.size() * 2 + 16, '\0');
  std::int32_t needed = ucol_getSortKey(collator.handle, source, length, reinterpret_cast<std::uint8_t*>(key.data()),
                                        static_cast<std::int32_t>(key.size()));
  if (needed > static_cast<std::int32_t>(key.size())) {
    key.resize(static_cast<std::size_t>(needed));
    needed = ucol_getSortKey(collator.handle, source, length, reinterpret_cast<std::uint8_t*>(key.data()), needed);
  }
  if (needed <= 0) return std::unexpected(std::string("en-US collation produced no sort key"));
  // The key ends in a zero byte, which never orders two keys differently.
  key.resize(static_cast<std::size_t>(needed) - 1);
  return key;
}

}  // namespace norvex::core
