#include "pcb/records/property_text.hpp"

#include "core/unicode_text.hpp"

namespace norvex::pcb {
namespace {

bool is_line_break(char c) { return c == '\r' || c == '\n'; }

}  // namespace

bool is_property_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

std::string_view trim_ascii_space(std::string_view bytes) { return core::trim_by(bytes, is_property_space); }

std::string_view trim_property_value(std::string_view bytes) {
  bytes = trim_ascii_space(bytes);
  bytes = core::trim_by(bytes, [](char c) { return c == '\0'; });
  return trim_ascii_space(bytes);
}

std::string_view trim_line_breaks(std::string_view bytes) { return core::trim_by(bytes, is_line_break); }

std::string_view trim_property_slice(std::string_view bytes, PropertyTrim mode) {
  switch (mode) {
    case PropertyTrim::TrimAscii: return trim_ascii_space(bytes);
    case PropertyTrim::TrimAsciiNul: return trim_property_value(bytes);
    case PropertyTrim::TrimLineBreaks: return trim_line_breaks(bytes);
    case PropertyTrim::Raw:
    case PropertyTrim::TrimKey: break;
  }
  return bytes;
}

std::optional<std::pair<std::string_view, std::string_view>> next_property_pair(PropertyPairIter& iter) {
  while (!iter.finished) {
    std::string_view field;
    const std::size_t bar = iter.rest.find('|');
    if (bar == std::string_view::npos) {
      field = iter.rest;
      iter.rest = {};
      iter.finished = true;
    } else {
      field = iter.rest.substr(0, bar);
      iter.rest.remove_prefix(bar + 1);
    }
    field = trim_property_slice(field, iter.trim);
    if (field.empty()) continue;
    const std::size_t eq = field.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = field.substr(0, eq);
    std::string_view value = field.substr(eq + 1);
    if (iter.trim == PropertyTrim::TrimKey) {
      key = trim_ascii_space(key);
      if (key.empty()) continue;
    } else {
      key = trim_property_slice(key, iter.trim);
      value = trim_property_slice(value, iter.trim);
    }
    return std::pair{key, value};
  }
  return std::nullopt;
}

std::optional<std::string_view> find_property_bytes(PropertyPairIter& iter, std::string_view wanted_key) {
  const std::string_view wanted = trim_ascii_space(wanted_key);
  while (auto pair = next_property_pair(iter)) {
    if (core::ascii_equal_ignore_case(trim_ascii_space(pair->first), wanted)) return pair->second;
  }
  return std::nullopt;
}

std::optional<LinePropertyField> split_line_property_field(std::string_view field) {
  const std::string_view trimmed = trim_line_breaks(field);
  if (trimmed.empty()) return std::nullopt;
  const std::size_t eq = trimmed.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  const std::size_t lead = static_cast<std::size_t>(trimmed.data() - field.data());
  const std::string_view raw_value = trimmed.substr(eq + 1);
  const std::string_view value = trim_line_breaks(raw_value);
  LinePropertyField out;
  out.key = trim_line_breaks(trimmed.substr(0, eq));
  out.value = value;
  out.value_start = lead + eq + 1 + static_cast<std::size_t>(value.data() - raw_value.data());
  out.value_end = out.value_start + value.size();
  return out;
}

}  // namespace norvex::pcb
