/*
 * Tests the synthetic italic rule on small font files built in memory. Upright describes a face
 * that meets every condition, face_file() turns it into bytes, and each refused case departs from
 * the accepted one in a single condition of the request or the face.
 */
#include "text/ttf_metrics/synthetic_italic.hpp"

#include <gtest/gtest.h>

#include "text/sfnt/sfnt_test_support.hpp"

namespace norvex::text::ttf_metrics {
namespace {

using namespace sfnt::testing;

struct Upright {
  std::uint16_t weight = 900;
  std::int32_t italic_angle = 0;
  std::uint16_t fs_selection = 0;
  std::uint16_t mac_style = 0;
  bool post = true;
  bool fvar = false;
  const char* family = "Arial Black";
};

std::string face_file(const Upright& u) {
  auto tables = minimal_face();
  std::string os2(96, '\0');
  os2.replace(4, 2, be16(u.weight));
  os2.replace(62, 2, be16(u.fs_selection));
  tables.push_back({"OS/2", os2});
  // The changed head replaces entry 0, which relies on minimal_face() putting head first.
  std::string head = head_table(1000);
  head.replace(44, 2, be16(u.mac_style));
  tables[0] = {"head", head};
  if (u.post) tables.push_back({"post", be32(0x00030000) + be32(static_cast<std::uint32_t>(u.italic_angle)) + std::string(24, '\0')});
  // Sixteen zero bytes are no usable fvar, but the rule asks only whether the table is present.
  if (u.fvar) tables.push_back({"fvar", std::string(16, '\0')});
  tables.push_back({"name", name_table({family_name(u.family)})});
  return sfnt_face(tables);
}

TEST(SyntheticItalic, OnlyTheUprightBlackFaceAskedForItalic) {
  struct Case { Upright face; font_resolver::FontRequest request; bool needed; };
  // The accepted case also shows that letter case is ignored. An angle of -12 << 16 is -12 degrees
  // in 16.16, and mac_style 2 is the italic bit.
  const std::vector<Case> cases{
      {{}, {"ARIAL BLACK", false, true}, true},
      {{}, {"Arial Black", true, true}, false},
      {{}, {"Arial Black", false, false}, false},
      {{}, {"Arial Black Italic", false, true}, false},
      {{.weight = 800}, {"Arial Black", false, true}, false},
      {{.italic_angle = -12 << 16}, {"Arial Black", false, true}, false},
      {{.fs_selection = 1}, {"Arial Black", false, true}, false},
      {{.mac_style = 2}, {"Arial Black", false, true}, false},
      {{.post = false}, {"Arial Black", false, true}, false},
      {{.fvar = true}, {"Arial Black", false, true}, false},
      {{.family = "Arial"}, {"Arial Black", false, true}, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The face keeps a view of these bytes, so the string is declared before it and outlives it.
    const std::string file = face_file(cases[i].face);
    const auto face = OpenedFace::open(file, 0);
    ASSERT_TRUE(face) << i;
    const SyntheticItalic answer = needs_synthetic_italic(*face, cases[i].request);
    EXPECT_EQ(answer.needed, cases[i].needed) << i;
    EXPECT_EQ(answer.slant, 0.33984375) << i;
  }
}

}  // namespace
}  // namespace norvex::text::ttf_metrics
