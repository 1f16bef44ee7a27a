/*
 * Starts from a small well-formed document, breaks one thing at a time and compares the exact path
 * and reason of the first failure, with an empty string for success. Command indexes in the
 * expected paths are positions in that document after the edit, so changing its command list moves
 * them. Owner chains and geometry bounds are also tested by calling their functions directly,
 * without a whole document around them.
 */
#include "schematic/document/paint_validation/document/document_validation.hpp"

#include <gtest/gtest.h>

#include <string>

#include "schematic/document/paint_validation/document/geometry_bounds.hpp"
#include "schematic/document/paint_validation/identity/source_identity.hpp"
#include "schematic/document/paint_validation/paint_ir_test_support.hpp"

namespace norvex::schematic::paint_validation {
namespace {

using namespace paint_ir;
using paint_ir::test_values::uid_source;
using paint_ir::test_values::valid_stroke;

// Builds the name the validator derives for itself, so a group made here passes the name rule. A
// Source group without a source is named "source/ordinary/none/none"; the middle word is fixed
// because the pass below is Ordinary.
PaintCommand group(std::string id, PaintGroupKind role, SharedPaintSource source = std::nullopt,
                   std::optional<NumberList> bounds = std::nullopt) {
  std::string name = "root";
  if (role != PaintGroupKind::Root) {
    name = std::string(group_kind_wire_name(role)) + "/ordinary/" +
           (source ? std::string(record_kind_wire_name(source->record_kind)) : "none") + "/" +
           (source ? std::string(group_role_wire_name(source->role)) : "none");
  }
  // The name has read `source` by now, so moving it into the command last is harmless.
  return {BeginGroup{std::move(id), std::move(name), role, PaintPass::Ordinary, std::move(bounds), std::move(source)},
          {}};
}
PaintCommand end(std::string id) { return {EndGroup{std::move(id)}, {}}; }
PaintCommand line(NumberList a, NumberList b, SharedPaintSource source = std::nullopt) {
  return {DrawLines{{std::move(a), std::move(b)}, valid_stroke(), std::move(source)}, {}};
}

// root > source group of a wire > one line from (0, 0) to (100, 50).
PaintIrDocument one_line() {
  // The positions matter to the tests: 0 and 1 open the groups, 2 is the line, 3 and 4 close them.
  // The same box is stated three times, on the document and on both groups, because each statement
  // is checked on its own.
  PaintIrDocument d = paint_ir::test_values::letter_header();
  const PaintSource wire = uid_source(PaintRecordKind::Wire, "W1");
  const NumberList box{0, 0, 100, 50};
  d.geometry_bounds_mil = box;
  d.commands = {group("group:0", PaintGroupKind::Root, std::nullopt, box),
                group("group:0.0", PaintGroupKind::Source, wire, box), line({0, 0}, {100, 50}, wire), end("group:0.0"),
                end("group:0")};
  return d;
}

// The resource index is rebuilt from the document passed in, so an edit to its resources would be
// seen too.
std::string failure(const PaintIrDocument& d) {
  const auto result = validate_paint_ir_document(d, PaintResourceIndex(d.resources));
  if (result) return "";
  return result.error().path + " " + std::string(result.error().reason);
}

TEST(DocumentValidation, WellFormedDocumentPasses) { EXPECT_EQ(failure(one_line()), ""); }

TEST(DocumentValidation, StructureIdentityAndBoundsAreProven) {
  // Each case edits a fresh copy, so the changes do not add up.
  const auto with = [](auto change) {
    PaintIrDocument d = one_line();
    change(d);
    return failure(d);
  };
  EXPECT_EQ(with([](PaintIrDocument& d) { d.commands.resize(1); }), "/commands document requires a spanning outer root");
  // The second root lands at index 5, after the first has closed at 4. It fails there on its
  // repeated identity, not on the spanning-root rule.
  EXPECT_EQ(with([](PaintIrDocument& d) {
              d.commands.push_back(group("group:0", PaintGroupKind::Root));
              d.commands.push_back(end("group:0"));
            }),
            "/commands/5/occurrence_id invalid structural occurrence identity");
  // The first child of group:0 has to be group:0.0; the last number is its position among its
  // siblings, counted from zero.
  EXPECT_EQ(with([](PaintIrDocument& d) { std::get<BeginGroup>(d.commands[1].kind).occurrence_id = "group:0.1"; }),
            "/commands/1/occurrence_id invalid structural occurrence identity");
  EXPECT_EQ(with([](PaintIrDocument& d) { std::get<BeginGroup>(d.commands[1].kind).name = "source/ordinary/none/none"; }),
            "/commands/1/name group name is not source-derived");
  // Leaving a box out counts as a difference when the group holds geometry.
  EXPECT_EQ(with([](PaintIrDocument& d) { std::get<BeginGroup>(d.commands[0].kind).bounds_mil.reset(); }),
            "/commands/0/bounds_mil supplied bounds differ from analytic control geometry");
  // Stated boxes may differ from the computed ones by 5e-8 at most.
  EXPECT_EQ(with([](PaintIrDocument& d) { (*std::get<BeginGroup>(d.commands[1].kind).bounds_mil)[2] = 100 + 4e-8; }), "");
  // Doubles near 100 lie about 1.4e-14 apart, so 4e-8 and 6e-8 fall clearly on either side of the
  // limit.
  EXPECT_EQ(with([](PaintIrDocument& d) { (*std::get<BeginGroup>(d.commands[1].kind).bounds_mil)[2] = 100 + 6e-8; }),
            "/commands/1/bounds_mil supplied bounds differ from analytic control geometry");
  EXPECT_EQ(with([](PaintIrDocument& d) { d.geometry_bounds_mil.reset(); }),
            "/geometry_bounds_mil supplied bounds differ from analytic control geometry");
  // A draw inside a source group has to repeat that group's source; a missing one is not
  // inherited.
  EXPECT_EQ(with([](PaintIrDocument& d) { std::get<DrawLines>(d.commands[2].kind).source.reset(); }),
            "/commands/2/source draw source differs from its identity boundary");
  // The push at 2 moves the line to 3 and the inner group end to 4. The open transform is noticed
  // when the group closes, so the path names 4.
  EXPECT_EQ(with([](PaintIrDocument& d) {
              d.commands.insert(d.commands.begin() + 2, PaintCommand{PushTransform{{1, 0, 0, 1, 0, 0}}, {}});
            }),
            "/commands/4 group span or state depths are unbalanced");
  // With nothing pushed inside this group, the pop itself is the failure.
  EXPECT_EQ(with([](PaintIrDocument& d) { d.commands.insert(d.commands.begin() + 2, PaintCommand{PopTransform{}, {}}); }),
            "/commands/2 transform pop crosses group boundary");
  EXPECT_EQ(with([](PaintIrDocument& d) { std::get<DrawLines>(d.commands[2].kind).stroke.color = "#E3E3E3FF"; }),
            "/commands/2/stroke/color invalid lowercase RGBA color");
}

TEST(DocumentValidation, OwnerKeysResolveWithoutCycles) {
  // Two components whose locators name each other's keys cannot both have correct keys, so the
  // cycle is built from sources whose locator owners point along a ring of two keys.
  PaintIrDocument d = one_line();
  PaintSource a = uid_source(PaintRecordKind::Component, "A");
  PaintSource b = uid_source(PaintRecordKind::Component, "B", a.source_key);
  std::get<PersistedUidLocator>(a.locator).owner_source_key = b.source_key;
  // A key is the digest of its locator, so giving `a` an owner changes its key. Without this step
  // the digest check would fail before the owner walk began.
  a.source_key = *locator_source_key(a.locator);  // a's key moves; b still names the old one
  // Index 4 is the root's end, so the new groups go in just before it: `first` at 4, `second` at
  // 6.
  const auto insert_groups = [&](PaintIrDocument& doc, const PaintSource& first, const PaintSource& second) {
    doc.commands.insert(doc.commands.begin() + 4, {group("group:0.1", PaintGroupKind::Source, first), end("group:0.1"),
                                                   group("group:0.2", PaintGroupKind::Source, second),
                                                   end("group:0.2")});
  };
  PaintIrDocument unresolved = d;
  insert_groups(unresolved, a, b);
  // The walk goes from `a` to `b` to the old key of `a`, which no source carries. The path names
  // 4, where the walk began, not 6, where the dangling owner is written.
  EXPECT_EQ(failure(unresolved), "/commands/4/source/locator/owner_source_key owner key does not resolve");

  // A ring of owners cannot carry true digests (each key would hash the other), so the chain
  // walk is proven on its own.
  PaintSource x;
  x.source_key = "source:sha256:" + std::string(64, '1');
  x.locator = PersistedUidLocator{"source:sha256:" + std::string(64, '2'), PaintRecordKind::Pin, "x"};
  PaintSource y;
  y.source_key = "source:sha256:" + std::string(64, '2');
  y.locator = PersistedUidLocator{x.source_key, PaintRecordKind::Pin, "y"};
  PaintSource z;
  z.source_key = "source:sha256:" + std::string(64, '3');
  z.locator = PersistedUidLocator{std::nullopt, PaintRecordKind::Pin, "z"};
  PaintSource owned_by_z = z;
  owned_by_z.source_key = "source:sha256:" + std::string(64, '4');
  owned_by_z.locator = PersistedUidLocator{z.source_key, PaintRecordKind::Pin, "w"};
  // The owner is listed after the source it owns and still resolves, because all keys are indexed
  // before any walk.
  EXPECT_TRUE(check_owner_chains({{&owned_by_z, 1}, {&z, 2}}).has_value());
  // `z` ends cleanly at 1. The walk from `x` at 3 reaches `y` and returns to `x`, so 3 is reported
  // and 5 is not walked.
  const auto cycle = check_owner_chains({{&z, 1}, {&x, 3}, {&y, 5}});
  ASSERT_FALSE(cycle.has_value());
  EXPECT_EQ(cycle.error().reason, "source owner cycle");
  EXPECT_EQ(cycle.error().path, "/commands/3/source/locator/owner_source_key");
  EXPECT_EQ(cycle.error().command_index, 3u);
}

TEST(GeometryBounds, ArcsAndEllipsesUseTheirExtrema) {
  const auto bounds = [](PaintCommand command, Affine t = kIdentityAffine) {
    const auto b = paint_command_bounds(command, t);
    // The failure is recorded without stopping the test; the fallback below keeps the later checks
    // from reading a missing value.
    EXPECT_TRUE(b.has_value());
    return b.value_or(AnalyticBounds{});
  };
  // The sizes are full width and height, so the radii are 4 and 2. From 0 to 90 degrees the arc
  // runs from (14, 20) to (10, 22).
  DrawArc quarter{{10, 20}, 8, 4, 0, 90, valid_stroke(), std::nullopt};
  AnalyticBounds q = bounds({quarter, {}});
  EXPECT_NEAR(q.box[0], 10, 1e-12);
  EXPECT_NEAR(q.box[1], 20, 1e-12);
  EXPECT_NEAR(q.box[2], 14, 1e-12);
  EXPECT_NEAR(q.box[3], 22, 1e-12);
  // A zero sweep covers nothing, whatever the sign of the zero.
  quarter.sweep_degree = -0.0;
  EXPECT_TRUE(bounds({quarter, {}}).empty);
  const double c = std::sqrt(0.5);
  DrawEllipse ellipse{{0, 0}, 20, 10, StrokePaint{valid_stroke()}, std::nullopt};
  // The half axes are 10 and 5. Turned by 45 degrees, the half width is sqrt(50 + 12.5), about
  // 7.906.
  AnalyticBounds rotated = bounds({ellipse, {}}, {c, c, -c, c, 0, 0});
  EXPECT_NEAR(rotated.box[2], std::sqrt(0.5 * 100 + 0.5 * 25), 1e-9);
  // 1e308 times 10 overflows to infinity, which has to come back as a failure. Its path is
  // relative to the command.
  const auto overflow = paint_command_bounds({DrawText{{1e308, 0}, "x", {}, SolidBrush{}, std::nullopt}, {}},
                                             {10, 0, 0, 10, 0, 0});
  ASSERT_FALSE(overflow.has_value());
  EXPECT_EQ(overflow.error().path, "/point");
  // The transform is checked even for a command that draws nothing.
  const auto bad_transform = paint_command_bounds({PopClip{}, {}}, {INFINITY, 0, 0, 1, 0, 0});
  ASSERT_FALSE(bad_transform.has_value());
  EXPECT_EQ(bad_transform.error().path, "/transform");
}

}  // namespace
}  // namespace norvex::schematic::paint_validation
