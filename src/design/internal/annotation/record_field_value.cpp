/*
 * Looks up a record field by key, scanning from the back so that the last of several equal keys
 * wins.
 */
#include "design/internal/annotation/record_field_value.hpp"

#include "core/windows_1252.hpp"

namespace norvex::design::internal::annotation {

std::optional<std::string> find_record_field_value(std::span<const KeyedRecordField> fields, std::string_view key) {
  std::string wanted(key);
  // Stored keys are already upper-cased in ASCII, so raising the wanted key once allows plain
  // comparison.
  for (char& c : wanted) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
    if (field->upper_key == wanted) return core::unescape_pipe_characters(field->value);
  }
  return std::nullopt;
}

}  // namespace norvex::design::internal::annotation
