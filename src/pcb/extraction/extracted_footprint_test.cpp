/*
 * Checks the identity generator and the complete set of footprint streams against a repeatable
 * byte source, so GUIDs and letters can be compared exactly. One source succeeds with counting
 * bytes and the other refuses, which exercises the error path.
 */
#include "pcb/extraction/extracted_footprint.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/bytes.hpp"

namespace norvex::pcb::extraction {
namespace {

using namespace std::string_literals;

// A fixed random source: byte i is i.
bool fixed_bytes(std::span<std::uint8_t> out) {
  // Each call starts again at 0, so the GUID draw and the letter draw receive the same 16 bytes.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i);
  return true;
}
bool no_bytes(std::span<std::uint8_t>) { return false; }

TEST(ExtractedFootprint, IdentitiesAreVersionFourGuidsAndLetters) {
  auto identity = generate_primitive_identity(fixed_bytes);
  ASSERT_TRUE(identity);
  // Bytes 0..15 with the version and variant bits set, the first three groups little-endian.
  const std::array<std::uint8_t, 16> guid{3, 2, 1, 0, 5, 4, 7, 0x46, 0x88, 9, 10, 11, 12, 13, 14, 15};
  EXPECT_EQ(identity->guid, guid);
  // Little-endian pairs 0x0100, 0x0302 ... modulo 26.
  std::string letters;
  // For i = 0 this is 256 % 26 = 22, 'W'; for i = 1 it is 770 % 26 = 16, 'Q'.
  for (int i = 0; i < 8; ++i) letters.push_back(static_cast<char>('A' + ((2 * i + 1) * 256 + 2 * i) % 26));
  EXPECT_EQ(identity->letters, letters);
  // The name frames without trouble, so the error comes from the first draw and must keep its kind
  // on the way out.
  auto refused = new_extracted_footprint("X", "0mil", "", no_bytes);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), PcbErrorKind::MissingEntropy);
}

TEST(ExtractedFootprint, StreamsOfAFootprint) {
  auto footprint = new_extracted_footprint("SOIC8", "120mil", "Small outline", fixed_bytes);
  ASSERT_TRUE(footprint);
  EXPECT_EQ(add_extracted_primitive(*footprint, PrimitiveKind::Pad, "pad1", std::nullopt), 0u);
  EXPECT_EQ(add_extracted_primitive(*footprint, PrimitiveKind::Pad, "pad2", std::nullopt), 1u);
  EXPECT_EQ(add_extracted_primitive(*footprint, PrimitiveKind::Text, "text", "AB"), 2u);
  EXPECT_EQ(add_extracted_primitive(*footprint, PrimitiveKind::ComponentBody, "body", std::nullopt), 3u);
  footprint->add_companion_stream("CornerRadiusChamfer", "corner");
  auto streams = write_extracted_footprint_streams(*footprint, "SOIC8");
  ASSERT_TRUE(streams) << streams.error().message();
  std::vector<std::string> paths;
  std::map<std::string, std::string> bytes;
  // The vector keeps the order of the streams, while the map gives access by path.
  for (const auto& [path, b] : *streams) paths.push_back(path), bytes[path] = b;
  EXPECT_EQ(paths, (std::vector<std::string>{"SOIC8/Data", "SOIC8/Header", "SOIC8/Parameters",
                                             "SOIC8/PrimitiveGuids/Data", "SOIC8/PrimitiveGuids/Header",
                                             "SOIC8/WideStrings", "SOIC8/UniqueIDPrimitiveInformation/Header",
                                             "SOIC8/UniqueIDPrimitiveInformation/Data", "SOIC8/CornerRadiusChamfer"}));
  // The leading 6 counts the length byte and the five letters of the name; the records follow with
  // nothing between them.
  EXPECT_EQ(bytes["SOIC8/Data"], "\x06\0\0\0\x05SOIC8pad1pad2textbody"s);
  EXPECT_EQ(core::load_le<std::uint32_t>(bytes["SOIC8/Header"].data()), 4u);
  // Four primitives and the footprint's own row make five.
  EXPECT_EQ(core::load_le<std::uint32_t>(bytes["SOIC8/PrimitiveGuids/Header"].data()), 5u);
  const std::string& guids = bytes["SOIC8/PrimitiveGuids/Data"];
  ASSERT_EQ(guids.size(), 5 * 24u);
  EXPECT_EQ(core::load_le<std::uint32_t>(guids.data() + 3 * 24), 90u);  // a body's kind code
  EXPECT_EQ(core::load_le<std::uint32_t>(guids.data() + 3 * 24 + 4), 3u);
  EXPECT_EQ(core::load_le<std::uint32_t>(guids.data() + 4 * 24), 85u);  // the footprint itself
  EXPECT_EQ(core::load_le<std::uint32_t>(guids.data() + 4 * 24 + 4), 0u);
  const std::string parameters = "|PATTERN=SOIC8|HEIGHT=120mil|DESCRIPTION=Small outline|ITEMGUID=|REVISIONGUID=\0"s;
  // substr(4) skips the u32 length, which the next check compares with the text including its NUL.
  EXPECT_EQ(bytes["SOIC8/Parameters"].substr(4), parameters);
  EXPECT_EQ(core::load_le<std::uint32_t>(bytes["SOIC8/Parameters"].data()), parameters.size());
  // 65 and 66 are the codes of "AB". The number is 0 although the Text has index 2, since only
  // wide texts are counted.
  EXPECT_EQ(bytes["SOIC8/WideStrings"].substr(4), "|ENCODEDTEXT0=65,66\0"s);
  EXPECT_EQ(core::load_le<std::uint32_t>(bytes["SOIC8/UniqueIDPrimitiveInformation/Header"].data()), 2u);
  const std::string& unique = bytes["SOIC8/UniqueIDPrimitiveInformation/Data"];
  EXPECT_TRUE(unique.substr(4).starts_with("|PRIMITIVEINDEX=0|PRIMITIVEOBJECTID=Pad|UNIQUEID=")) << unique;

  // Without Pads there are no unique-ID streams.
  auto bare = new_extracted_footprint("R1", "0mil", "", fixed_bytes);
  ASSERT_TRUE(bare);
  auto bare_streams = write_extracted_footprint_streams(*bare, "R1");
  ASSERT_TRUE(bare_streams);
  // The six are Data, Header, Parameters, the two PrimitiveGuids streams and WideStrings, which is
  // written even without any text.
  EXPECT_EQ(bare_streams->size(), 6u);
}

}  // namespace
}  // namespace norvex::pcb::extraction
