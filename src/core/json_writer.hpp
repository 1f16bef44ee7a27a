#pragma once

// The one JSON writer. A value goes to a sink piece by piece, so that a caller can measure
// the output before building it, or stop at a byte limit, with the very code that writes it.
// A sink offers `bool write(std::string_view piece)`; false stops the writing. Only the few
// sources that write JSON include this header.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace norvex::core {

enum class JsonLayout {
  Compact,  // no white space between tokens
  Pretty,   // one member or item per line, two spaces per level, ": " after each key
};

// A string literal with the standard escapes; other control characters as \u00xx. Runs of
// characters that need no escape go to the sink as one piece.
template <class Sink>
bool write_json_string(Sink& sink, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  if (!sink.write("\"")) return false;
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    if (i > run_start && !sink.write(text.substr(run_start, i - run_start))) return false;
    run_start = i + 1;
    char escape[6] = {'\\', 0, 0, 0, 0, 0};
    std::size_t length = 2;
    switch (c) {
      case '"': escape[1] = '"'; break;
      case '\\': escape[1] = '\\'; break;
      case '\b': escape[1] = 'b'; break;
      case '\t': escape[1] = 't'; break;
      case '\n': escape[1] = 'n'; break;
      case '\f': escape[1] = 'f'; break;
      case '\r': escape[1] = 'r'; break;
      default:
        escape[1] = 'u';
        escape[2] = '0';
        escape[3] = '0';
        escape[4] = kHex[c >> 4];
        escape[5] = kHex[c & 0xF];
        length = 6;
    }
    if (!sink.write(std::string_view(escape, length))) return false;
  }
  if (run_start < text.size() && !sink.write(text.substr(run_start))) return false;
  return sink.write("\"");
}

namespace json_writer_detail {

template <class Sink>
bool write_line_start(Sink& sink, bool first, JsonLayout layout, std::size_t level) {
  if (layout == JsonLayout::Compact) return first || sink.write(",");
  if (!sink.write(first ? "\n" : ",\n")) return false;
  for (std::size_t i = 0; i < level; ++i) {
    if (!sink.write("  ")) return false;
  }
  return true;
}

template <class Sink>
bool write_close(Sink& sink, std::string_view bracket, JsonLayout layout, std::size_t level) {
  if (layout == JsonLayout::Pretty) {
    if (!sink.write("\n")) return false;
    for (std::size_t i = 0; i < level; ++i) {
      if (!sink.write("  ")) return false;
    }
  }
  return sink.write(bracket);
}

}  // namespace json_writer_detail

// The value `level` levels in; empty arrays and objects are [] and {}; no final newline.
template <class Sink>
bool write_json_value(Sink& sink, const JsonValue& value, JsonLayout layout, std::size_t level = 0) {
  using json_writer_detail::write_close;
  using json_writer_detail::write_line_start;
  if (value.is_null()) return sink.write("null");
  if (value.is_bool()) return sink.write(value.as_bool() ? "true" : "false");
  if (value.is_number()) return sink.write(value.number_text());
  if (value.is_string()) return write_json_string(sink, value.as_string());
  if (value.is_array()) {
    const auto& items = value.as_array();
    if (!sink.write("[")) return false;
    if (items.empty()) return sink.write("]");
    bool first = true;
    for (const auto& item : items) {
      if (!write_line_start(sink, first, layout, level + 1)) return false;
      first = false;
      if (!write_json_value(sink, item, layout, level + 1)) return false;
    }
    return write_close(sink, "]", layout, level);
  }
  const auto& members = value.as_object();
  if (!sink.write("{")) return false;
  if (members.empty()) return sink.write("}");
  bool first = true;
  for (const auto& [name, item] : members) {
    if (!write_line_start(sink, first, layout, level + 1)) return false;
    first = false;
    if (!write_json_string(sink, name) || !sink.write(layout == JsonLayout::Pretty ? ": " : ":") ||
        !write_json_value(sink, item, layout, level + 1)) {
      return false;
    }
  }
  return write_close(sink, "}", layout, level);
}

// The sink that appends every piece to a string.
class JsonStringSink {
 public:
  explicit JsonStringSink(std::string& out) : out_(out) {}
  bool write(std::string_view piece) {
    out_.append(piece);
    return true;
  }

 private:
  std::string& out_;
};

}  // namespace norvex::core
