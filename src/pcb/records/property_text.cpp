/*
 * Reads keys and values out of property text as views, without copying. Two functions advance a
 * caller's iterator, so a search resumes after the last match, while the third splits a single
 * field and reports where its value lies.
 */
#include "pcb/records/property_text.hpp"

#include "core/unicode_text.hpp"

namespace norvex::pcb {

std::optional<std::pair<std::string_view, std::string_view>> next_property_pair(PropertyPairIter& iter) {
  const auto field = iter.next();
  if (!field) return std::nullopt;
  return std::pair{field->key, field->value};
}

std::optional<std::string_view> find_property_bytes(PropertyPairIter& iter, std::string_view wanted_key) {
  const std::string_view wanted = trim_ascii_space(wanted_key);
  while (const auto field = iter.next()) {
    if (core::ascii_equal_ignore_case(trim_ascii_space(field->key), wanted)) return field->value;
  }
  return std::nullopt;
}

std::optional<LinePropertyField> split_line_property_field(std::string_view field) {
  const std::string_view trimmed = trim_line_breaks(field);
  if (trimmed.empty()) return std::nullopt;
  // The first "=" separates key and value; later ones stay in the value.
  const std::size_t eq = trimmed.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  const std::size_t lead = static_cast<std::size_t>(trimmed.data() - field.data());
  const std::string_view raw_value = trimmed.substr(eq + 1);
  const std::string_view value = trim_line_breaks(raw_value);
  LinePropertyField out;
  out.key = trim_line_breaks(trimmed.substr(0, eq));
  out.value = value;
  // Both trims return views into the field, so pointer differences give offsets. For
  // "\r\nKEY=\rvalue" this is 2 + 3 + 1 + 1 = 7.
  out.value_start = lead + eq + 1 + static_cast<std::size_t>(value.data() - raw_value.data());
  out.value_end = out.value_start + value.size();
  return out;
}

}  // namespace norvex::pcb
