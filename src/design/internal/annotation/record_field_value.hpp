#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace norvex::design::internal::annotation {

// One field of a schematic record as the raw-source readers hold it: its key upper-cased in
// ASCII (for matching), the key as written and the value.
struct KeyedRecordField {
  std::string upper_key;
  std::string key;
  std::string value;
};

// The value of the last field whose key equals `key` ignoring ASCII case, pipe substitutes
// restored; none without such a field.
std::optional<std::string> find_record_field_value(std::span<const KeyedRecordField> fields, std::string_view key);

}  // namespace norvex::design::internal::annotation
