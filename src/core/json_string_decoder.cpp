/*
 * Walks the inside of a JSON string from just after the opening quotation mark, alternating
 * between runs of bytes copied as they stand and escapes resolved one at a time. Decoder::run gets
 * the length of each run from json_plain_run_length, then looks at the byte that stopped it to
 * tell the end of the string, an escape and a fault apart. The escape helpers share pos_ and leave
 * it just past what they read, so a fault about a byte already taken reports pos_ - 1. The first
 * fault ends the walk, and what was appended before it stays in the output.
 */
#include "core/json_string_decoder.hpp"

#include <bit>
#include <cstring>
#include <optional>

#include "core/json_writer.hpp"
#include "core/unicode_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::core {

// The views returned point at string literals, so they stay valid for the whole run of the
// program.
std::string_view json_string_fault_message(JsonStringFault fault) {
  switch (fault) {
    case JsonStringFault::ControlCharacter: return "control character (\\u0000-\\u001F) found while parsing a string";
    case JsonStringFault::InvalidEscape: return "invalid escape";
    case JsonStringFault::LoneLeadingSurrogate: return "lone leading surrogate in hex escape";
    case JsonStringFault::UnexpectedEndOfHexEscape: return "unexpected end of hex escape";
    case JsonStringFault::EofWhileParsingString: return "EOF while parsing a string";
    case JsonStringFault::InvalidUnicodeCodePoint: return "invalid unicode code point";
  }
  return "invalid escape";
}

namespace {

std::optional<std::uint32_t> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  return std::nullopt;
}

// The length of the well-formed UTF-8 sequence at `pos`, or 0.
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos) {
  // byte() does no bounds check; the tests below call continuation(i) first, which does.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const std::size_t left = text.size() - pos;
  const auto continuation = [&](std::size_t i) { return i < left && (byte(i) & 0xC0) == 0x80; };
  const unsigned char c = byte(0);
  if (c < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because they could only start an overlong form of an ASCII
  // character.
  if (c >= 0xC2 && c <= 0xDF) return continuation(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    // After 0xE0 a second byte below 0xA0 would be overlong; after 0xED one from 0xA0 up would
    // encode a surrogate, U+D800 to U+DFFF.
    if ((c == 0xE0 && byte(1) < 0xA0) || (c == 0xED && byte(1) >= 0xA0)) return 0;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    // The same limits for four bytes: below 0x90 after 0xF0 is overlong, and 0x90 or more after
    // 0xF4 passes U+10FFFF.
    if ((c == 0xF0 && byte(1) < 0x90) || (c == 0xF4 && byte(1) >= 0x90)) return 0;
    return 4;
  }
  return 0;
}

// Good for one run, since run() moves pos_ and nothing sets it back. The text is only viewed, and
// a null out_ means the string is checked and measured but not stored.
class Decoder {
 public:
  Decoder(std::string_view text, std::size_t pos, std::string* out, bool check_utf8)
      : text_(text), pos_(pos), out_(out), check_utf8_(check_utf8) {}

  std::expected<std::size_t, JsonStringFaultAt> run() {
    for (;;) {
      const std::size_t run = json_plain_run_length(text_, pos_);
      if (run > 0) {
        if (check_utf8_) {
          for (std::size_t i = pos_; i < pos_ + run;) {
            if (static_cast<unsigned char>(text_[i]) < 0x80) {
              ++i;
              continue;
            }
            const std::size_t n = utf8_sequence_length(text_, i);
            // The offset reported is the first byte of the bad sequence, and nothing of this run
            // has been appended yet.
            if (n == 0 || i + n > pos_ + run) return fault(JsonStringFault::InvalidUnicodeCodePoint, i);
            i += n;
          }
        }
        if (out_) out_->append(text_.substr(pos_, run));
        pos_ += run;
      }
      if (pos_ >= text_.size()) return fault(JsonStringFault::EofWhileParsingString, last_byte());
      const char c = text_[pos_];
      if (c == '"') return pos_;
      // The run stops only at a quotation mark, a backslash or a control byte, so what is left
      // here is a control byte.
      if (c != '\\') return fault(JsonStringFault::ControlCharacter, pos_);
      ++pos_;
      if (pos_ >= text_.size()) return fault(JsonStringFault::EofWhileParsingString, last_byte());
      const char escape = text_[pos_++];
      char simple = 0;
      switch (escape) {
        case '"': simple = '"'; break;
        case '\\': simple = '\\'; break;
        case '/': simple = '/'; break;
        case 'b': simple = '\b'; break;
        case 'f': simple = '\f'; break;
        case 'n': simple = '\n'; break;
        case 'r': simple = '\r'; break;
        case 't': simple = '\t'; break;
        case 'u': {
          auto code = unicode_escape();
          if (!code) return platform::forward_error(code);
          if (out_) append_utf8(*out_, *code);
          // Goes back to the loop directly, past the push_back below, which would otherwise add a
          // zero byte after the character.
          continue;
        }
        default: return fault(JsonStringFault::InvalidEscape, pos_ - 1);
      }
      if (out_) out_->push_back(simple);
    }
  }

 private:
  std::unexpected<JsonStringFaultAt> fault(JsonStringFault kind, std::size_t offset) const {
    return std::unexpected(JsonStringFaultAt{kind, offset});
  }
  // For faults at the end of the text, where pos_ may lie one past it; an empty text gives 0
  // rather than wrapping around.
  std::size_t last_byte() const { return text_.empty() ? 0 : text_.size() - 1; }

  // Four hex digits; a text that ends first ends the string too.
  std::expected<std::uint32_t, JsonStringFaultAt> hex4() {
    // Checked for all four digits at once, so a text that ends early is an end-of-text fault even
    // if one of the digits present is bad.
    if (pos_ + 4 > text_.size()) return fault(JsonStringFault::EofWhileParsingString, last_byte());
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) {
      const auto digit = hex_digit(text_[pos_++]);
      if (!digit) return fault(JsonStringFault::InvalidEscape, pos_ - 1);
      // Each digit shifts the earlier ones up four bits: "00e9" gives 0, 0, 0xE, then 0xE9.
      n = (n << 4) | *digit;
    }
    return n;
  }

  // After "\u": one character, from a single escape or from a surrogate pair of two.
  std::expected<char32_t, JsonStringFaultAt> unicode_escape() {
    auto first = hex4();
    if (!first) return platform::forward_error(first);
    if (*first >= 0xDC00 && *first <= 0xDFFF) return fault(JsonStringFault::LoneLeadingSurrogate, pos_ - 1);
    if (*first < 0xD800 || *first > 0xDBFF) return static_cast<char32_t>(*first);
    // Byte by byte, so that a text ending here is told apart from a different byte following the
    // leading surrogate.
    for (char expected : {'\\', 'u'}) {
      if (pos_ >= text_.size()) return fault(JsonStringFault::EofWhileParsingString, last_byte());
      if (text_[pos_++] != expected) return fault(JsonStringFault::UnexpectedEndOfHexEscape, pos_ - 1);
    }
    auto second = hex4();
    if (!second) return platform::forward_error(second);
    if (*second < 0xDC00 || *second > 0xDFFF) return fault(JsonStringFault::LoneLeadingSurrogate, pos_ - 1);
    // Each half carries ten bits. For D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return static_cast<char32_t>(0x10000 + ((*first - 0xD800) << 10) + (*second - 0xDC00));
  }

  std::string_view text_;
  std::size_t pos_;
  std::string* out_;
  bool check_utf8_;
};

}  // namespace

std::size_t json_plain_run_length(std::string_view text, std::size_t pos) {
  const std::size_t start = pos;
  // A plain run ends at a byte the writer escapes: the quotation mark, the backslash or a
  // control byte. Runs are mostly long, so they are passed eight bytes at a time up to the word
  // that holds their end.
#if defined(__SSE2__)
  for (; pos + 16 <= text.size(); pos += 16) {
    if (const unsigned mask = json_writer_detail::escape_mask16(text.data() + pos); mask != 0) {
      // Bit i of the mask stands for byte pos + i, so the lowest set bit is the first byte that
      // ends the run.
      return pos + static_cast<std::size_t>(std::countr_zero(mask)) - start;
    }
  }
#endif
  for (std::uint64_t word = 0; pos + 8 <= text.size(); pos += 8) {
    std::memcpy(&word, text.data() + pos, 8);
    // Tells only that the end is somewhere in this word; the byte loop below finds where, and also
    // covers a tail shorter than eight bytes.
    if (json_writer_detail::word_needs_escape(word)) break;
  }
  while (pos < text.size() && !json_writer_detail::kNeedsEscape[static_cast<unsigned char>(text[pos])]) ++pos;
  return pos - start;
}

std::expected<std::size_t, JsonStringFaultAt> decode_json_string(std::string_view text, std::size_t pos,
                                                                 std::string* out, bool check_utf8) {
  return Decoder(text, pos, out, check_utf8).run();
}

}  // namespace norvex::core
