/*
 * Turns the bytes of one text in a tolerant JSON dialect into a value tree or an error. The bytes
 * are first brought to valid UTF-8, then a single-use reader walks them by recursive descent,
 * moving a byte offset and a code point count together. Where a value is wanted, a closing bracket
 * or the end of the text comes back as a marker, which the enclosing container accepts or refuses.
 * Nesting depth and the size of the values built are counted on the way, so that either limit
 * stops the read early.
 */
#include "multiboard/mbsdoc/json/lenient_reader.hpp"

#include <fmt/format.h>

#include <limits>
#include <unordered_set>

#include "core/unicode_tables/unicode_tables.hpp"
#include "core/unicode_text.hpp"
#include "multiboard/mbsdoc/json/lenient_number.hpp"
#include "multiboard/mbsdoc/json/text_utilities.hpp"
#include "platform/forward_error.hpp"

namespace norvex::multiboard::mbsdoc {

// ASCII is decided here and other code points by a table. Constructor names take just these
// characters, while unquoted property names take '$' and '_' as well.
bool is_letter_or_digit(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return core::unicode_tables::is_bmp_letter_or_digit_15_0(c);
}

namespace {

// The member text: the byte order mark chooses the encoding, and every ill-formed piece reads
// as U+FFFD. Well-formed UTF-8 without a mark is read where it lies.
struct DecodedText {
  // Filled when the bytes had to be converted. Otherwise it stays empty and text views the
  // caller's bytes.
  std::string owned;
  std::string_view text;
};

DecodedText decode_member_text(std::string_view bytes) {
  const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  DecodedText out;
  // The four-byte marks are tested before the two-byte ones, because FF FE 00 00 also begins with
  // FF FE and would be taken for UTF-16. Marks that contain NUL need an explicit length, or the
  // literal would end at the NUL.
  if (bytes.size() >= 3 && starts("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
  } else if (bytes.size() >= 4 && starts(std::string_view("\xFF\xFE\x00\x00", 4))) {
    out.owned = decode_utf32_bytes(bytes.substr(4), core::ByteOrder::Little);
    out.text = out.owned;
    return out;
  } else if (bytes.size() >= 4 && starts(std::string_view("\x00\x00\xFE\xFF", 4))) {
    out.owned = decode_utf32_bytes(bytes.substr(4), core::ByteOrder::Big);
    out.text = out.owned;
    return out;
  } else if (bytes.size() >= 2 && (starts("\xFF\xFE") || starts("\xFE\xFF"))) {
    out.owned = decode_utf16_bytes(bytes.substr(2), starts("\xFF\xFE") ? core::ByteOrder::Little : core::ByteOrder::Big);
    out.text = out.owned;
    return out;
  }
  // Reached without a mark or after the UTF-8 one. The reader relies on valid UTF-8: it counts
  // code points by their first bytes and looks for ASCII delimiters byte by byte.
  if (core::is_valid_utf8(bytes)) {
    out.text = bytes;
    return out;
  }
  out.owned = core::utf8_lossy(bytes);
  out.text = out.owned;
  return out;
}

// Where a value stands. This decides whether an object is the root, which treats repeated keys
// differently, and whether ')' may directly follow a literal, as it may among constructor
// arguments.
enum class ValueContext { Root, Member, Element, Argument };

// What read_value met in place of a value. '}' has no marker, because read_object looks for it
// before a property name; where a value should start, '}' is an unexpected character.
enum class Marker { None, EndArray, EndConstructor, EndOfInput };

// With a marker other than None the value is a mere default, so callers test the marker before
// they store the value.
struct Item {
  Marker marker = Marker::None;
  LenientJsonValue value;
};

template <class T>
using Read = std::expected<T, LenientJsonError>;

// NUL counts as white space. byte_at and peek also give 0 past the end, so loops must test
// at_end() first to tell the end from a NUL in the text.
constexpr bool is_ascii_white(unsigned char b) { return b == ' ' || (b >= '\t' && b <= '\r') || b == 0; }

bool is_white_space(char32_t c) { return c == 0 || core::is_unicode_white_space(c); }

class LenientJsonReader {
 public:
  LenientJsonReader(std::string_view text, std::span<const std::string_view> text_member_names,
                    std::uint64_t value_byte_limit, std::vector<std::string>* repeated_keys)
      : text_(text),
        text_member_names_(text_member_names),
        value_byte_limit_(value_byte_limit),
        repeated_keys_(repeated_keys) {}

  // Text with nothing but white space and comments gives an empty optional, not an error. The
  // position and the counters are not reset, so a reader serves one call.
  Read<std::optional<LenientJsonValue>> parse() {
    auto item = read_value(ValueContext::Root);
    if (!item) return platform::forward_error(item);
    if (item->marker == Marker::EndOfInput) return std::optional<LenientJsonValue>();
    if (auto ok = require_value(*item, "None"); !ok) return platform::forward_error(ok);
    if (auto ok = charge(sizeof(LenientJsonValue), item->value); !ok) return platform::forward_error(ok);
    if (auto ok = skip_whitespace_and_comments(); !ok) return platform::forward_error(ok);
    // White space and comments may follow the value, and nothing else. A lone ',' also ends here:
    // read_value gives undefined for it and leaves the comma unread.
    if (!at_end()) {
      return fail(fmt::format("Additional text encountered after finished reading JSON content: {}.", current_text()));
    }
    return std::optional<LenientJsonValue>(std::move(item->value));
  }

 private:
  // --- Position ---------------------------------------------------------------------------

  bool at_end() const { return at_ >= text_.size(); }
  unsigned char byte_at(std::size_t i) const { return i < text_.size() ? static_cast<unsigned char>(text_[i]) : 0; }
  bool byte_is(std::size_t i, char c) const { return i < text_.size() && text_[i] == c; }

  char32_t peek() const {
    const unsigned char b = byte_at(at_);
    if (b < 0x80) return b;
    // The decoder moves the offset it is given, hence the copy.
    std::size_t i = at_;
    return core::next_code_point(text_, i);
  }
  // The code point at the position as text, for messages.
  std::string_view current_text() const {
    std::size_t end = at_;
    core::next_code_point(text_, end);
    return text_.substr(at_, end - at_);
  }
  void advance() {
    if (byte_at(at_) < 0x80) {
      ++at_;
    } else {
      core::next_code_point(text_, at_);
    }
    ++position_;
  }
  // Moves to a byte offset, counting the code points passed over.
  void skip_to(std::size_t end) {
    // Bytes of the form 10xxxxxx continue a code point and are not counted, so the four bytes C3
    // A9 C3 A9 add two to the position.
    for (std::size_t i = at_; i < end; ++i) {
      if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++position_;
    }
    at_ = end;
  }
  // Whether at least n code points remain.
  bool has_code_points(std::size_t n) const {
    std::size_t count = 0;
    for (std::size_t i = at_; i < text_.size() && count < n; ++i) {
      if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++count;
    }
    return count >= n;
  }

  // The record of a kept value and the text it owns (a key's included), added to what the read
  // has built; past the limit the read stops there.
  Read<void> charge(std::uint64_t record, const LenientJsonValue& value, std::uint64_t key_bytes = 0) {
    // A container adds no text here, except a constructor its name, because its members were
    // charged when they were read.
    std::uint64_t text = 0;
    if (value.is_string()) text = value.as_string().size();
    if (value.kind() == LenientJsonValue::Kind::Integer && value.as_integer().is_big()) text = value.as_integer().big().size();
    if (value.kind() == LenientJsonValue::Kind::Constructor) text = value.as_constructor().name.size();
    // The sum is never lowered, not even when a repeated key replaces an earlier value, so it
    // measures what was built and not what is kept. A sum equal to the limit still passes.
    built_ += record + text + key_bytes;
    if (built_ <= value_byte_limit_) return {};
    return std::unexpected(LenientJsonError{
        fmt::format("its values need more than {} bytes, the most one member may build (at position {})",
                    value_byte_limit_, position_),
        std::nullopt, true});
  }

  std::unexpected<LenientJsonError> fail(std::string text) const { return fail_at(std::move(text), position_); }
  // The position is the number of code points already passed. It points just after the faulty
  // character where the caller has stepped over it, and at the character where the caller has
  // merely peeked.
  static std::unexpected<LenientJsonError> fail_at(std::string text, std::size_t position) {
    return std::unexpected(LenientJsonError{fmt::format("{} Position {}.", text, position), std::nullopt});
  }

  // --- White space and comments ---------------------------------------------------------

  Read<void> skip_white_space_only() {
    // ASCII is tested byte by byte and other code points are decoded first. No path fails, which
    // is why callers can drop the result.
    while (!at_end()) {
      const unsigned char b = byte_at(at_);
      if (b < 0x80) {
        if (!is_ascii_white(b)) break;
        ++at_;
        ++position_;
      } else {
        if (!is_white_space(peek())) break;
        advance();
      }
    }
    return {};
  }

  // White space and comments may alternate, so the loop runs until neither is found. A '/' that
  // opens no comment is an error at once, since nothing else in the dialect starts with it.
  Read<void> skip_whitespace_and_comments() {
    for (;;) {
      skip_white_space_only();
      if (at_end() || text_[at_] != '/') return {};
      if (at_ + 1 >= text_.size()) return fail("Unexpected end while parsing comment.");
      const char next = text_[at_ + 1];
      if (next == '*') {
        at_ += 2;
        position_ += 2;
        const std::size_t close = text_.find("*/", at_);
        if (close == std::string_view::npos) {
          skip_to(text_.size());
          return fail("Unexpected end while parsing comment.");
        }
        skip_to(close + 2);
      } else if (next == '/') {
        at_ += 2;
        position_ += 2;
        // The line break is left for the white space skip of the next turn. A comment of this kind
        // may also end with the text.
        const std::size_t line_end = text_.find_first_of("\r\n", at_);
        skip_to(line_end == std::string_view::npos ? text_.size() : line_end);
      } else {
        std::size_t after = at_ + 1;
        const std::size_t begin = after;
        core::next_code_point(text_, after);
        return fail(
            fmt::format("Error parsing comment. Expected: *, got {}.", text_.substr(begin, after - begin)));
      }
    }
  }

  // --- Values ---------------------------------------------------------------------------

  Read<Item> value_item(LenientJsonValue value) { return Item{Marker::None, std::move(value)}; }

  // ']' and ')' are consumed and returned as markers, so that a container sees its close when it
  // is empty or ends in a comma. Whether the close fits is for the caller to judge.
  Read<Item> read_value(ValueContext context) {
    if (auto ok = skip_whitespace_and_comments(); !ok) return platform::forward_error(ok);
    if (at_end()) return Item{Marker::EndOfInput, {}};
    const char32_t c = peek();
    switch (c) {
      case '"':
      case '\'': {
        auto text = read_string(static_cast<char>(c));
        if (!text) return platform::forward_error(text);
        return value_item(LenientJsonValue{std::move(*text)});
      }
      case '{':
        return read_object(context == ValueContext::Root);
      case '[':
        return read_array();
      case ']':
        advance();
        return Item{Marker::EndArray, {}};
      case ')':
        advance();
        return Item{Marker::EndConstructor, {}};
      // A comma where a value should stand means undefined. It stays unread for read_after_item,
      // so "[1,,2]" gives 1, undefined and 2, while "[1,]" gives just 1, because ']' follows the
      // comma.
      case ',':
        return value_item(LenientJsonValue{LenientUndefined{}});
      case 'n':
        return read_null_or_constructor(context);
      case 't':
        return match_literal("true", LenientJsonValue{true}, context);
      case 'f':
        return match_literal("false", LenientJsonValue{false}, context);
      case 'u':
        return match_literal("undefined", LenientJsonValue{LenientUndefined{}}, context);
      case 'N':
        return match_literal("NaN", LenientJsonValue{std::numeric_limits<double>::quiet_NaN()}, context);
      case 'I':
        return match_literal("Infinity", LenientJsonValue{std::numeric_limits<double>::infinity()}, context);
      default:
        break;
    }
    // Must come before the number scan: 'I' is no number character, so the scan would take the '-'
    // alone and fail on the 'I'.
    if (c == '-' && byte_is(at_ + 1, 'I')) {
      return match_literal("-Infinity", LenientJsonValue{-std::numeric_limits<double>::infinity()}, context);
    }
    // A leading '+' starts no number, although the scan takes one further on, as in 1e+5.
    if (c == '-' || c == '.' || (c >= '0' && c <= '9')) {
      auto text = scan_number_text();
      if (!text) return platform::forward_error(text);
      auto number = parse_number_text(*text);
      if (!number) return fail(number.error().message());
      return value_item(std::move(*number));
    }
    return fail(fmt::format("Unexpected character encountered while parsing value: {}.", current_text()));
  }

  // What may directly follow a literal. The end of the text counts, and '/' counts when it opens a
  // comment. "[true)" therefore fails at the literal, while "new D(true)" passes.
  bool is_value_separator(ValueContext context) const {
    if (at_end()) return true;
    const char32_t c = peek();
    if (is_white_space(c) || c == ',' || c == ']' || c == '}') return true;
    if (c == '/') return byte_is(at_ + 1, '/') || byte_is(at_ + 1, '*');
    return c == ')' && context == ValueContext::Argument;
  }

  // Short and wrong texts get different messages: "tru" at the end of the text is an unexpected
  // end, "trux" an error in the true value. "truex" matches and then fails the separator test,
  // with the position already after "true".
  Read<Item> match_literal(std::string_view literal, LenientJsonValue value, ValueContext context) {
    if (!has_code_points(literal.size())) return fail("Unexpected end.");
    if (text_.substr(at_, literal.size()) != literal) return fail(fmt::format("Error parsing {} value.", literal));
    at_ += literal.size();
    position_ += literal.size();
    if (!is_value_separator(context)) return fail(fmt::format("Error parsing {} value.", literal));
    return value_item(std::move(value));
  }

  // Takes the longest run of number characters and leaves its meaning to the number parser, so
  // "1-2" passes here and fails there. These characters are ASCII, so bytes and code points
  // advance alike.
  Read<std::string_view> scan_number_text() {
    const std::size_t begin = at_;
    while (!at_end() && is_number_text_char(byte_at(at_))) ++at_;
    position_ += at_ - begin;
    if (!at_end()) {
      const char32_t c = peek();
      if (!(is_white_space(c) || c == ',' || c == '}' || c == ']' || c == ')' || c == '/')) {
        return fail(fmt::format("Unexpected character encountered while parsing number: {}.", current_text()));
      }
    }
    return text_.substr(begin, at_ - begin);
  }

  // --- Strings --------------------------------------------------------------------------

  Read<std::string> read_string(char delimiter) {
    // Just the delimiter and the backslash end a run, so the other quote character, line breaks
    // and control characters are plain text inside a string.
    advance();
    std::string out;
    for (;;) {
      // A run of plain text is copied at once.
      std::size_t run = at_;
      while (run < text_.size() && text_[run] != delimiter && text_[run] != '\\') ++run;
      // The run can be found byte by byte because no byte of a multi-byte UTF-8 code point equals
      // an ASCII quote or backslash.
      if (run > at_) {
        out.append(text_.substr(at_, run - at_));
        skip_to(run);
      }
      if (at_end()) return fail(fmt::format("Unterminated string. Expected delimiter: {}.", delimiter));
      const char c = text_[at_];
      advance();
      if (c == delimiter) return out;
      // A backslash.
      if (at_end()) return fail(fmt::format("Unterminated string. Expected delimiter: {}.", delimiter));
      const std::size_t escape_begin = at_;
      const char32_t e = peek();
      advance();
      switch (e) {
        case '"':
        case '\'':
        case '/':
        case '\\':
          out.push_back(static_cast<char>(e));
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u':
          if (auto ok = read_escaped_units(out); !ok) return platform::forward_error(ok);
          break;
        default:
          return fail(fmt::format("Bad JSON escape sequence: \\{}.", text_.substr(escape_begin, at_ - escape_begin)));
      }
    }
  }

  // Four hexadecimal digits after "\u".
  Read<char16_t> read_unicode_escape() {
    // Any four code points satisfy this test. A closing quote among them is rejected below as no
    // digit.
    if (!has_code_points(4)) return fail("Unexpected end while parsing Unicode escape sequence.");
    std::size_t end = at_;
    unsigned unit = 0;
    bool hex = true;
    for (int k = 0; k < 4; ++k) {
      const std::size_t begin = end;
      const char32_t c = core::next_code_point(text_, end);
      int digit = -1;
      if (c >= '0' && c <= '9') digit = static_cast<int>(c - '0');
      if (c >= 'a' && c <= 'f') digit = static_cast<int>(c - 'a' + 10);
      if (c >= 'A' && c <= 'F') digit = static_cast<int>(c - 'A' + 10);
      if (digit < 0 || end - begin != 1) hex = false;
      // All four are read even after a bad one, so that the message shows the full escape. For
      // 00e9 the unit grows from 0 to 0, 14 and then 14 * 16 + 9 = 233.
      unit = unit * 16 + static_cast<unsigned>(digit < 0 ? 0 : digit);
    }
    // at_ has not moved yet, so the error position is that of the first of the four characters.
    if (!hex) return fail(fmt::format("Invalid Unicode escape sequence: \\u{}.", text_.substr(at_, end - at_)));
    at_ = end;
    position_ += 4;
    return static_cast<char16_t>(unit);
  }

  // The units of an escape (and of those that complete a surrogate pair) as text.
  Read<void> read_escaped_units(std::string& out) {
    auto unit = read_unicode_escape();
    if (!unit) return platform::forward_error(unit);
    char16_t u = *unit;
    for (;;) {
      if (u < 0xD800 || u > 0xDFFF) {
        core::append_utf8(out, u);
        return {};
      }
      if (u >= 0xDC00) {
        core::append_utf8(out, 0xFFFD);
        return {};
      }
      if (!(byte_is(at_, '\\') && byte_is(at_ + 1, 'u') && at_ + 2 < text_.size())) {
        core::append_utf8(out, 0xFFFD);
        return {};
      }
      at_ += 2;
      position_ += 2;
      auto low = read_unicode_escape();
      if (!low) return platform::forward_error(low);
      if (*low >= 0xDC00 && *low <= 0xDFFF) {
        // For D83D and DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        core::append_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (*low - 0xDC00));
        return {};
      }
      core::append_utf8(out, 0xFFFD);
      u = *low;
    }
  }

  // --- Containers -----------------------------------------------------------------------

  Read<void> enter_container() {
    // read_value and the container readers call one another, so this limit also bounds the
    // recursion. A close lowers depth_ once, either in read_after_item or in the container's own
    // loop when it comes where an item could start. Errors leave it raised, as the read ends with
    // them.
    if (depth_ + 1 > kLenientMaxDepth) {
      return std::unexpected(LenientJsonError{
          fmt::format("The reader's MaxDepth of {} has been exceeded.", kLenientMaxDepth),
          fmt::format("max_depth {}", kLenientMaxDepth)});
    }
    ++depth_;
    return {};
  }

  // Names a container by its closing character; anything but ']' and '}' is taken for ')'.
  static std::string_view container_of(char32_t close) {
    return close == ']' ? "Array" : close == '}' ? "Object" : "Constructor";
  }

  // true when the container closed, false when a comma announced another item.
  Read<bool> read_after_item(char close) {
    if (auto ok = skip_whitespace_and_comments(); !ok) return platform::forward_error(ok);
    if (at_end()) return fail("Unexpected end when reading JSON.");
    const std::size_t begin = at_;
    const char32_t c = peek();
    advance();
    if (c == static_cast<char32_t>(close)) {
      --depth_;
      return true;
    }
    if (c == ',') return false;
    // The close of another kind of container: "[1}" reports EndObject against Array.
    if (c == ']' || c == '}' || c == ')') {
      return fail(fmt::format("JsonToken End{} is not valid for closing JsonType {}.", container_of(c),
                              container_of(static_cast<char32_t>(close))));
    }
    return fail(fmt::format("After parsing a value an unexpected character was encountered: {}.",
                            text_.substr(begin, at_ - begin)));
  }

  // Turns a marker the caller has not handled itself into an error. The container is the name for
  // the message, None at the root.
  Read<void> require_value(const Item& item, std::string_view container) {
    switch (item.marker) {
      case Marker::None:
        return {};
      case Marker::EndArray:
        return fail(fmt::format("JsonToken EndArray is not valid for closing JsonType {}.", container));
      case Marker::EndConstructor:
        return fail(fmt::format("JsonToken EndConstructor is not valid for closing JsonType {}.", container));
      case Marker::EndOfInput:
        return fail("Unexpected end when reading JSON.");
    }
    return {};
  }

  // The loop ends in two ways: read_value meets ']' in an empty array or after a trailing comma,
  // or read_after_item meets it after an item.
  Read<Item> read_array() {
    advance();
    if (auto ok = enter_container(); !ok) return platform::forward_error(ok);
    LenientJsonValue::Array items;
    for (;;) {
      auto item = read_value(ValueContext::Element);
      if (!item) return platform::forward_error(item);
      if (item->marker == Marker::EndArray) {
        --depth_;
        break;
      }
      if (auto ok = require_value(*item, "Array"); !ok) return platform::forward_error(ok);
      if (auto ok = charge(sizeof(LenientJsonValue), item->value); !ok) return platform::forward_error(ok);
      items.push_back(std::move(item->value));
      auto closed = read_after_item(']');
      if (!closed) return platform::forward_error(closed);
      if (*closed) break;
    }
    return value_item(LenientJsonValue{std::move(items)});
  }

  // A quoted name may hold any text, even none. An unquoted one may start with a digit and must be
  // followed by white space or ':', so a comment directly after it is refused.
  Read<std::string> read_property_name() {
    if (at_end()) return fail("Unexpected end when reading JSON.");
    const char32_t c = peek();
    if (c == '"' || c == '\'') return read_string(static_cast<char>(c));
    if (!(c == '$' || c == '_' || is_letter_or_digit(c))) {
      return fail(fmt::format("Invalid property identifier character: {}.", current_text()));
    }
    const std::size_t begin = at_;
    for (;;) {
      if (at_end()) return fail("Unexpected end while parsing unquoted property name.");
      const char32_t n = peek();
      if (n == '$' || n == '_' || is_letter_or_digit(n)) {
        advance();
        continue;
      }
      if (is_white_space(n) || n == ':') return std::string(text_.substr(begin, at_ - begin));
      return fail(fmt::format("Invalid JavaScript property identifier character: {}.", current_text()));
    }
  }

  bool is_text_member(std::string_view name) const {
    for (std::string_view wanted : text_member_names_) {
      if (names_equal_ignore_ascii_case(name, wanted)) return true;
    }
    return false;
  }

  // A root member named as text: literals and numbers keep their text.
  Read<Item> read_text_member() {
    // For a listed name, 1.10 is kept as the text "1.10", where the usual read would give the
    // double 1.1. Strings, containers, null and undefined go through read_value and keep their
    // kind.
    if (auto ok = skip_whitespace_and_comments(); !ok) return platform::forward_error(ok);
    if (!at_end()) {
      const char32_t c = peek();
      const auto literal = [&](std::string_view word) -> Read<Item> {
        // match_literal is called for its checks and its move. The null it carries is dropped and
        // the word itself becomes the value.
        auto item = match_literal(word, LenientJsonValue{LenientNull{}}, ValueContext::Member);
        if (!item) return item;
        return value_item(LenientJsonValue{std::string(word)});
      };
      if (c == '-' && byte_is(at_ + 1, 'I')) return literal("-Infinity");
      if (c == 'I') return literal("Infinity");
      if (c == 'N') return literal("NaN");
      if (c == 't') return literal("true");
      if (c == 'f') return literal("false");
      if (c == '-' || c == '.' || (c >= '0' && c <= '9')) {
        auto text = scan_number_text();
        if (!text) return platform::forward_error(text);
        if (auto ok = check_number_text_as_text(*text); !ok) return fail(ok.error().message());
        return value_item(LenientJsonValue{std::string(*text)});
      }
    }
    auto item = read_value(ValueContext::Member);
    if (!item) return item;
    if (auto ok = require_value(*item, "Object"); !ok) return platform::forward_error(ok);
    return item;
  }

  // The keys of a nested object, found by hashing the key texts already stored, so that a
  // repeated key is found at constant cost however many members the object has.
  struct MemberKeyHash {
    // Points to the vector and not to its buffer, so the keys are still found after the vector has
    // grown and moved its elements.
    const std::vector<std::pair<std::string, LenientJsonValue>>* members;
    std::size_t operator()(std::size_t i) const { return std::hash<std::string_view>()((*members)[i].first); }
  };
  struct MemberKeyEqual {
    const std::vector<std::pair<std::string, LenientJsonValue>>* members;
    bool operator()(std::size_t a, std::size_t b) const { return (*members)[a].first == (*members)[b].first; }
  };

  // The root object keeps repeated members, each in its place, and does not report them. A nested
  // object keeps one member per key, in the place of the first and with the value of the last:
  // "{a: 1, b: 2, a: 3}" holds a = 3 and b = 2.
  Read<Item> read_object(bool is_root) {
    advance();
    if (auto ok = enter_container(); !ok) return platform::forward_error(ok);
    LenientJsonObject object;
    object.is_root = is_root;
    auto& members = object.members;
    std::unordered_set<std::size_t, MemberKeyHash, MemberKeyEqual> keys(0, MemberKeyHash{&members},
                                                                          MemberKeyEqual{&members});
    for (;;) {
      if (auto ok = skip_whitespace_and_comments(); !ok) return platform::forward_error(ok);
      if (at_end()) return fail("Unexpected end when reading JSON.");
      // Tested before the name, so an empty object and a comma before '}' are both accepted.
      if (peek() == '}') {
        advance();
        --depth_;
        break;
      }
      auto name = read_property_name();
      if (!name) return platform::forward_error(name);
      // A comment between the name and ':' is not skipped and fails the next test.
      skip_white_space_only();
      if (at_end() || peek() != ':') return fail("Invalid character after parsing property name. Expected ':'.");
      advance();
      Read<Item> item = is_root && is_text_member(*name) ? read_text_member() : read_value(ValueContext::Member);
      if (!item) return platform::forward_error(item);
      if (auto ok = require_value(*item, "Object"); !ok) return platform::forward_error(ok);
      // The sizes must be read before the name and the value are moved away. sizeof does not
      // evaluate front(), so the vector may be empty here.
      if (auto ok = charge(sizeof(members.front()), item->value, name->size()); !ok) return platform::forward_error(ok);
      members.emplace_back(std::move(*name), std::move(item->value));
      if (!is_root) {
        // The member must be in the vector first, because the set hashes it through its index. For
        // a known key, insert adds nothing and found refers to the earlier member. That one takes
        // the new value and the last member is dropped, so the set holds no index past the end.
        const auto [found, inserted] = keys.insert(members.size() - 1);
        if (!inserted) {
          // Has to run before pop_back, which destroys the key passed here.
          note_repeated_key(members.back().first);
          members[*found].second = std::move(members.back().second);
          members.pop_back();
        }
      }
      auto closed = read_after_item('}');
      if (!closed) return platform::forward_error(closed);
      if (*closed) break;
    }
    return value_item(LenientJsonValue{std::move(object)});
  }

  // A key a nested object gives again, once whatever the number of objects that repeat it.
  void note_repeated_key(const std::string& key) {
    // insert(key).second is true at the first repeat of a text in the whole read, so the list is
    // in the order of first repeats. Without a list the set stays empty.
    if (repeated_keys_ != nullptr && repeated_seen_.insert(key).second) repeated_keys_->push_back(key);
  }

  Read<Item> read_null_or_constructor(ValueContext context) {
    if (at_ + 1 >= text_.size()) return fail("Unexpected end.");
    const char next = text_[at_ + 1];
    if (next == 'u') return match_literal("null", LenientJsonValue{LenientNull{}}, context);
    if (next != 'e') return fail("Unexpected character encountered while parsing value: n.");
    // substr clips at the end of the text, so a text that ends in "ne" fails here.
    if (text_.substr(at_, 3) != "new") return fail("Unexpected content while parsing JSON.");
    at_ += 3;
    position_ += 3;
    // "newDate(1)" is refused because no separator follows "new". A comment passes this test but
    // then fails in the name loop, which takes no '/'.
    if (!is_value_separator(context)) return fail("Unexpected content while parsing JSON.");
    skip_white_space_only();
    if (at_end()) return fail("Unexpected end while parsing constructor.");
    const std::size_t name_begin = at_;
    // Moved after each name character, so that white space before '(' stays out of the name. For
    // "new (1)" it never moves and the name is empty.
    std::size_t name_end = at_;
    for (;;) {
      if (at_end()) return fail("Unexpected end while parsing constructor.");
      const char32_t c = peek();
      if (is_letter_or_digit(c)) {
        advance();
        name_end = at_;
        continue;
      }
      if (c == '(') break;
      // The first white space ends the name, and after any more of it '(' must come, so "new Date
      // x(1)" fails.
      if (is_white_space(c)) {
        advance();
        break;
      }
      return fail(fmt::format("Unexpected character while parsing constructor: {}.", current_text()));
    }
    LenientJsonConstructor constructor;
    constructor.name = std::string(text_.substr(name_begin, name_end - name_begin));
    skip_white_space_only();
    if (at_end() || peek() != '(') return fail("Unexpected character while parsing constructor.");
    advance();
    if (auto ok = enter_container(); !ok) return platform::forward_error(ok);
    // Arguments follow the rules of array items with ')' as the close, so "new D(1,)" has one
    // argument.
    for (;;) {
      auto item = read_value(ValueContext::Argument);
      if (!item) return platform::forward_error(item);
      if (item->marker == Marker::EndConstructor) {
        --depth_;
        break;
      }
      if (auto ok = require_value(*item, "Constructor"); !ok) return platform::forward_error(ok);
      if (auto ok = charge(sizeof(LenientJsonValue), item->value); !ok) return platform::forward_error(ok);
      constructor.arguments.push_back(std::move(item->value));
      auto closed = read_after_item(')');
      if (!closed) return platform::forward_error(closed);
      if (*closed) break;
    }
    return value_item(LenientJsonValue{std::move(constructor)});
  }

  std::string_view text_;
  std::span<const std::string_view> text_member_names_;
  std::size_t at_ = 0;        // byte offset into text_
  std::size_t position_ = 0;  // code points before at_
  // Containers open at this point, at most kLenientMaxDepth.
  int depth_ = 0;
  std::uint64_t value_byte_limit_;
  std::uint64_t built_ = 0;
  std::vector<std::string>* repeated_keys_;
  std::unordered_set<std::string> repeated_seen_;
};

}  // namespace

std::expected<std::optional<LenientJsonValue>, LenientJsonError> parse_lenient_json(
    std::string_view bytes, std::span<const std::string_view> text_member_names, std::uint64_t value_byte_limit,
    std::vector<std::string>* repeated_keys) {
  // Must live until parse returns, because the reader views its text while it copies out the
  // strings it keeps.
  const DecodedText decoded = decode_member_text(bytes);
  LenientJsonReader reader(decoded.text, text_member_names, value_byte_limit, repeated_keys);
  return reader.parse();
}

}  // namespace norvex::multiboard::mbsdoc
