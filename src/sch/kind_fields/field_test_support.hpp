#pragma once

// Helpers for the tests of the record kinds: records written as "|Key=Value|Key=Value" and the
// parts of an InvalidValue error.

#include <string>
#include <string_view>
#include <variant>

#include "sch/fields/raw_fields.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch::testing {

inline RawFields record(std::string_view text) {
  FieldList pairs;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '|') {
      ++at;
      continue;
    }
    std::size_t end = text.find('|', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view field = text.substr(at, end - at);
    const std::size_t eq = field.find('=');
    pairs.emplace_back(std::string(field.substr(0, eq)),
                       eq == std::string_view::npos ? std::string() : std::string(field.substr(eq + 1)));
    at = end;
  }
  return RawFields::from_pairs(std::move(pairs));
}

inline std::string text_of(const RawFields& fields) {
  std::string out;
  for (const auto& [key, value] : fields.fields()) out.append("|").append(key).append("=").append(value);
  return out;
}

// "field: reason" of an InvalidValue, or the structured form of any other error.
inline std::string invalid_value_text(const SchError& error) {
  if (const auto* e = std::get_if<SchError::InvalidValue>(&error.kind)) return e->field + ": " + e->reason;
  return error.structured();
}

template <class T>
std::string failure_of(const SchResult<T>& result) {
  return result ? std::string("no failure") : invalid_value_text(result.error());
}

}  // namespace norvex::sch::testing
