#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "sch/fields/raw_fields.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch::testing {

// A record's fields from key/value pairs, in order.
inline RawFields fields_of(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
  core::FieldList list;
  for (const auto& [key, value] : pairs) list.emplace_back(std::string(key), std::string(value));
  return RawFields::from_pairs(std::move(list));
}

// The fields as "Key=Value" joined with "|", in order: short enough to compare whole records.
inline std::string dump(const RawFields& fields) {
  std::string out;
  for (const auto& [key, value] : fields.fields()) {
    if (!out.empty()) out += '|';
    out += key;
    out += '=';
    out += value;
  }
  return out;
}

// "field: reason" of an InvalidValue, else the error's structured form.
inline std::string invalid_reason(const SchError& error) {
  const auto* invalid = std::get_if<SchError::InvalidValue>(&error.kind);
  return invalid ? invalid->field + ": " + invalid->reason : error.structured();
}

}  // namespace norvex::sch::testing
