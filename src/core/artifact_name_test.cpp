/*
 * Pins down the exact names produced by cleaning, shortening and counting, including the
 * arithmetic at the 200 limit. Expected tags are recomputed from the SHA-256 of the full name, not
 * written out. The uniqueness tests feed one register through a sequence of calls, so the order of
 * their inputs matters.
 */
#include "core/artifact_name.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/sha256.hpp"

namespace norvex::core {
namespace {

std::string tag_of(const std::string& name) { return "_" + sha256_hex(name).substr(0, 16); }

TEST(PortableArtifactName, Examples) {
  const std::string a250 = std::string(250, 'a') + ".SchLib";
  const std::string a300(300, 'a');
  const std::string ax = "a." + std::string(250, 'x');
  struct Case {
    std::string in;
    std::string out;
  };
  // The long cases follow from 200 less the 17-byte tag: 183 characters remain without a suffix,
  // and 176 with the 7 bytes of ".SchLib". In the last case the 251-byte suffix cannot fit beside
  // the tag, so only the stem "a" and the tag remain.
  const Case cases[] = {
      {"a<b>?.txt", "a_b__.txt"},
      {"tab\there", "tab_here"},
      {"x:y|z*\"w\\v/u", "x_y_z__w_v_u"},
      {"del\x7F and é", "del\x7F and é"},
      {"name. ", "name"},
      {"...", "fallback.bin"},
      {"   ", "fallback.bin"},
      {"", "fallback.bin"},
      {"CON", "CON_"},
      {"con.SchLib", "con_.SchLib"},
      {"Com1 .txt", "Com1_.txt"},
      {"CON.", "CON_"},
      {"lpt³.PcbLib", "lpt³_.PcbLib"},
      {"conout$", "conout$_"},
      {"CONSOLE.txt", "CONSOLE.txt"},
      {"COM10", "COM10"},
      {a250, std::string(176, 'a') + tag_of(a250) + ".SchLib"},
      {a300, std::string(183, 'a') + tag_of(a300)},
      {ax, "a" + tag_of(ax)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(portable_artifact_name(c.in, "fallback.bin").value(), c.out) << c.in;
  }
  EXPECT_EQ(portable_artifact_name(a250, "x").value().size(), 200u);
}

TEST(PortableArtifactName, LimitCountsUtf16UnitsAndBytes) {
  // 150 characters beyond the BMP: 600 bytes and 300 code units; each takes 4 bytes and 2 units.
  std::string wide;
  for (int i = 0; i < 150; ++i) wide += "\xF0\x9F\x98\x80";
  const std::string out = portable_artifact_name(wide, "x").value();
  // A 46th character would need 184 + 17 = 201 bytes.
  EXPECT_EQ(out, wide.substr(0, 4 * 45) + tag_of(wide));  // 180 + 17 bytes; 45 more would pass 200
  // 200 two-byte characters: 200 code units but 400 bytes.
  std::string accented;
  for (int i = 0; i < 200; ++i) accented += "é";
  // Here 91 characters give 182 + 17 = 199 bytes, and one more would reach 201.
  EXPECT_EQ(portable_artifact_name(accented, "x").value(), accented.substr(0, 2 * 91) + tag_of(accented));
}

TEST(UniqueArtifactName, CountsRepeatsIgnoringCase) {
  ArtifactNameRegister used;
  const char* const in[] = {"a.txt", "A.TXT", "a.txt", "a_2.txt", "Straße.x", "STRASSE.X", "noext", "noext"};
  // The third "a.txt" gets 3 because "A_2.TXT" already holds 2 under the same folded form. That
  // entry also makes the literal "a_2.txt" a repeat, hence "a_2_2.txt". "Straße.x" and "STRASSE.X"
  // meet because full case folding turns 'ß' into "ss".
  const char* const out[] = {"a.txt", "A_2.TXT", "a_3.txt", "a_2_2.txt", "Straße.x", "STRASSE_2.X", "noext",
                             "noext_2"};
  for (std::size_t i = 0; i < std::size(in); ++i) EXPECT_EQ(unique_artifact_name(in[i], used).value(), out[i]) << i;
}

TEST(UniqueArtifactName, ShortenedNamesKeepTheirTag) {
  ArtifactNameRegister used;
  const std::string first = std::string(300, 'p') + "1.SchLib";
  const std::string second = std::string(300, 'p') + "2.SchLib";
  const std::string n1 = portable_artifact_name(first, "x").value();
  const std::string n2 = portable_artifact_name(second, "x").value();
  // The kept prefixes are equal, so only the tags tell the two names apart.
  EXPECT_EQ(n1.substr(0, 176), n2.substr(0, 176));
  EXPECT_NE(n1, n2);
  EXPECT_EQ(unique_artifact_name(n1, used).value(), n1);
  EXPECT_EQ(unique_artifact_name(n2, used).value(), n2);
  // A repeat keeps the whole tag; the prefix is cut to make room for the counter.
  const std::string repeat = unique_artifact_name(n1, used).value();
  // The tail is 17 bytes of tag, 2 of counter and 7 of suffix, 26 in all, which leaves 174 for the
  // prefix.
  EXPECT_EQ(repeat, std::string(174, 'p') + tag_of(first) + "_2.SchLib");
  EXPECT_EQ(repeat.size(), 200u);
}

TEST(UniqueArtifactName, TailBeyondTheLimitFailsAndLeavesTheRegister) {
  ArtifactNameRegister used;
  // The name is exactly 200 long, so its first use passes; a repeat needs a tail of "_2" and the
  // extension, 201 in all.
  const std::string name = "a." + std::string(198, 'e');  // a 199-character extension
  EXPECT_EQ(unique_artifact_name(name, used).value(), name);
  const ArtifactNameRegister before = used;
  auto again = unique_artifact_name(name, used);
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().message(), "artifact filename suffix exceeds the portable limit");
  EXPECT_EQ(again.error().structured(),
            "ArtifactNameError(\"artifact filename suffix exceeds the portable limit\")");
  EXPECT_EQ(used, before);
}

TEST(Base36Suffix, EightCharactersFromTheAlphabet) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string s = base36_suffix();
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), std::string::npos) << s;
    seen.insert(s);
  }
  // With 36^8 possible values, about 2.8 trillion, a chance repeat among 100 draws is roughly two
  // in a billion.
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace norvex::core
