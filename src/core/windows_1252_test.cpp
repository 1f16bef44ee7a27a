/*
 * Pins the exact bytes that the code page conversions and the pipe escaping give. Text is stored
 * through escape_pipe_characters and then encode_escaped_windows_1252, and comes back through
 * unescape_pipe_bytes and then decode_windows_1252; the last test runs that whole path. Expected
 * strings are spelled as byte escapes, so they do not depend on the encoding of the source file.
 */
#include "core/windows_1252.hpp"

#include <gtest/gtest.h>

#include <string>

namespace norvex::core {
namespace {

TEST(Windows1252, EveryByteDecodesAndEncodesBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(encode_windows_1252(decode_windows_1252(all)), all);
  EXPECT_EQ(decode_windows_1252("\x81\x8D\x8F\x90\x9D"), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
  EXPECT_EQ(decode_windows_1252("\x80\x9F"), "\xE2\x82\xAC\xC5\xB8");
}

TEST(Windows1252, EncodesWithAndWithoutBestFit) {
  struct Case {
    const char* text;
    const char* best_fit;
    const char* lossy;
  };
  const Case cases[] = {
      {"\xE2\x82\xAC", "\x80", "\x80"},              // U+20AC
      {"\xE2\x88\x9E", "8", "?"},                    // U+221E
      {"\xF0\x9F\x98\x80", "??", "?"},               // U+1F600
      {"\xC2\x80", "?", "?"},                        // U+0080, not among the five controls
      {"\xC2\x82", "?", "?"},                        // U+0082
      {"\xC4\x81\xC4\xB1", "ai", "??"},              // U+0101, U+0131
      {"\xEF\xBC\xA1\xEF\xBD\x9E", "A~", "??"},      // fullwidth A and tilde
      {"\xEF\xBC\x9F", "?", "?"},                    // U+FF1F is not in the table
      {"\xE2\x94\x82\xE3\x80\x80", "\xA6 ", "??"},   // U+2502, U+3000
      {"\xC6\x91\xC4\x90", "\x83\xD0", "??"},        // U+0191, U+0110
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encode_windows_1252(c.text), c.best_fit) << c.text;
    EXPECT_EQ(encode_windows_1252_lossy(c.text), c.lossy) << c.text;
  }
}

TEST(Windows1252, EscapesAndUnescapesPipeCharacters) {
  // The expected literal is split because 'b' is a hex digit and would otherwise be read as part
  // of the escape before it.
  EXPECT_EQ(escape_pipe_characters("a|b"), "a\xC2\xA6" "b");
  EXPECT_EQ(escape_pipe_characters("\xC2\x8E|"), "\xC2\x8E\xC2\x8E\xC2\xA6");
  EXPECT_EQ(escape_pipe_characters("plain"), "plain");
  // Escapes pair up from the left: the first two U+008E make one U+008E, and the third, left
  // without a partner, becomes '|'.
  EXPECT_EQ(unescape_pipe_characters("\xC2\x8E\xC2\x8E\xC2\x8E"), "\xC2\x8E|");
  EXPECT_EQ(unescape_pipe_characters("x\xC2\x8E"), "x|");
  EXPECT_EQ(unescape_pipe_characters("a\xC2\xA6" "b"), "a|b");
}

TEST(Windows1252, EncodesEscapedBytes) {
  EXPECT_EQ(encode_escaped_windows_1252("\xC5\xBD"), "\x8E\x8E");  // U+017D
  EXPECT_EQ(encode_escaped_windows_1252("\xE2\x88\xA3"), "\x8E");  // U+2223, best fit '|'
  EXPECT_EQ(encode_escaped_windows_1252("\xC2\xA6"), "\x8E");
  // A plain '|' passes through this step unchanged, so escape_pipe_characters has to run before
  // it, as in the round trip below.
  EXPECT_EQ(encode_escaped_windows_1252("a|b"), "a|b");
}

TEST(Windows1252, UnescapesStoredBytes) {
  EXPECT_EQ(unescape_pipe_bytes("A\x8E\x8E" "B", true), "A\x8E" "B");
  // With the flag set and a text that begins this way, two 0x8E give two '|' instead of one 0x8E.
  // The line before shows that the flag alone does not change other text.
  EXPECT_EQ(unescape_pipe_bytes("=@DESIGNATOR\x8E\x8EX", true), "=@DESIGNATOR||X");
  EXPECT_EQ(unescape_pipe_bytes("=@\"DESIGNATOR\x8E\x8EX", true), "=@\"DESIGNATOR||X");
  EXPECT_EQ(unescape_pipe_bytes("=@DESIGNATOR\x8E\x8EX", false), "=@DESIGNATOR\x8EX");
  EXPECT_EQ(unescape_pipe_bytes("a\xA6" "b\x8E", false), "a|b|");
  EXPECT_EQ(unescape_field_bytes("K\x8E\x8E=\x8E", true), "K\x8E=|");
}

TEST(Windows1252, EscapedValuesSurviveAWriteAndRead) {
  // '|' is stored as 0x8E and U+017D as 0x8E 0x8E; U+00A6 comes back as '|'.
  const std::string text = "a|b\xC5\xBD";
  const std::string stored = encode_escaped_windows_1252(escape_pipe_characters(text));
  EXPECT_EQ(stored, "a\x8E" "b\x8E\x8E");
  EXPECT_EQ(decode_windows_1252(unescape_pipe_bytes(stored, false)), text);
}

}  // namespace
}  // namespace norvex::core
