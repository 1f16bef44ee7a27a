#pragma once

// The id of a compiled schematic graph row: nearly always the 36-character text of a stable
// identity, which is too long for a short string and stands once in every row. The text is
// held in the row itself, so a row's id costs no allocation of its own; a longer text (which
// only rows built by hand carry) is kept in a block of its own. It is a view of its own bytes,
// so it reads, compares, hashes and prints as a text wherever a view is taken, and it converts
// to an owned text where one is asked for.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace norvex::core::json_read {
class ReadContext;
}  // namespace norvex::core::json_read

namespace norvex::design::json_output {

class GraphRowId : public std::string_view {
 public:
  // The longest text held in place: a stable identity's text, with room to spare.
  static constexpr std::size_t kInlineBytes = 40;

  GraphRowId() = default;
  GraphRowId(std::string_view text) { hold(text); }
  GraphRowId(const char* text) : GraphRowId(std::string_view(text)) {}
  GraphRowId(const std::string& text) : GraphRowId(std::string_view(text)) {}
  GraphRowId(const GraphRowId& other) : std::string_view() { hold(other); }
  GraphRowId(GraphRowId&& other) noexcept : std::string_view() { take(other); }
  GraphRowId& operator=(const GraphRowId& other) {
    if (this != &other) {
      GraphRowId copy(other);
      release();
      take(copy);
    }
    return *this;
  }
  GraphRowId& operator=(GraphRowId&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~GraphRowId() { release(); }

  std::string_view view() const { return *this; }
  operator std::string() const { return std::string(view()); }

 private:
  // A view of the id's own bytes only: nothing may move it elsewhere.
  using std::string_view::remove_prefix;
  using std::string_view::remove_suffix;
  using std::string_view::swap;

  bool held_apart() const { return size() > kInlineBytes; }
  void point_at(const char* text, std::size_t size) { static_cast<std::string_view&>(*this) = {text, size}; }
  void hold(std::string_view text) {
    if (text.size() <= kInlineBytes) {
      if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());  // an empty view may hold no bytes
      point_at(bytes_, text.size());
      return;
    }
    char* apart = new char[text.size()];
    std::memcpy(apart, text.data(), text.size());
    point_at(apart, text.size());
  }
  // Takes the other's text, which is left empty.
  void take(GraphRowId& other) noexcept {
    if (other.held_apart()) {
      point_at(other.data(), other.size());
    } else {
      std::memcpy(bytes_, other.bytes_, other.size());
      point_at(bytes_, other.size());
    }
    other.point_at(nullptr, 0);
  }
  void release() noexcept {
    if (held_apart()) delete[] data();
    point_at(nullptr, 0);
  }

  // The text when it is short enough, as every stable identity's is; a longer one is held
  // apart, in a block of its own.
  char bytes_[kInlineBytes] = {};
};

// Read as the text it is, with the failures of a text: found through the type by the described
// rows' reader.
template <class In>
bool read_field_value(In&& in, GraphRowId& out, core::json_read::ReadContext& ctx) {
  std::string text;
  if (!read_value(in, text, ctx)) return false;
  out = GraphRowId(text);
  return true;
}

}  // namespace norvex::design::json_output
