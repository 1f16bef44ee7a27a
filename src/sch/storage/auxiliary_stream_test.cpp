/*
 * Checks the encoder's byte layout and refusals, and how the decoder sorts irregular input into
 * findings, losses and errors. Most inputs start as encoder output that is then cut or edited, so
 * offsets are derived from the header text and frame lengths instead of being written out.
 * Malformed frames are spelled out byte by byte. Decodes start with their own mode flag and a
 * fresh budget, so no case depends on an earlier one.
 */
#include "sch/storage/auxiliary_stream.hpp"

#include <gtest/gtest.h>

#include "sch/storage/test_bytes.hpp"
#include "core/bytes.hpp"
#include "core/testing_frames.hpp"

#include <initializer_list>

namespace norvex::sch {
namespace {

using testing::Bytes;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A row built this way has no stored bytes, so the encoder has to compress its data.
AuxiliaryRow row(std::string name, std::string_view data) { return {std::move(name), bytes_of(data), std::nullopt}; }

std::string error_text(const SchError& e) { return e.structured(); }

TEST(AuxiliaryStream, EncodesHeaderAsTextRecord) {
  auto empty = encode_auxiliary_stream("PinFrac", {});
  ASSERT_TRUE(empty.has_value());
  // The length is 16: the 15 characters of the header text and its closing 0 byte. With no rows
  // there is no Weight key.
  Bytes expected{0x10, 0, 0, 0};
  for (char c : std::string_view("|HEADER=PinFrac")) expected.push_back(static_cast<std::uint8_t>(c));
  expected.push_back(0);
  EXPECT_EQ(*empty, expected);

  std::vector<AuxiliaryRow> rows{row("0", "a"), row("1", "b")};
  auto two = encode_auxiliary_stream("PinFrac", rows);
  ASSERT_TRUE(two.has_value());
  // The first 4 bytes are the length word. The 24 characters are 15 for the header key and name
  // plus 9 for "|Weight=2".
  const std::string head(two->begin() + 4, two->begin() + 4 + 24);
  EXPECT_EQ(head, "|HEADER=PinFrac|Weight=2");
}

TEST(AuxiliaryStream, RefusesBadNamesAndDuplicates) {
  struct Case {
    std::string header;
    std::vector<AuxiliaryRow> rows;
    const char* reason;  // nullptr: accepted
  };
  // UTF-8 text. The two accented letters have bytes of their own in Windows-1252 and stay
  // distinct. The two Greek letters are not in that code page and encode to the same byte, so they
  // collide although the names differ.
  const std::string e_acute = "\xC3\xA9", e_grave = "\xC3\xA8", alpha = "\xCE\xB1", beta = "\xCE\xB2";
  // The 255 and 300 character names lie on either side of what the one-byte name length can hold,
  // and "Icon storage" shows that a space is allowed in a header name.
  for (const Case& c : std::initializer_list<Case>{
           {"", {}, "must be a simple ASCII header name"},
           {"A|B", {}, "must be a simple ASCII header name"},
           {"A=B", {}, "must be a simple ASCII header name"},
           {e_acute, {}, "must be a simple ASCII header name"},
           {"Icon storage", {}, nullptr},
           {"S", {row(e_acute, "x"), row(e_grave, "y")}, nullptr},
           {"S", {row(alpha, "x"), row(beta, "y")}, "duplicate encoded auxiliary name"},
           {"S", {row(std::string(300, 'a'), "x")}, "ACP name must contain at most 255 encoded bytes"},
           {"S", {row(std::string(255, 'a'), "x")}, nullptr},
       }) {
    auto out = encode_auxiliary_stream(c.header, c.rows);
    if (c.reason == nullptr) {
      EXPECT_TRUE(out.has_value()) << c.header;
    } else {
      ASSERT_FALSE(out.has_value()) << c.reason;
      EXPECT_NE(error_text(out.error()).find(c.reason), std::string::npos) << error_text(out.error());
      EXPECT_NE(error_text(out.error()).find("encode auxiliary stream"), std::string::npos);
    }
  }
}

TEST(AuxiliaryStream, RoundTripsAndReusesStoredBytes) {
  // Stored bytes at another compression level still stand for the data, so they are kept.
  Bytes stored{0x78, 0x01, 0x01, 0x03, 0x00, 0xFC, 0xFF, 'a', 'b', 'c', 0x02, 0x4D, 0x01, 0x27};
  std::vector<AuxiliaryRow> rows{{"0", bytes_of("abc"), stored}, row("7", "hello")};
  auto bytes = encode_auxiliary_stream("PinDesc", rows);
  ASSERT_TRUE(bytes.has_value());
  // Finding the exact sequence shows the stored bytes were written through, as a fresh compression
  // of the same data need not give the same bytes.
  EXPECT_NE(std::search(bytes->begin(), bytes->end(), stored.begin(), stored.end()), bytes->end());

  bool binary = false;
  BlobBudget budget;
  auto decoded = decode_auxiliary_stream(*bytes, "PinDesc", binary, budget);
  ASSERT_TRUE(decoded.has_value()) << error_text(decoded.error());
  ASSERT_EQ(decoded->rows.size(), 2u);
  EXPECT_EQ(decoded->rows[0].name, "0");
  EXPECT_EQ(decoded->rows[0].data, bytes_of("abc"));
  EXPECT_EQ(*decoded->rows[0].stored_bytes, stored);
  EXPECT_EQ(decoded->rows[1].name, "7");
  EXPECT_EQ(decoded->rows[1].data, bytes_of("hello"));
  // No findings means that the header name matched, Weight was 2 and nothing was left after the
  // second row.
  EXPECT_TRUE(decoded->findings.empty());
  EXPECT_TRUE(decoded->header_terminated);
  EXPECT_TRUE(decoded->trailing_bytes.empty());
  // The flag started as false. The text header leaves it so, and the binary row frames turn it on.
  EXPECT_TRUE(binary);

  // Stored bytes that no longer match the data are replaced by a fresh blob.
  rows[0].data = bytes_of("abd");
  auto changed = encode_auxiliary_stream("PinDesc", rows);
  ASSERT_TRUE(changed.has_value());
  // The stored bytes still inflate to "abc" but the data is now "abd", so keeping them would have
  // written the old body.
  EXPECT_EQ(std::search(changed->begin(), changed->end(), stored.begin(), stored.end()), changed->end());
}

TEST(AuxiliaryStream, SkippedBodiesKeepTheRowsButAreNeverInflated) {
  // The first row's body is not a zlib stream; only inflating it would fail.
  std::string bytes = norvex::testing::framed_text_record("|HEADER=Icon storage|Weight=2");
  // The frame itself is consistent, so the row loop accepts it and a failure can come only from
  // inflating the body.
  append_binary_row(bytes, "a.bmp", Bytes{0x00, 0x01, 0x02});
  append_binary_row(bytes, "b.bmp", compress_blob("y").value());

  bool binary = false;
  BlobBudget budget;
  auto inflated = decode_auxiliary_stream(bytes, "Icon storage", binary, budget);
  ASSERT_FALSE(inflated.has_value());
  EXPECT_NE(error_text(inflated.error()).find("decompress zlib blob"), std::string::npos) << error_text(inflated.error());

  // The first read may have drawn on the budget before it failed. A new one lets the check below
  // show that skipping uses none of it.
  budget = BlobBudget{};
  auto skipped = decode_auxiliary_stream(bytes, "Icon storage", binary, budget, RowBodies::Skipped);
  ASSERT_TRUE(skipped.has_value()) << error_text(skipped.error());
  ASSERT_EQ(skipped->rows.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(skipped->rows[i].name, i == 0 ? "a.bmp" : "b.bmp");
    EXPECT_TRUE(skipped->rows[i].data.empty());
    // Without stored bytes a skipped row cannot be mistaken for one that was read and is empty.
    EXPECT_FALSE(skipped->rows[i].stored_bytes);
  }
  EXPECT_EQ(budget.total_used, 0u);
  EXPECT_TRUE(skipped->trailing_bytes.empty());
}

TEST(AuxiliaryStream, ReportsFindings) {
  using F = AuxiliaryFinding;
  auto stream_of_text = [](std::string_view text) { return Bytes(norvex::testing::framed_text_record(text)); };
  struct Case {
    Bytes bytes;
    std::vector<F> findings;
    std::int32_t weight;
  };
  // The order of the findings matters. Key checks run over all fields before the values are looked
  // up, so the duplicate and the unexpected key come before the negative weight. The lowercase
  // case has no findings because keys compare without case, and "Weight=x" leaves the weight at 0.
  for (const Case& c : std::initializer_list<Case>{
           {{}, {F::HeaderKeyMissing, F::WeightMissing}, 0},
           {stream_of_text("|HEADER=PinDesc"), {F::WeightMissing}, 0},
           {stream_of_text("|header=PinDesc|weight=0"), {}, 0},
           {stream_of_text("|HEADER=Other|Weight=x"), {F::HeaderNameMismatch, F::WeightNotInteger}, 0},
           {stream_of_text("|HEADER=PinDesc|Weight=-2|HEADER=PinDesc|Extra=1"),
            {F::DuplicateHeaderKey, F::UnexpectedHeaderKey, F::WeightNegative}, -2},
       }) {
    bool binary = false;
    BlobBudget budget;
    auto decoded = decode_auxiliary_stream(c.bytes, "PinDesc", binary, budget);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->findings, c.findings);
    EXPECT_EQ(decoded->weight, c.weight);
    EXPECT_TRUE(decoded->rows.empty());
  }
}

TEST(AuxiliaryStream, WeightBelowRowsLeavesTrailingData) {
  std::vector<AuxiliaryRow> rows{row("0", "a"), row("1", "b")};
  auto bytes = encode_auxiliary_stream("PinDesc", rows);
  ASSERT_TRUE(bytes.has_value());
  std::string text(bytes->begin(), bytes->end());
  // The replacement has the same length, so the header's length word still fits and only the
  // claimed count changes.
  text.replace(text.find("Weight=2"), 8, "Weight=1");
  Bytes edited(text.begin(), text.end());
  bool binary = false;
  BlobBudget budget;
  auto decoded = decode_auxiliary_stream(edited, "PinDesc", binary, budget);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->rows.size(), 1u);
  // The second row is not lost from view: it stays in trailing_bytes undecoded.
  EXPECT_FALSE(decoded->trailing_bytes.empty());
  EXPECT_EQ(decoded->findings, std::vector<AuxiliaryFinding>{AuxiliaryFinding::TrailingData});
}

TEST(AuxiliaryStream, HostileFramingFailsOrStops) {
  // The weight is the largest a signed 32-bit value can hold, so in the cases below the loop is
  // bounded by the bytes and not by the count.
  const Bytes header_huge_weight = norvex::testing::framed_text_record("|HEADER=S|Weight=2147483647");
  auto with = [&](Bytes tail) {
    Bytes out = header_huge_weight;
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
  };
  struct Case {
    Bytes bytes;
    bool binary_before;
    const char* reason;  // nullptr: reads without error
  };
  // The rows break one rule at a time. A body of 3 is below the minimum of 6, a name of 9 needs a
  // body of at least 15, and 9 compressed bytes with a one-byte name need 16 where 8 are framed.
  // The binary header fails for the same reason as the long name. The last case has a correct
  // frame, 1 + 2 + 6 = 9, so it gets as far as zlib.
  for (const Case& c : std::initializer_list<Case>{
           {with({}), false, nullptr},  // a huge weight ends with the bytes
           {{}, true, "the header is read past the stream end in binary mode"},
           {with({0, 0, 0, 1}), false, "binary row has no body (ReadByte reads past it)"},
           {with({3, 0, 0, 1, 0xD0, 0, 0}), false, "binary record body is too short"},
           {with({6, 0, 0, 1, 0xD0, 9, 0, 0, 0, 0}), false, "name exceeds framed record body"},
           {with({8, 0, 0, 1, 0xD0, 1, '0', 9, 0, 0, 0, 0}), false,
            "compressed length runs past the framed record body"},
           {{6, 0, 0, 1, 0xD0, 9, 'S', 0, 0, 0}, false, "binary header runs past its record"},
           {with({9, 0, 0, 1, 0xD0, 1, '0', 2, 0, 0, 0, 0x78, 0x00}), false, "incorrect header check"},
       }) {
    bool binary = c.binary_before;
    BlobBudget budget;
    auto decoded = decode_auxiliary_stream(c.bytes, "S", binary, budget);
    if (c.reason == nullptr) {
      EXPECT_TRUE(decoded.has_value());
    } else {
      ASSERT_FALSE(decoded.has_value()) << c.reason;
      EXPECT_NE(error_text(decoded.error()).find(c.reason), std::string::npos)
          << error_text(decoded.error());
    }
  }
}

// A stream cut anywhere reads without error, keeps the rows it holds whole, and tells what it
// lost: nothing of a cut may read as an intact, shorter stream.
TEST(AuxiliaryStream, EveryCutOfTheStreamIsToldAsALoss) {
  // Long enough that many of the cuts fall inside a row that has rows on both sides of it.
  std::string long_body;
  for (int i = 0; i < 300; ++i) long_body.push_back(static_cast<char>('a' + i % 23));
  const std::vector<AuxiliaryRow> rows{row("first.png", "first picture"), row("second.bmp", long_body), row("z", "z")};
  const std::string whole = encode_auxiliary_stream("Icon storage", rows).value();
  // Both ends are included: no bytes at all and the whole stream.
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    bool binary = false;
    BlobBudget budget;
    auto decoded = decode_auxiliary_stream(std::string_view(whole).substr(0, cut), "Icon storage", binary, budget);
    ASSERT_TRUE(decoded.has_value()) << cut << ": " << error_text(decoded.error());
    // An empty stream has no header record to cut and a weight of 0, so it has no loss, just as
    // the whole one has none.
    EXPECT_EQ(decoded->losses.empty(), cut == 0 || cut == whole.size()) << cut;
    const auto texts = auxiliary_loss_texts("Storage", decoded->weight, decoded->losses);
    EXPECT_EQ(texts.size(), decoded->losses.size());
    for (std::size_t k = 0; k < decoded->rows.size(); ++k) {
      EXPECT_EQ(decoded->rows[k].name, rows[k].name) << cut;
      // A row cut inside its body is still listed by name but has no stored bytes, so its data is
      // compared only when the body was read.
      if (decoded->rows[k].stored_bytes) {
        EXPECT_EQ(decoded->rows[k].data, rows[k].data) << cut;
      }
    }
  }
}

TEST(AuxiliaryStream, TellsEachKindOfLoss) {
  const std::string whole = encode_auxiliary_stream("S", std::vector<AuxiliaryRow>{row("a", "abc"), row("b", "xyz")}).value();
  // The first row starts at 4 + 18 + 1 = 23, after the length word, the header text and its 0
  // byte.
  const std::size_t first = 4 + std::string_view("|HEADER=S|Weight=2").size() + 1;
  // The low 24 bits of the frame word are the payload length, and the word itself adds 4.
  const std::size_t second = first + 4 + (core::load_le<std::uint32_t>(whole.data() + first) & 0xFFFFFF);
  const std::size_t second_length = whole.size() - second;
  const std::string p0 = std::to_string(first), p1 = std::to_string(second);
  struct Case {
    std::string bytes;
    std::vector<std::string> told;
  };
  const auto edited = [&](auto&& edit) {
    std::string bytes = whole;
    edit(bytes);
    return bytes;
  };
  // The cuts go from the end towards the start, so each hits an earlier part. At second + 7 the
  // name byte is present but the compressed size is not, so the row is told without its name.
  // Changing the mode or the marker leaves the length intact, so the whole record is passed over.
  for (const Case& c : std::vector<Case>{
           {whole.substr(0, whole.size() - 5), {"S stream: row 1 \"b\" at byte " + p1 + " runs past the stream's end, its body not read"}},
           {whole.substr(0, second + 7), {"S stream: row 1 at byte " + p1 + " runs past the stream's end, not read"}},
           {whole.substr(0, second + 3), {"S stream: 3 bytes at byte " + p1 + " are too few for a record's frame, not read"}},
           {whole.substr(0, second), {"S stream: Weight=2 but 1 rows follow"}},
           {whole.substr(0, 10), {"S stream: its header record runs past the stream's end, no row read"}},
           {edited([&](std::string& b) { b[second + 3] = 0; }),
            {"S stream: record 1 at byte " + p1 + " is not a row, its " + std::to_string(second_length) + " bytes not read"}},
           {edited([&](std::string& b) { b[second + 4] = static_cast<char>(0xD1); }),
            {"S stream: record 1 at byte " + p1 + " is not a row, its " + std::to_string(second_length) + " bytes not read"}},
           {edited([&](std::string& b) {
              // The frame length grows by 2 while the compressed size stays the same, and the two
              // bytes inserted before the second row fill the gap. That row is therefore still
              // found and only the surplus is told. The last case instead lengthens the header
              // over the first row, which spoils the Weight value, so the weight is 0 and the
              // second row is left over.
              b[first] = static_cast<char>(b[first] + 2);
              b.insert(second, "??");
            }),
            {"S stream: row 0 at byte " + p0 + " frames 2 bytes after its body, not read"}},
           {whole + "xyz", {"S stream: Weight=2 but 3 bytes follow its last row, not read"}},
           {edited([&](std::string& b) { b[0] = static_cast<char>(b[0] + (second - first)); }),
            {"S stream: its header record holds " + std::to_string(second - first) +
                 " bytes after the 0 byte that ends its text, not read as rows",
             "S stream: Weight=0 but " + std::to_string(second_length) + " bytes follow its last row, not read"}},
       }) {
    bool binary = false;
    BlobBudget budget;
    auto decoded = decode_auxiliary_stream(c.bytes, "S", binary, budget);
    ASSERT_TRUE(decoded.has_value()) << error_text(decoded.error());
    EXPECT_EQ(auxiliary_loss_texts("S", decoded->weight, decoded->losses), c.told);
  }
}

TEST(AuxiliaryStream, BinaryHeaderIsAccepted) {
  // The body of 9 holds the marker, the name length, "S" and the weight 1, which take 7 bytes, and
  // two more. Rows must start after the framed length, at byte 13, and not after the weight.
  Bytes bytes{9, 0, 0, 1, 0xD0, 1, 'S', 1, 0, 0, 0, 0, 0};
  std::vector<AuxiliaryRow> rows{row("0", "abc")};
  auto encoded = encode_auxiliary_stream("S", rows);
  ASSERT_TRUE(encoded.has_value());
  const std::size_t header = 4 + std::string_view("|HEADER=S|Weight=1").size() + 1;
  // Takes the row frames from the encoder's output and leaves out its text header, which is 23
  // bytes long here.
  bytes.insert(bytes.end(), encoded->begin() + static_cast<std::ptrdiff_t>(header), encoded->end());
  bool binary = false;
  BlobBudget budget;
  auto decoded = decode_auxiliary_stream(bytes, "S", binary, budget);
  ASSERT_TRUE(decoded.has_value()) << error_text(decoded.error());
  // A binary header is reported as not plain text but still supplies name and weight, so the row
  // after it is read as usual.
  EXPECT_EQ(decoded->findings, std::vector<AuxiliaryFinding>{AuxiliaryFinding::HeaderNotPlainText});
  ASSERT_EQ(decoded->rows.size(), 1u);
  EXPECT_EQ(decoded->rows[0].data, bytes_of("abc"));
}

}  // namespace
}  // namespace norvex::sch
