#pragma once

// The id of a compiled schematic graph row: nearly always the 36-character text of a stable
// identity, which is too long for a short string and stands once in every row. The text is
// held in the row itself, with its length in the last byte, so a row's id costs no allocation
// of its own and no more room than its text needs; a longer text (which only rows built by hand
// carry) is kept in a block of its own. It reads, compares, hashes and prints as its text, a
// view of which it gives wherever one is taken, and it converts to an owned text where one is
// asked for.

#include <compare>
#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace norvex::core::json_read {
class ReadContext;
}  // namespace norvex::core::json_read

namespace norvex::design::json_output {

class alignas(8) GraphRowId {
 public:
  using size_type = std::size_t;
  using const_iterator = std::string_view::const_iterator;
  static constexpr size_type npos = std::string_view::npos;
  // The longest text held in place: a stable identity's text, with room to spare.
  static constexpr size_type kInlineBytes = 39;

  GraphRowId() = default;
  GraphRowId(std::string_view text) { hold(text); }
  GraphRowId(const char* text) : GraphRowId(std::string_view(text)) {}
  GraphRowId(const std::string& text) : GraphRowId(std::string_view(text)) {}
  // A copy keeps the other's mark of a plain text (below) along with its text.
  GraphRowId(const GraphRowId& other) {
    if (other.held_apart()) {
      hold(other.view());
    } else {
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    }
  }
  GraphRowId(GraphRowId&& other) noexcept { take(other); }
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

  // An id whose maker knows that no byte of its text needs an escape in JSON, as a stable
  // identity's hyphenated hex text: the id keeps that mark (in place of a text held apart it is
  // dropped), and its writers take the text as it stands, without testing it again.
  static GraphRowId of_plain_text(std::string_view text) {
    GraphRowId id(text);
    if (!text.empty() && !id.held_apart()) id.bytes_[kLengthAt] |= kPlainMark;
    return id;
  }
  bool known_plain() const noexcept { return !held_apart() && (bytes_[kLengthAt] & kPlainMark) != 0; }

  std::string_view view() const noexcept {
    if (held_apart()) {
      const Apart held = apart();
      return {held.text, held.size};
    }
    return {reinterpret_cast<const char*>(bytes_), static_cast<size_type>(bytes_[kLengthAt] & ~kPlainMark)};
  }
  operator std::string_view() const noexcept { return view(); }
  explicit operator std::string() const { return std::string(view()); }

  // The reading members of the text, as std::string_view has them.
  size_type size() const noexcept { return view().size(); }
  size_type length() const noexcept { return size(); }
  bool empty() const noexcept { return bytes_[kLengthAt] == 0; }
  const char* data() const noexcept { return view().data(); }
  const_iterator begin() const noexcept { return view().begin(); }
  const_iterator end() const noexcept { return view().end(); }
  char operator[](size_type k) const { return view()[k]; }
  char front() const { return view().front(); }
  char back() const { return view().back(); }
  std::string_view substr(size_type at = 0, size_type count = npos) const { return view().substr(at, count); }
  size_type find(std::string_view part, size_type at = 0) const { return view().find(part, at); }
  size_type find(char c, size_type at = 0) const { return view().find(c, at); }
  size_type rfind(std::string_view part, size_type at = npos) const { return view().rfind(part, at); }
  size_type rfind(char c, size_type at = npos) const { return view().rfind(c, at); }
  bool starts_with(std::string_view part) const { return view().starts_with(part); }
  bool starts_with(char c) const { return view().starts_with(c); }
  bool ends_with(std::string_view part) const { return view().ends_with(part); }
  bool ends_with(char c) const { return view().ends_with(c); }
  int compare(std::string_view other) const { return view().compare(other); }

  // Compared as its text with anything that reads as one (another id among them): one
  // comparison, so that none has two ways to convert.
  friend bool operator==(const GraphRowId& a, std::string_view b) { return a.view() == b; }
  friend std::strong_ordering operator<=>(const GraphRowId& a, std::string_view b) { return a.view() <=> b; }
  friend std::ostream& operator<<(std::ostream& out, const GraphRowId& id);

 private:
  // The text held apart: its block and its length.
  struct Apart {
    const char* text;
    size_type size;
  };
  static constexpr size_type kLengthAt = kInlineBytes;
  // The length byte of a text held apart, which no text held in place has.
  static constexpr unsigned char kHeldApart = 0xff;
  // The bit of the length byte that marks a plain text held in place, above every length.
  static constexpr unsigned char kPlainMark = 0x40;
  static_assert(kInlineBytes < kPlainMark && kInlineBytes < kHeldApart && sizeof(Apart) <= kInlineBytes);

  bool held_apart() const noexcept { return bytes_[kLengthAt] == kHeldApart; }
  Apart apart() const noexcept {
    Apart held;
    std::memcpy(&held, bytes_, sizeof held);
    return held;
  }
  void hold(std::string_view text) {
    if (text.size() <= kInlineBytes) {
      if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());  // an empty view may hold no bytes
      bytes_[kLengthAt] = static_cast<unsigned char>(text.size());
      return;
    }
    char* apart = new char[text.size()];
    std::memcpy(apart, text.data(), text.size());
    const Apart held{apart, text.size()};
    std::memcpy(bytes_, &held, sizeof held);
    bytes_[kLengthAt] = kHeldApart;
  }
  // Takes the other's text, which is left empty.
  void take(GraphRowId& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.bytes_[kLengthAt] = 0;
  }
  void release() noexcept {
    if (held_apart()) delete[] apart().text;
    bytes_[kLengthAt] = 0;
  }

  // The text when it is short enough, as every stable identity's is, or where a longer one is
  // held apart; the last byte is the length (with the plain mark), or the mark of a text held
  // apart.
  unsigned char bytes_[kInlineBytes + 1] = {};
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
