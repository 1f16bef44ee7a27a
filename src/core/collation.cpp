#include "core/collation.hpp"

#include <unicode/ucol.h>
#include <unicode/uvernum.h>

#include "core/utf16.hpp"
#include "platform/shared_library.hpp"

namespace norvex::core {
namespace {

// The collation half of the Unicode library is opened when the first text is collated: the
// program's other commands never collate, and binding its symbols cost each of them a quarter of
// its start. Its functions carry the library's version in their names, as the headers give them.
#define NORVEX_COLLATION_TEXT(name) NORVEX_COLLATION_TEXT_OF(name)
#define NORVEX_COLLATION_TEXT_OF(name) #name

struct Collator {
  decltype(&ucol_getSortKey) sort_key = nullptr;
  UCollator* handle = nullptr;
  std::string failure;
};

const Collator& en_us_collator() {
  static const Collator collator = [] {
    Collator built;
    auto library = platform::SharedLibrary::open("libicui18n.so." NORVEX_COLLATION_TEXT(U_ICU_VERSION_MAJOR_NUM));
    decltype(&ucol_open) open = nullptr;
    std::string error;
    if (library) {
      library->bind(NORVEX_COLLATION_TEXT(ucol_open), open, error);
      library->bind(NORVEX_COLLATION_TEXT(ucol_getSortKey), built.sort_key, error);
    } else {
      error = std::move(library.error());
    }
    if (!error.empty()) {
      built.failure = "the collation library cannot be loaded (" + error + ")";
      return built;
    }
    UErrorCode status = U_ZERO_ERROR;
    built.handle = open("en_US", &status);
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
  std::int32_t needed = collator.sort_key(collator.handle, source, length, reinterpret_cast<std::uint8_t*>(key.data()),
                                        static_cast<std::int32_t>(key.size()));
  if (needed > static_cast<std::int32_t>(key.size())) {
    key.resize(static_cast<std::size_t>(needed));
    needed = collator.sort_key(collator.handle, source, length, reinterpret_cast<std::uint8_t*>(key.data()), needed);
  }
  if (needed <= 0) return std::unexpected(std::string("en-US collation produced no sort key"));
  // The key ends in a zero byte, which never orders two keys differently.
  key.resize(static_cast<std::size_t>(needed) - 1);
  return key;
}

}  // namespace norvex::core
