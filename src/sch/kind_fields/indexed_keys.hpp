#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace norvex::sch {

// The index behind a key of an indexed family such as DesImp7 or ModelDatafile+3: the key
// must begin with the stem (ASCII case ignored) and continue with decimal digits, one
// leading "+" allowed. Nothing when the key is not of the family; `overflow` is set when the
// digits exceed 64 bits.
struct IndexedKeyMatch {
  std::uint64_t index = 0;
  bool overflow = false;
};
std::optional<IndexedKeyMatch> match_indexed_key(std::string_view key, std::string_view stem,
                                                 bool allow_plus);

// The key without a leading "%UTF8%" twin prefix, compared without regard to ASCII case.
std::string_view strip_utf8_prefix_ignore_case(std::string_view key);

}  // namespace norvex::sch
