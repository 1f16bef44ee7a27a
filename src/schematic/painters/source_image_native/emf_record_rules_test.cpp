/*
 * Plays small built metafiles and compares the outcome text of each, then drives one record rule
 * directly to measure what saved device contexts cost. The first two tests put their records
 * behind the EMF+ prologue and send them through rasterize_emf, reducing the result to one string.
 * The last test skips the rasterizer: it fills an EmfPassState by hand, calls play_emf_gdi_record
 * and reads each charge off the work budget. There every step relies on the stack and charged
 * capacity left by the step before, so the order of its calls matters.
 */
#include "schematic/painters/source_image_native/emf_record_rules.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "schematic/painters/source_image_native/emf_playback.hpp"
#include "schematic/painters/source_image_native/emf_test_support.hpp"

namespace norvex::schematic {
namespace {

using namespace testing;  // NOLINT: the metafile builder

using EmfRecords = std::vector<std::string>;

// The closing brush selection and fill give a playback that survives `middle` something to draw. A
// case can therefore fail at its own records or later, when the fill or the end of the file meets
// the state they left, as with a save that is never restored.
std::string emf_rules_played(const EmfRecords& middle) {
  EmfRecords records = emf_plus_prologue();
  records.insert(records.end(), middle.begin(), middle.end());
  // Something is drawn at the end unless the records end the playback first.
  records.push_back(emr_select_object(0x80000000u));  // WHITE_BRUSH
  records.push_back(emr_patcopy(0, 0, 2, 2));
  const auto r = rasterize_emf(3, emf_metafile(records), 16, 8, 1 << 20, false);
  return r ? "ok" : emf_outcome(r.error());
}

// The zero bytes of `extra` follow the node type as its payload. The rectangle node needs 16 of
// them, four floats; with none, the same node is reported as truncated instead of refused.
std::string emf_plus_region_of(std::uint8_t id, std::uint32_t node, std::size_t extra = 0) {
  return emf_plus_record(0x4008, static_cast<std::uint16_t>(0x400 | id),
                         emf_words({0xDBC01002, 0, node}) + std::string(extra, '\0'));
}

// "refused at slot 3" marks content the playback does not support, while "ResourceInvalidSource"
// marks a malformed metafile; the slot is the 3 given to rasterize_emf. Handles 1 and 2 lie inside
// the object table, 0 and 4 do not. A saved state counts as a user of its objects: pen 1 cannot be
// deleted after the current context has moved to a stock pen, because the saved one still selects
// it.
TEST(EmfRecordRules, EachRuleRefusesByItsOwnRecord) {
  const std::string text_comment = emf_record(70, emf_word(4) + "note");
  const struct {
    const char* name;
    EmfRecords records;
    std::string expected;
  } cases[] = {
      {"nothing more", {}, "ok"},
      {"a comment that is not EMF+", {text_comment}, "refused at slot 3"},
      {"saved and restored", {emr_save_dc(), emr_restore_dc(-1)}, "ok"},
      {"saved, never restored", {emr_save_dc()}, "refused at slot 3"},
      {"RestoreDC -2", {emr_save_dc(), emr_restore_dc(-2)}, "refused at slot 3"},
      {"RestoreDC -1 on an empty stack", {emr_restore_dc(-1)},
       "ResourceInvalidSource: EMF RestoreDC has no saved state"},
      {"a pen on handle 0", {emr_create_pen(0, 0)}, "ResourceInvalidSource: EMF created object handle exceeds table"},
      {"a pen past the table", {emr_create_pen(4, 0)},
       "ResourceInvalidSource: EMF created object handle exceeds table"},
      {"two pens on one handle", {emr_create_pen(1, 0), emr_create_pen(1, 0)},
       "ResourceInvalidSource: EMF replaces a live object handle"},
      {"a dashed pen", {emr_create_pen(1, 0, 0, 1)}, "refused at slot 3"},
      {"deleting a pen", {emr_create_pen(1, 0), emr_delete_object(1)}, "ok"},
      {"deleting the selected pen", {emr_create_pen(1, 0), emr_select_object(1), emr_delete_object(1)},
       "refused at slot 3"},
      {"deleting a pen a saved state selects",
       {emr_create_pen(1, 0), emr_select_object(1), emr_save_dc(), emr_select_object(0x80000007u),
        emr_delete_object(1)},
       "refused at slot 3"},
      {"deleting twice", {emr_create_pen(1, 0), emr_delete_object(1), emr_delete_object(1)},
       "ResourceInvalidSource: EMF deletes an unavailable object"},
      {"selecting an empty entry", {emr_select_object(2)}, "ResourceInvalidSource: EMF selects an unavailable object"},
      {"stock BLACK_PEN", {emr_select_object(0x80000007u)}, "ok"},
      {"stock LTGRAY_BRUSH", {emr_select_object(0x80000001u)}, "refused at slot 3"},
      {"stock DEFAULT_GUI_FONT", {emr_select_object(0x80000011u)}, "refused at slot 3"},
      {"a clip", {emr_intersect_clip(0, 0, 4, 4)}, "ok"},
      {"a clip reset", {emr_intersect_clip(0, 0, 4, 4), emr_clip_reset()}, "ok"},
      {"a region selected as clip", {emf_record(75, emf_words({4, 5, 0}))}, "refused at slot 3"},
      {"a record of another type", {emf_record(9, emf_words({0, 0}))}, "refused at slot 3"},
      {"a wrongly sized SAVEDC", {emf_record(33, emf_word(0))}, "ResourceInvalidSource: EMF fixed record size differs"},
      {"an infinite region as clip",
       {emf_plus_comment({emf_plus_infinite_region(3), emf_plus_set_clip_region(3), emf_plus_get_dc()})}, "ok"},
      {"EMF+ object ID 64", {emf_plus_comment({emf_plus_infinite_region(64)})},
       "ResourceInvalidSource: EMF+ object ID exceeds protocol table"},
      {"a rectangle region", {emf_plus_comment({emf_plus_region_of(3, 0x10000000, 16)})}, "refused at slot 3"},
      {"a short rectangle region", {emf_plus_comment({emf_plus_region_of(3, 0x10000000)})},
       "ResourceInvalidSource: truncated EMF+ region node payload"},
      {"a clip region without an infinite region", {emf_plus_comment({emf_plus_set_clip_region(3), emf_plus_get_dc()})},
       "refused at slot 3"},
      {"a clip region combined, not replaced",
       {emf_plus_comment({emf_plus_infinite_region(3), emf_plus_set_clip_region(3, 1), emf_plus_get_dc()})},
       "refused at slot 3"},
      {"GetDC after the identity transform",
       {emf_plus_comment({emf_plus_world_transform(1, 0, 0, 1, 0, 0), emf_plus_get_dc()})}, "ok"},
      {"GetDC after another transform",
       {emf_plus_comment({emf_plus_world_transform(2, 0, 0, 1, 0, 0), emf_plus_get_dc()})}, "refused at slot 3"},
      {"an EMF+ record closes the gate", {emf_plus_comment({emf_plus_record(0x4002, 0, {})})}, "refused at slot 3"},
      {"GetDC before drawing with a live object", {emr_create_pen(1, 0), emf_plus_comment({emf_plus_get_dc()})},
       "refused at slot 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(emf_rules_played(c.records), c.expected);
  }
}

TEST(EmfRecordRules, AfterDrawingASecondGetDcLetsOnlyTheClosingRecordsThrough) {
  // Each tail starts with one saved state on the stack, a fill already drawn and the second GetDC
  // just played.
  const auto run = [](const std::vector<std::string>& tail) {
    EmfRecords records = emf_plus_prologue();
    for (const auto& r : {emr_save_dc(), emr_intersect_clip(0, 0, 8, 8), emr_patcopy(0, 0, 4, 4),
                          emf_plus_comment({emf_plus_get_dc()})}) {
      records.push_back(r);
    }
    records.insert(records.end(), tail.begin(), tail.end());
    const auto r = rasterize_emf(3, emf_metafile(records), 16, 8, 1 << 20, false);
    return r ? "ok" : emf_outcome(r.error());
  };
  EXPECT_EQ(run({emr_restore_dc(-1), emr_clip_reset()}), "ok");
  // The same fill was accepted before the second GetDC, so only its place in the sequence makes it
  // fail.
  EXPECT_EQ(run({emr_restore_dc(-1), emr_patcopy(0, 0, 4, 4)}), "refused at slot 3");
  EXPECT_EQ(run({emr_restore_dc(-1), emr_set_bk_mode(1)}), "refused at slot 3");
  EXPECT_EQ(run({emr_save_dc()}), "refused at slot 3");
}

// The saved-state stack keeps its charges (136 with a spare entry, (k + 1) × 136 when it must
// grow by one) while its storage grows by doubling, so deep nesting copies linearly.
TEST(EmfRecordRules, SavedStatesKeepTheirChargesAndGrowGeometrically) {
  // Ample for the loop below, whose charges add up to 136 × (1 + 2 + … + 1000) = 68,068,000.
  EmfBudget work{1ull << 40};
  EmfPassState state;
  state.objects.resize(4);
  state.dc = emf_initial_dc_state({0, 0, 16, 8});
  // No EMF+ comment is played here to open the gate for GDI records, so it is opened by hand.
  state.gate.gdi_open = true;
  state.memory.left = 134217728 - 24 * 4;
  const EmfPassContext pass{3, {0.5F, 0.5F}, {0, 0, 16, 8}, &work, nullptr};
  // The record type is told from the length: a save is 8 bytes, a restore 12 because it carries
  // one word.
  const auto charge_of = [&](const std::string& record) {
    const std::uint64_t before = work.left;
    const auto r = play_emf_gdi_record(pass, state, record.size() == 8 ? 33 : 34, record);
    EXPECT_TRUE(r) << emf_outcome(r.error());
    return before - work.left;
  };
  std::set<const EmfDcState*> storages;
  for (std::uint64_t k = 0; k < 1000; ++k) {
    // ASSERT stops at the first wrong charge, since every later one depends on the capacity
    // reached here.
    ASSERT_EQ(charge_of(emr_save_dc()), (k + 1) * 136) << k;
    storages.insert(state.saved.data());
  }
  // Doubling from 2 entries to 1024 passes through 10 buffer sizes; a new buffer at each save
  // would show far more addresses.
  EXPECT_LE(storages.size(), 10u);
  EXPECT_EQ(charge_of(emr_restore_dc(-1)), 0u);
  EXPECT_EQ(charge_of(emr_save_dc()), 136u);  // the entry freed by the restore is spare
  // The stack is full again at 1000 entries, so this save grows it to 1001.
  EXPECT_EQ(charge_of(emr_save_dc()), 1001u * 136);

  // The state memory budget: 136 units a state.
  state.memory.left = 135;
  const auto over = play_emf_gdi_record(pass, state, 33, emr_save_dc());
  EXPECT_EQ(emf_outcome(over.error()), "Limit: EMF saved DC memory budget exceeded");
  // Exactly one state fits in memory now, so the failure below can only come from the work budget.
  // The refused save above must have left the charged capacity at 1001 for the sum to hold.
  state.memory.left = 136;
  work.left = 1001 * 136;  // the next save grows the stack: 1002 × 136
  EXPECT_EQ(emf_outcome(play_emf_gdi_record(pass, state, 33, emr_save_dc()).error()),
            "Limit: EMF saved DC work budget exceeded");
}

}  // namespace
}  // namespace norvex::schematic
