/*
 * Pins the exact text of quoted strings, structured records and operating-system errors by
 * comparing whole results with literals. The two quoting tests run tables of inputs through each
 * form, and similar inputs in both tables show where the forms differ. The remaining tests build
 * records by chained calls and convert errors made from an error number or from a fixed kind and
 * message.
 */
#include "core/error_text.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace norvex::core {
namespace {

TEST(QuoteText, EscapesWhatCannotBeShownAndKeepsTheRest) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Inputs are std::string because one of them contains a NUL, which needs an explicit length to
  // survive. Letters with accents, symbols and emoji stay as they are; the combining mark is
  // escaped although the letter before it is kept.
  for (const Case& c : std::vector<Case>{
           {"plain", "\"plain\""},
           {"say \"hi\"", "\"say \\\"hi\\\"\""},
           {"C:\\Designs\\A.SchDoc", "\"C:\\\\Designs\\\\A.SchDoc\""},
           {"a\tb\rc\nd", "\"a\\tb\\rc\\nd\""},
           {std::string("nul\0x", 5), "\"nul\\0x\""},
           {"\x1b[0m", "\"\\u{1b}[0m\""},
           {"\x7f", "\"\\u{7f}\""},
           {"caf\xC3\xA9 \xE2\x84\xA6 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x84\xA6 \xF0\x9F\x98\x80\""},
           {"e\xCC\x81", "\"e\\u{301}\""},            // a combining mark alone
           {"\xC2\xA0", "\"\\u{a0}\""},               // a space other than the plain one
           {"\xE2\x80\x8B", "\"\\u{200b}\""},         // a format character
           {"\xE2\x80\xA8", "\"\\u{2028}\""},         // line separator
           {"\xEE\x80\x80", "\"\\u{e000}\""},         // private use
           {"bad\xFFz", "\"bad\\xFFz\""},             // not UTF-8 (possible in paths)
       }) {
    EXPECT_EQ(quote_text(c.in), c.out) << c.in;
  }
}

// The shown form of a text value: the quote chosen by the text, the escapes of each control form,
// and bytes that are not UTF-8 kept as they are.
TEST(QuoteDisplayText, ChoosesItsQuoteAndEscapesControls) {
  struct Case {
    std::string in;
    ControlEscape controls;
    std::string out;
  };
  for (const Case& c : std::vector<Case>{
           {"plain", ControlEscape::hex_byte, "'plain'"},
           {"it's", ControlEscape::hex_byte, "\"it's\""},
           {"it's \"x\"", ControlEscape::hex_byte, "'it\\'s \"x\"'"},
           {"a\\b\tc\rd\ne", ControlEscape::hex_byte, "'a\\\\b\\tc\\rd\\ne'"},
           {std::string("\0\x1b\x7f", 3), ControlEscape::hex_byte, "'\\x00\\x1b\\x7f'"},
           {std::string("\0\x1b\xC2\x85", 4), ControlEscape::unicode_braces, "'\\u{0}\\u{1b}\\u{85}'"},
           {"e\xCC\x81 \xC2\xA0", ControlEscape::hex_byte, "'e\xCC\x81 \xC2\xA0'"},
           {"bad\xFFz", ControlEscape::hex_byte, "'bad\xFFz'"},
       }) {
    EXPECT_EQ(quote_display_text(c.in, c.controls), c.out) << c.in;
  }
}

TEST(StructuredForm, BuildsTheThreeShapes) {
  EXPECT_EQ(StructuredForm("InvalidMagic").str(), "InvalidMagic");
  // The braced type picks the unsigned 64-bit overload directly, just as the -3 below picks the
  // signed one.
  EXPECT_EQ(StructuredForm("TooSmall").number("len", std::uint64_t{100}).str(), "TooSmall { len: 100 }");
  // One chain covers quoting, a negative number, both states of an optional and a nested record.
  // Inner appears without quotes because form() takes finished text.
  EXPECT_EQ(StructuredForm("X")
                .text("path", "a\"b")
                .number("delta", std::int64_t{-3})
                .optional_text("stream", std::nullopt)
                .optional_number("offset", std::uint64_t{7})
                .form("inner", StructuredForm("Inner").str())
                .str(),
            "X { path: \"a\\\"b\", delta: -3, stream: None, offset: Some(7), inner: Inner }");
  EXPECT_EQ(tuple_form("Ole", "InvalidMagic"), "Ole(InvalidMagic)");
  // The quotes in the result come from the argument; optional_form adds only the Some(...) around
  // it.
  EXPECT_EQ(optional_form(std::string("\"s\"")), "Some(\"s\")");
}

TEST(IoErrorForm, ShowsSystemErrorsByNumberAndOwnErrorsByKind) {
  // The number decides both the kind and the message, so these expectations depend on the
  // platform's error numbers and wording.
  EXPECT_EQ(io_error_form(platform::IoError::from_errno(ENOENT)),
            "Os { code: 2, kind: NotFound, message: \"No such file or directory\" }");
  EXPECT_EQ(io_error_form(platform::IoError::from_errno(EACCES)),
            "Os { code: 13, kind: PermissionDenied, message: \"Permission denied\" }");
  // An error raised with its own message has no number, so the code field is absent.
  EXPECT_EQ(io_error_form(platform::IoError::simple(platform::IoErrorKind::UnexpectedEof, "failed to fill whole buffer")),
            "Error { kind: UnexpectedEof, message: \"failed to fill whole buffer\" }");
  // The display text is a separate form: message first, then the number in parentheses.
  EXPECT_EQ(platform::IoError::from_errno(ENOENT).display(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace norvex::core
