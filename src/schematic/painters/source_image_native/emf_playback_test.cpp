#include "schematic/painters/source_image_native/emf_playback.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schematic/painters/source_image_native/emf_record_rules.hpp"
#include "schematic/painters/source_image_native/emf_test_support.hpp"

namespace norvex::schematic {
namespace {

using namespace testing;  // NOLINT: the metafile builder

using EmfRecords = std::vector<std::string>;

constexpr std::uint32_t kEmfRed = 0x0000FF;
constexpr std::uint32_t kEmfBlue = 0xFF0000;

// A 16 × 8 raster of a 30 × 14 (0.01 mm) frame on a reference device of one pixel per 0.01 mm:
// half a raster pixel per logical unit on both axes.
SourceRenderResult<EmfRaster> emf_raster_of(const EmfRecords& records, const EmfShape& shape = {}, bool text = false,
                                        std::uint32_t width = 16, std::uint32_t height = 8) {
  return rasterize_emf(5, emf_metafile(records, shape), width, height, 1 << 20, text);
}
std::string emf_play_outcome(const EmfRecords& records, const EmfShape& shape = {}, bool text = false, std::uint32_t width = 16,
                    std::uint32_t height = 8) {
  const auto r = emf_raster_of(records, shape, text, width, height);
  return r ? "ok" : emf_outcome(r.error());
}
EmfRecords emf_records_with(EmfRecords head, const EmfRecords& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}
// The prologue, a red brush and one fill.
EmfRecords emf_one_fill() {
  return emf_records_with(emf_plus_prologue(), {emr_create_brush(1, kEmfRed), emr_select_object(1), emr_patcopy(2, 2, 8, 4)});
}

std::uint32_t emf_pixel_at(const std::string& rgba, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  const auto at = 4 * (std::size_t{y} * width + x);
  return static_cast<std::uint32_t>(static_cast<unsigned char>(rgba[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(rgba[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(rgba[at + 2])) << 8 |
         static_cast<unsigned char>(rgba[at + 3]);
}

TEST(EmfPlayback, DrawsFillsAndLinesOfTheProfile) {
  const EmfRecords records = emf_records_with(emf_one_fill(), {emr_create_pen(2, kEmfBlue), emr_select_object(2), emr_move_to(0, 13),
                                            emr_line_to(30, 13)});
  const auto r = emf_raster_of(records);
  ASSERT_TRUE(r) << emf_outcome(r.error());
  EXPECT_FALSE(r->reason);
  ASSERT_EQ(r->pixels.size(), 16u * 8 * 4);
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 16; ++x) {
      // The fill covers logical 2..10 × 2..6, pixels 1..4 × 1..2; the line logical y 13 is
      // row 6, from pixel 0 to 14 (its right end is not covered).
      const bool filled = x >= 1 && x < 5 && y >= 1 && y < 3;
      const bool lined = y == 6 && x < 15;
      const std::uint32_t expected = filled ? 0xFF0000FF : lined ? 0x0000FFFF : 0;
      EXPECT_EQ(emf_pixel_at(r->pixels, 16, x, y), expected) << x << ", " << y;
    }
  }
}

TEST(EmfPlayback, RefusesWhatIsOutsideTheProfile) {
  EmfShape unit_scale;  // 15 × 7 frame units onto 16 × 8 pixels: exactly 1.0 on both axes
  unit_scale.frame_right = 15;
  unit_scale.frame_bottom = 7;
  EmfShape shifted;
  shifted.frame_left = 2;
  const EmfRecords state_only = emf_records_with(emf_plus_prologue(), {emr_create_brush(1, kEmfRed), emr_select_object(1)});
  const struct {
    const char* name;
    EmfRecords records;
    EmfShape shape;
    std::uint32_t width;
    std::string expected;
  } cases[] = {
      {"the profile", emf_one_fill(), {}, 16, "ok"},
      {"plain EMF: the gate is closed at its first GDI record",
       {emr_create_brush(1, kEmfRed), emr_select_object(1), emr_patcopy(2, 2, 8, 4)}, {}, 16, "refused at slot 5"},
      {"header and EOF alone", {}, {}, 16, "refused at slot 5"},
      {"a GDI segment that only sets state", state_only, {}, 16, "refused at slot 5"},
      {"both axes at exactly 1.0", emf_one_fill(), unit_scale, 16, "refused at slot 5"},
      {"a raster side of 1", emf_one_fill(), {}, 1, "refused at slot 5"},
      {"Frame.left not 0", emf_one_fill(), shifted, 16, "refused at slot 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(emf_play_outcome(c.records, c.shape, false, c.width), c.expected);
  }
}

TEST(EmfPlayback, TextIsCheckedButNeverDrawn) {
  const EmfRecords font = emf_records_with(emf_plus_prologue(), {emr_font(1, u"Sans"), emr_select_object(1), emr_set_bk_mode(1)});
  const EmfRecords text = emf_records_with(font, {emr_text(u"Hi")});
  EXPECT_EQ(emf_play_outcome(text), "refused at slot 5");  // text not allowed: refused after the preflight
  const auto allowed = emf_raster_of(text, {}, true);
  ASSERT_TRUE(allowed) << emf_outcome(allowed.error());
  EXPECT_EQ(allowed->reason, std::optional<std::string_view>("unqualified_native_emf_playback"));
  EXPECT_EQ(allowed->pixels, std::string(16 * 8 * 4, '\0'));  // nothing of the text shows

  // The preflight pass alone already knows there is text, before any raster exists.
  EmfBudget work{1 << 20};
  EXPECT_EQ(play_emf(5, emf_metafile(text), {0.5F, 0.5F}, {0, 0, 16, 8}, work, nullptr), true);

  // No characters: no flag, and the metafile needs a drawing of its own.
  const EmfRecords empty_text = emf_records_with(font, {emr_text(u""), emr_create_brush(2, kEmfRed), emr_select_object(2),
                                         emr_patcopy(0, 0, 2, 2)});
  const auto empty = emf_raster_of(empty_text);
  ASSERT_TRUE(empty) << emf_outcome(empty.error());
  EXPECT_FALSE(empty->reason);
  EXPECT_EQ(emf_play_outcome(emf_records_with(font, {emr_text(u"")}), {}, true), "refused at slot 5");  // nothing drawn
  EXPECT_EQ(emf_play_outcome(emf_records_with(font, {emr_text(u"\u00e9")}), {}, true), "refused at slot 5");  // not printable ASCII
}

TEST(EmfPlayback, TheWorkBudgetIsChargedBeforeEachStep) {
  EmfShape many;
  many.handles = 65535;
  const std::string emf = emf_metafile(emf_one_fill(), many);
  const EmfPixelRect canvas{0, 0, 16, 8};
  // The object table of 65535 entries costs 1,572,840 before the first record.
  EmfBudget short_of_table{1572839};
  EXPECT_EQ(emf_outcome(play_emf(5, emf, {0.5F, 0.5F}, canvas, short_of_table, nullptr).error()),
            "Limit: EMF object state work budget exceeded");
  // Left with 22 = 88 / 4, the header record (cost 23) fails.
  EmfBudget table_only{1572840 + 22};
  EXPECT_EQ(emf_outcome(play_emf(5, emf, {0.5F, 0.5F}, canvas, table_only, nullptr).error()),
            "Limit: EMF record work budget exceeded");
  EmfBudget enough{1572840 + 23 + 65535 + 1000};  // GetDC scans the 65535 entries too
  const auto played = play_emf(5, emf, {0.5F, 0.5F}, canvas, enough, nullptr);
  ASSERT_TRUE(played.has_value()) << emf_outcome(played.error());
  EXPECT_FALSE(*played);  // no text

  EXPECT_EQ(emf_pass_work_budget(16 * 8), (134217728u - 3 * 128) / 2);
  EXPECT_FALSE(emf_pass_work_budget(134217728 / 3 + 1));
  const auto small_budget = rasterize_emf(5, emf_metafile(emf_one_fill()), 16, 8, 511, false);
  EXPECT_EQ(emf_outcome(small_budget.error()), "Limit: EMF exceeds remaining decoded resource budget");
  const std::string short_bytes = emf_metafile(emf_one_fill()).substr(0, 57);
  EXPECT_EQ(emf_outcome(play_emf(5, short_bytes, {0.5F, 0.5F}, canvas, enough, nullptr).error()),
            "ResourceInvalidSource: truncated EMF handle count");
}

TEST(EmfPlayback, AxisScalesRoundDown) {
  EXPECT_EQ(emf_axis_scale(1, 16, 30, 100, 1), 0.5F);
  EXPECT_EQ(emf_axis_scale(1, 16, 15, 100, 1), 1.0F);
  // 96 / 2540 × 50800 / 1920 is 1 exactly; each rounded-down step keeps it just below.
  const auto reference = emf_axis_scale(1, 97, 2540, 1920, 508);
  ASSERT_TRUE(reference);
  EXPECT_LT(*reference, 1.0F);
  EXPECT_GT(*reference, 0.99999F);
  for (const auto& [pixels, frame, device, mm] :
       {std::tuple{1u, 30u, 100u, 1u}, std::tuple{16385u, 30u, 100u, 1u}, std::tuple{16u, 0u, 100u, 1u},
        std::tuple{16u, 30u, 16777217u, 1u}, std::tuple{16u, 30u, 100u, 0u}}) {
    EXPECT_FALSE(emf_axis_scale(1, pixels, frame, device, mm)) << pixels << " " << frame << " " << device << " " << mm;
  }
}

}  // namespace
}  // namespace norvex::schematic
