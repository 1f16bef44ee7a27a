/*
 * Drives a paint sink through its public calls and compares each outcome with an expected reason
 * string, where an empty string means success. A typical test makes a sink from a valid header,
 * opens the root group and usually others inside it, draws short lines or dots, closes the groups
 * in reverse order and finishes the document. Small helpers turn results into strings and build
 * commands together with their costs, so a test can state a refusal in one comparison. Several
 * tests also compare the totals or command count around a refused call, and some pass the finished
 * document to the separate document validator. Command indexes written as numbers count every
 * group opening and closing from the root at 0.
 */
#include "schematic/paint_sink/paint_sink.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "schematic/document/paint_validation/document/document_validation.hpp"
#include "schematic/document/paint_validation/paint_ir_test_support.hpp"

namespace norvex::schematic {
namespace {

using namespace paint_ir;
using paint_ir::test_values::uid_source;
using paint_ir::test_values::valid_stroke;

// Picks the text by the shape of the error alternative, not its type: a reason member is used
// directly, an error member is opened one level further, and anything else gives an empty string.
std::string reason_of(const SourceRenderError& e) {
  return std::visit(
      [](const auto& v) -> std::string {
        if constexpr (requires { v.reason; }) {
          return std::string(v.reason);
        } else if constexpr (requires { v.error; }) {
          // std::get throws unless the wrapped error is an InvalidDocument, so another kind of
          // wrapped error ends the test with an exception instead of a reason.
          return std::string(std::get<svg::SvgRenderError::InvalidDocument>(v.error.kind).reason);
        } else {
          return "";
        }
      },
      e.kind);
}
// Folds success and failure into one string, so that a failed comparison prints the sink's own
// reason instead of a bare false.
template <class T>
std::string outcome(const SourceRenderResult<T>& r) {
  return r ? "" : reason_of(r.error());
}

// The result is dereferenced unchecked, so the header must be one that set_header accepts; tests
// of bad headers call set_header themselves.
PaintSink new_sink(PaintIrDocument header = paint_ir::test_values::letter_header()) {
  return std::move(*PaintSink::set_header(std::move(header)));
}

// A two-point line in the sink's current group, with its cost.
SourceRenderResult<void> draw_line(PaintSink& sink, double x) {
  // Runs from (x, 0) to (x + 10, 5), so its extent is known in advance. The source is read from
  // the sink, which makes the line pass the identity check in whichever group is open.
  PaintCommand command{DrawLines{{{x, 0}, {x + 10, 5}}, valid_stroke(), sink.current_group_source()}, {}};
  const auto style = stroke_cost(valid_stroke());
  // The 2 is the number of points in the line above and must change with it; the source is the
  // same as the command's because its text is part of the cost.
  const auto cost = draw_lines_cost(2, *style, sink.current_group_source(), {});
  return sink.push_drawing_command(std::move(command), *cost);
}

// Throws if command i does not open a group, so callers have to count the closing and drawing
// commands before it too.
const BeginGroup& group_at(const PaintSink& sink, std::size_t i) { return std::get<BeginGroup>(sink.commands()[i].kind); }

// Follows one sink down to three open groups to show how identities, names and reservations grow,
// then tries openings that must be refused there.
TEST(PaintSink, GroupsGetIdentitiesNamesAndReservations) {
  PaintSink sink = new_sink();
  // The header has already been charged when the sink is made, so the text cost of the root is
  // taken as a difference from this copy.
  const PaintSinkTotals start = sink.totals();
  EXPECT_EQ(start.used.geometry_points, 4u);
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Root, PaintPass::Ordinary, std::nullopt)), "");
  // The sum matches begin_group (11), the identity group:0 (7), the name root (4), the kind root
  // (4) and the pass ordinary (8): 34 units.
  EXPECT_EQ(sink.totals().used.utf16_units - start.used.utf16_units, 34u);
  // What the root's closing will need is set aside at its opening: end_group has 9 units and
  // group:0 has 7, which makes 16.
  EXPECT_EQ(sink.totals().reserved_utf16_units, 16u);
  EXPECT_EQ(sink.totals().reserved_commands, 1u);
  EXPECT_EQ(group_at(sink, 0).occurrence_id, "group:0");
  EXPECT_EQ(group_at(sink, 0).name, "root");

  // Opened and closed at once so that it uses up child number 0 of the root and commands 1 and 2.
  // The component group that follows is therefore child 1 and command 3.
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Document, PaintPass::Ordinary, std::nullopt)), "");
  ASSERT_EQ(outcome(sink.end_group()), "");
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Source, PaintPass::Ordinary,
                                     uid_source(PaintRecordKind::Component, "C1"))),
            "");
  EXPECT_EQ(group_at(sink, 3).occurrence_id, "group:0.1");
  EXPECT_EQ(group_at(sink, 3).name, "source/ordinary/component/object");
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Source, PaintPass::Ordinary, std::nullopt)), "");
  // An identity is the parent's with the child's number added, counted from 0 within each parent:
  // the first child of group:0.1 is group:0.1.0.
  EXPECT_EQ(group_at(sink, 4).occurrence_id, "group:0.1.0");
  // A source group may have no source; the last two parts of its name then read none.
  EXPECT_EQ(group_at(sink, 4).name, "source/ordinary/none/none");

  struct Case {
    PaintGroupKind kind;
    PaintPass pass;
    bool with_source;
    const char* failure;
  };
  // Each case breaks one rule: a background group outside the background pass, a structural group
  // with a source, and a second root inside the first.
  for (const Case& c : {Case{PaintGroupKind::Background, PaintPass::Ordinary, false, "invalid group paint pass"},
                        Case{PaintGroupKind::Document, PaintPass::Ordinary, true, "structural group source must be null"},
                        Case{PaintGroupKind::Root, PaintPass::Ordinary, false, "nested root group"}}) {
    const std::uint64_t before = sink.command_count();
    EXPECT_EQ(outcome(sink.begin_group(c.kind, c.pass,
                                       c.with_source ? std::optional(uid_source(PaintRecordKind::Pin, "P")) : std::nullopt)),
              c.failure);
    EXPECT_EQ(sink.command_count(), before);
  }
  // The kind and pass agree here, so the refusal comes from the empty scene alone: the first group
  // has to be the root.
  PaintSink fresh = new_sink();
  EXPECT_EQ(outcome(fresh.begin_group(PaintGroupKind::Background, PaintPass::Background, std::nullopt)),
            "root group must begin the scene");
}

TEST(PaintSink, DrawingAddsBoundsPointsAndStacksStayInsideTheirGroup) {
  PaintSink sink = new_sink();
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Root, PaintPass::Ordinary, std::nullopt)), "");
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Document, PaintPass::Ordinary, std::nullopt)), "");
  // A source in a group that is no identity boundary is refused; none is accepted.
  PaintCommand stray{DrawLines{{{0, 0}, {1, 1}}, valid_stroke(), uid_source(PaintRecordKind::Wire, "W")}, {}};
  // The cost is worked out from the stray source itself, so it agrees with the command and the
  // identity check is what refuses it.
  const auto stray_cost = draw_lines_cost(2, *stroke_cost(valid_stroke()), std::get<DrawLines>(stray.kind).source, {});
  EXPECT_EQ(outcome(sink.push_drawing_command(stray, *stray_cost)), "draw source differs from identity boundary");
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Source, PaintPass::Ordinary,
                                     uid_source(PaintRecordKind::Wire, "W1"))),
            "");
  // Taken after the groups are open, so the differences below hold the lines and the bounds they
  // cause.
  const std::uint64_t points = sink.totals().used.geometry_points;
  ASSERT_EQ(outcome(draw_line(sink, 0)), "");
  // The line has 2 points of its own. As the first content it also gives bounds to the scene, the
  // root, the document group and the source group, at 4 points each: 16.
  EXPECT_EQ(sink.totals().used.geometry_points - points, 2u + 16u);
  ASSERT_EQ(outcome(draw_line(sink, 20)), "");
  // All four bounds exist by now, and widening them costs nothing, so the second line adds just
  // its own 2 points.
  EXPECT_EQ(sink.totals().used.geometry_points - points, 2u + 16u + 2u);

  // A move by (5, 5), pushed after both lines and so without effect on their bounds. The 14 units
  // are the letters of push_transform.
  ASSERT_EQ(outcome(sink.push_command({PushTransform{{1, 0, 0, 1, 5, 5}}, {}}, PaintCost{1, 0, 14, 0}, 0)), "");
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Source, PaintPass::Ordinary, std::nullopt)), "");
  // The transform belongs to the enclosing wire group. A pop from the nested group would leave the
  // outer one with a stack it did not set, so it is refused.
  EXPECT_EQ(outcome(sink.push_command({PopTransform{}, {}}, PaintCost{1, 0, 13, 0}, 0)),
            "transform pop crosses group boundary");
  ASSERT_EQ(outcome(sink.end_group()), "");
  // The nested group is closed, and now the wire group cannot close because its transform is still
  // pushed.
  EXPECT_EQ(outcome(sink.end_group()), "group control stack differs");
  // The clip's right edge, -1, lies left of its left edge, 0.
  EXPECT_EQ(outcome(sink.push_command({PushClip{{0, 0, -1, 0}}, {}}, PaintCost{1, 0, 9, 0}, 0)),
            "unordered generated clip");
  // pop_clip has 8 letters, not 9. No clip is pushed either, yet the cost is what gets reported,
  // so it is compared before the clip stack is consulted.
  EXPECT_EQ(outcome(sink.push_command({PopClip{}, {}}, PaintCost{1, 0, 9, 0}, 0)), "generated UTF16 cost differs");
  // The same pop that failed in the nested group succeeds in the group that pushed the transform.
  ASSERT_EQ(outcome(sink.push_command({PopTransform{}, {}}, PaintCost{1, 0, 13, 0}, 0)), "");
  // Closes the wire group, the document group and the root, in that order.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(outcome(sink.end_group()), "");
  EXPECT_EQ(outcome(sink.push_command({PushTransform{{1, 0, 0, 1, 0, 0}}, {}}, PaintCost{1, 0, 14, 0}, 0)),
            "command is outside the root");
  // Once the root is closed, another opening is refused with the same reason as one made before
  // any root, which keeps a single root around the whole scene.
  EXPECT_EQ(outcome(sink.begin_group(PaintGroupKind::Document, PaintPass::Ordinary, std::nullopt)),
            "root group must begin the scene");

  const auto document = std::move(sink).finish_document({});
  ASSERT_TRUE(document.has_value());
  // The lines cover x from 0 to 10 and from 20 to 30, with y from 0 to 5, so their union is 0, 0,
  // 30, 5.
  EXPECT_EQ(*document->geometry_bounds_mil, (NumberList{0, 0, 30, 5}));
  // Command 2 opens the wire group and command 6 the empty group nested in it, after two lines and
  // the transform push. Bounds are filled in for a group with content and left out for one
  // without.
  EXPECT_EQ(*std::get<BeginGroup>(document->commands[2].kind).bounds_mil, (NumberList{0, 0, 30, 5}));
  EXPECT_FALSE(std::get<BeginGroup>(document->commands[6].kind).bounds_mil.has_value());
  EXPECT_TRUE(paint_validation::validate_paint_ir_document(*document, paint_validation::PaintResourceIndex()).has_value());
}

// A drawing's commands handed back are emptied: the next sink made on the thread fills their room
// and finishes a document of its own commands only, the same as a sink that began without it.
TEST(PaintSink, CommandsGivenBackLendTheNextSinkTheirRoomAndNothingElse) {
  // Draws the same scene for a given number of lines, which makes lines + 4 commands with the two
  // openings and two closings.
  const auto drawn = [](int lines) {
    PaintSink sink = new_sink();
    EXPECT_EQ(outcome(sink.begin_group(PaintGroupKind::Root, PaintPass::Ordinary, std::nullopt)), "");
    EXPECT_EQ(outcome(sink.begin_group(PaintGroupKind::Source, PaintPass::Ordinary,
                                       uid_source(PaintRecordKind::Wire, "W1"))),
              "");
    for (int i = 0; i < lines; ++i) EXPECT_EQ(outcome(draw_line(sink, 10.0 * i)), "");
    EXPECT_EQ(outcome(sink.end_group()), "");
    EXPECT_EQ(outcome(sink.end_group()), "");
    return *std::move(sink).finish_document({});
  };
  const PaintIrDocument fresh = drawn(2);
  PaintIrDocument large = drawn(50);
  // Read before the list is moved away. Moving a vector keeps its storage, so this capacity serves
  // below to recognise the same room again.
  const std::size_t room = large.commands.capacity();
  PaintSink::give_back_commands(std::move(large.commands));
  PaintIrDocument reused = drawn(2);
  // Six commands now stand in room that held 54. Equality compares the contents, so a command left
  // over from the large drawing would show here.
  EXPECT_EQ(reused, fresh);
  EXPECT_EQ(reused.commands.capacity(), room);
  // A smaller list given back after it does not take the place of the larger one kept.
  PaintSink::give_back_commands(std::move(reused.commands));
  // The larger list went back just before. This copy of six commands arrives second and must not
  // replace it, or the next sink would start from the smaller room.
  PaintSink::give_back_commands(std::vector<PaintCommand>(fresh.commands));
  EXPECT_EQ(new_sink().commands().capacity(), room);
}

TEST(PaintSink, CommandRoomMadeAheadHoldsAPageWithoutMovingIt) {
  // Takes the sink by value so that one with room and one without can be passed in turn; moving
  // the sink carries its command list's storage along.
  const auto drawn = [](PaintSink sink, int lines, bool in_room) {
    EXPECT_EQ(outcome(sink.begin_group(PaintGroupKind::Root, PaintPass::Ordinary, std::nullopt)), "");
    // Read after the root is appended, when the list surely has storage to point at.
    const PaintCommand* first = sink.commands().data();
    EXPECT_EQ(outcome(sink.begin_group(PaintGroupKind::Source, PaintPass::Ordinary,
                                       uid_source(PaintRecordKind::Wire, "W1"))),
              "");
    for (int i = 0; i < lines; ++i) EXPECT_EQ(outcome(draw_line(sink, 10.0 * i)), "");
    EXPECT_EQ(outcome(sink.end_group()), "");
    EXPECT_EQ(outcome(sink.end_group()), "");
    if (in_room) {
      // The address of the first command would change if the vector had grown into new storage
      // while the 54 commands were appended.
      EXPECT_EQ(sink.commands().data(), first);
    }
    return *std::move(sink).finish_document({});
  };
  PaintSink::make_command_room(64);
  // A smaller room asked for after it leaves the larger one made.
  PaintSink::make_command_room(8);
  PaintSink sink = new_sink();
  EXPECT_GE(sink.commands().capacity(), 64u);
  const PaintIrDocument ahead = drawn(std::move(sink), 50, true);
  // The first document still holds the prepared list, so this sink starts without it and grows as
  // it draws. The two documents must be equal all the same.
  EXPECT_EQ(ahead, drawn(new_sink(), 50, false));
  // Room beyond what a list can hold is not made.
  PaintSink::make_command_room(std::numeric_limits<std::uint64_t>::max());
  // Earlier sinks took the prepared list and nothing gave it back, so a capacity of 0 shows that
  // the impossible request was turned down without an exception and made no room.
  EXPECT_EQ(new_sink().commands().capacity(), 0u);
}

// Separates sharing from equality: addresses show which commands hold the very same source object,
// while the sink's identity check goes by value.
TEST(PaintSink, TheCommandsOfAGroupShareItsSource) {
  PaintSink sink = new_sink();
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Root, PaintPass::Ordinary, std::nullopt)), "");
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Source, PaintPass::Ordinary,
                                     uid_source(PaintRecordKind::Wire, "W1"))),
            "");
  ASSERT_EQ(outcome(draw_line(sink, 0)), "");
  ASSERT_EQ(outcome(draw_line(sink, 20)), "");
  // A source made apart is the group's when its value is: it is accepted, and holds its own.
  const SharedPaintSource apart = uid_source(PaintRecordKind::Wire, "W1");
  const auto style = stroke_cost(valid_stroke());
  // Passes the identity check although this source was built separately from the group's.
  ASSERT_EQ(outcome(sink.push_drawing_command({DrawLines{{{0, 0}, {1, 1}}, valid_stroke(), apart}, {}},
                                              *draw_lines_cost(2, *style, apart, {}))),
            "");
  const SharedPaintSource other = uid_source(PaintRecordKind::Wire, "W2");
  EXPECT_EQ(outcome(sink.push_drawing_command({DrawLines{{{0, 0}, {1, 1}}, valid_stroke(), other}, {}},
                                              *draw_lines_cost(2, *style, other, {}))),
            "draw source differs from identity boundary");
  // The root, the wire group and three lines; the refused W2 line is not among them.
  ASSERT_EQ(sink.command_count(), 5u);
  ASSERT_TRUE(group_at(sink, 1).source);
  const PaintSource* held = &*group_at(sink, 1).source;
  EXPECT_EQ(&*std::get<DrawLines>(sink.commands()[2].kind).source, held);
  EXPECT_EQ(&*std::get<DrawLines>(sink.commands()[3].kind).source, held);
  // The sink keeps the source the command came with and does not swap in the group's object,
  // though the next check finds the two equal.
  EXPECT_NE(&*std::get<DrawLines>(sink.commands()[4].kind).source, held);
  EXPECT_EQ(std::get<DrawLines>(sink.commands()[4].kind).source, group_at(sink, 1).source);

  // Shared or not, two sources are equal when both hold none or equal values.
  struct Case {
    SharedPaintSource a, b;
    bool equal;
  };
  const SharedPaintSource none;
  // Covers both empty, one empty, equal values in separate objects, one object with itself, and
  // different values.
  for (const Case& c : {Case{none, SharedPaintSource(std::nullopt), true}, Case{none, apart, false},
                        Case{apart, group_at(sink, 1).source, true}, Case{apart, apart, true},
                        Case{apart, other, false}}) {
    EXPECT_EQ(c.a == c.b, c.equal);
    // Each pair is compared in both directions, and then through copies of the values, so the
    // shared comparison cannot disagree with the plain one.
    EXPECT_EQ(c.b == c.a, c.equal);
    EXPECT_EQ(c.a.copy() == c.b.copy(), c.equal);
  }
  EXPECT_TRUE(none == std::nullopt);
  EXPECT_FALSE(apart == std::nullopt);
}

// Counts calls of the maker to show where emit stops: a budget failure comes before the command is
// made, while the maker's own error and the append's refusal come after.
TEST(PaintSink, EmitChecksTheCostWithItsBoundsBeforeTheCommandIsMade) {
  const PaintCost line = *draw_lines_cost(2, *stroke_cost(valid_stroke()), std::nullopt, {});
  // In the root group of an empty scene a drawn line also needs the scene's and the root's
  // bounds: 8 points beside its own 2.
  constexpr std::uint64_t kBoundsPoints = 8;
  const std::uint64_t header_points = new_sink().totals().used.geometry_points;
  // Points left under the limit once the header is charged. Opening the root uses none of them, as
  // the exact fit below shows.
  const std::uint64_t room = paint_validation::kGeometryPointLimit - header_points;
  const auto line_command = [](double x) {
    return PaintCommand{DrawLines{{{x, 0}, {x + 10, 5}}, valid_stroke(), std::nullopt}, {}};
  };
  const SourceRenderError broken{SourceRenderError::InvalidGeometry{"mapped point is not finite"}};
  struct Case {
    const char* name;
    std::uint64_t extra_points;  // asked beside the line's own, as a command of more points would
    bool make_fails;
    bool foreign_source;
    const char* failure;
    bool made;
  };
  // The exact fit asks for 2 + (room - 10) = room - 8 points, and the 8 bounds points bring it to
  // room. One more point passes the line's own budget but fails with its bounds; the next case is
  // over even without them.
  for (const Case& c : std::initializer_list<Case>{
           {"fits", 0, false, false, "", true},
           {"the last point that fits", room - 2 - kBoundsPoints, false, false, "", true},
           {"over only with its bounds points", room - 2 - kBoundsPoints + 1, false, false, "geometry_point_limit",
            false},
           {"over on its own", room, false, false, "geometry_point_limit", false},
           {"the making fails", 0, true, false, "mapped point is not finite", true},
           {"the append refuses", 0, false, true, "draw source differs from identity boundary", true},
       }) {
    PaintSink sink = new_sink();
    ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Root, PaintPass::Ordinary, std::nullopt)), "");
    const std::uint64_t commands = sink.command_count();
    const PaintSinkTotals before = sink.totals();
    PaintCost cost = line;
    // Raises the declared cost alone; the command made still has two points. This reaches the
    // limit without building a huge drawing.
    cost.geometry_points += c.extra_points;
    int made = 0;
    // Returning a result, not a bare command, takes the branch of emit that forwards the maker's
    // error.
    const auto drawn = sink.emit(cost, [&]() -> SourceRenderResult<PaintCommand> {
      ++made;
      if (c.make_fails) return std::unexpected(broken);
      PaintCommand command = line_command(0);
      // The cost was worked out for no source, yet the expected refusal names the identity
      // boundary, so that check comes ahead of the cost comparison.
      if (c.foreign_source) std::get<DrawLines>(command.kind).source = uid_source(PaintRecordKind::Wire, "W");
      return command;
    });
    EXPECT_EQ(outcome(drawn), c.failure) << c.name;
    EXPECT_EQ(made, c.made ? 1 : 0) << c.name;
    if (drawn) {
      EXPECT_EQ(sink.command_count(), commands + 1) << c.name;
      // The bounds points are charged once, by the append, not again for the check.
      EXPECT_EQ(sink.totals().used.geometry_points, before.used.geometry_points + cost.geometry_points + kBoundsPoints)
          << c.name;
    } else {
      EXPECT_EQ(sink.command_count(), commands) << c.name;
      // Holds also for the cases in which the command was already made, so a refused append must
      // not leave a partial charge.
      EXPECT_EQ(sink.totals().used, before.used) << c.name;
      EXPECT_EQ(sink.totals().canonical_bytes, before.canonical_bytes) << c.name;
    }
  }

  // A maker that cannot fail gives the command itself; the next line in the same group needs
  // no more bounds points, and the drawing is a valid document.
  PaintSink sink = new_sink();
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Root, PaintPass::Ordinary, std::nullopt)), "");
  // This lambda returns a bare command, which takes the other branch of emit.
  ASSERT_EQ(outcome(sink.emit(line, [&] { return line_command(0); })), "");
  const std::uint64_t after_first = sink.totals().used.geometry_points;
  ASSERT_EQ(outcome(sink.emit(line, [&] { return line_command(20); })), "");
  EXPECT_EQ(sink.totals().used.geometry_points - after_first, 2u);
  ASSERT_EQ(outcome(sink.end_group()), "");
  const auto document = std::move(sink).finish_document({});
  ASSERT_TRUE(document.has_value()) << reason_of(document.error());
  EXPECT_EQ(*document->geometry_bounds_mil, (NumberList{0, 0, 30, 5}));
  EXPECT_TRUE(
      paint_validation::validate_paint_ir_document(*document, paint_validation::PaintResourceIndex()).has_value());
}

// Checks that the command budget counts closings still owed, so that a page filled to the limit
// can still be closed.
TEST(PaintSink, OpenGroupsReserveTheirClosingCommands) {
  PaintSink sink = new_sink();
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Root, PaintPass::Ordinary, std::nullopt)), "");
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Document, PaintPass::Ordinary, std::nullopt)), "");
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::DocumentItems, PaintPass::Ordinary, std::nullopt)), "");
  while (sink.command_count() < 50000 - 3) ASSERT_EQ(outcome(draw_line(sink, 0)), "");
  // There are 49,997 commands and three closings reserved, exactly 50,000. One more line would
  // need 50,001.
  EXPECT_EQ(outcome(draw_line(sink, 0)), "command_limit");
  // Each closing spends the command reserved at its opening, so all three succeed on a budget that
  // has just refused a line.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(outcome(sink.end_group()), "");
  EXPECT_EQ(sink.command_count(), 50000u);
}

// Shows both ends of close_source_leaf: a group that drew nothing is taken back to its checkpoint,
// and one with content is closed and kept.
TEST(PaintSink, AnEmptyLeafLeavesNoTrace) {
  PaintSink sink = new_sink();
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Root, PaintPass::Ordinary, std::nullopt)), "");
  // Has to be taken before the group is opened, since it describes the state to return to if the
  // group stays empty.
  const SinkCheckpoint checkpoint = sink.checkpoint();
  const PaintSinkTotals before = sink.totals();
  const PaintSource arc = uid_source(PaintRecordKind::Arc, "A1");
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Source, PaintPass::Ordinary, arc)), "");
  ASSERT_EQ(outcome(sink.close_source_leaf(checkpoint)), "");
  // Just the root is left: the empty group's opening was removed, not matched with a closing.
  EXPECT_EQ(sink.command_count(), 1u);
  EXPECT_EQ(sink.totals().used, before.used);
  EXPECT_EQ(sink.totals().canonical_bytes, before.canonical_bytes);
  EXPECT_EQ(sink.totals().group_occurrences, before.group_occurrences);

  // The sibling reuses the identity, and the removed group's key is free again: the same key
  // may now stand for a different unique ID, which then holds it.
  PaintSource other = uid_source(PaintRecordKind::Arc, "A2");
  // The same key with a different unique ID conflicts if the first group is still registered, so
  // the opening below shows that the rollback freed the key.
  other.source_key = arc.source_key;
  const SinkCheckpoint second = sink.checkpoint();
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Source, PaintPass::Ordinary, other)), "");
  // The root's child count went back as well, so the number 0 is given out again.
  EXPECT_EQ(group_at(sink, 1).occurrence_id, "group:0.0");
  ASSERT_EQ(outcome(draw_line(sink, 0)), "");
  ASSERT_EQ(outcome(sink.close_source_leaf(second)), "");
  // The root, the group, its line and the closing that close_source_leaf added because the group
  // had content.
  EXPECT_EQ(sink.command_count(), 4u);
  EXPECT_EQ(outcome(sink.begin_group(PaintGroupKind::Source, PaintPass::Ordinary, arc)),
            "conflicting stable source semantics");

  // Two groups are opened after this checkpoint. A leaf is a single group above its checkpoint, so
  // closing is refused instead of dropping or closing both.
  const SinkCheckpoint outer = sink.checkpoint();
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Source, PaintPass::Ordinary, std::nullopt)), "");
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Source, PaintPass::Ordinary, std::nullopt)), "");
  EXPECT_EQ(outcome(sink.close_source_leaf(outer)), "native source leaf crossed its owning group");
}

// A junction dot of the current group's source, as the junction painters push them.
SourceRenderResult<void> draw_dot(PaintSink& sink) {
  const Paint paint = FillPaint{SolidBrush{"#000080ff", {}}};
  const auto style = paint_cost(paint);
  const auto cost = draw_rounded_rectangle_cost(*style, sink.current_group_source(), {});
  // A square of side 4 with corner radii of 2 is a full circle. The tail check requires this
  // command kind and the group's own source, so both have to stay as they are.
  PaintCommand command{DrawRoundedRectangle{{0, 0, 4, 4}, 2, 2, paint, sink.current_group_source()}, {}};
  return sink.push_drawing_command(std::move(command), *cost);
}

TEST(PaintSink, AComponentsJunctionTailMovesInFrontOfItsChildren) {
  const PaintSource component = uid_source(PaintRecordKind::Component, "C1");
  const PaintSource pin = uid_source(PaintRecordKind::Pin, "P1", component.source_key);
  PaintSink sink = new_sink();
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Root, PaintPass::Ordinary, std::nullopt)), "");
  // The innermost group is the root, which is not a component's source group.
  EXPECT_EQ(outcome(sink.check_junction_tail_owner()), "component junction owning scope differs");
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Source, PaintPass::Ordinary, component)), "");
  ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Source, PaintPass::Ordinary, pin)), "");
  ASSERT_EQ(outcome(draw_line(sink, 0)), "");
  ASSERT_EQ(outcome(sink.end_group()), "");
  ASSERT_EQ(outcome(sink.check_junction_tail_owner()), "");
  // Index 5: the root, the component, and the pin group's opening, line and closing come before
  // it.
  const std::uint64_t tail = sink.command_count();
  ASSERT_EQ(outcome(sink.move_junction_tail_first(tail)), "");  // no dots: nothing moves
  ASSERT_EQ(outcome(draw_dot(sink)), "");
  ASSERT_EQ(outcome(draw_dot(sink)), "");
  // The range after the component's opening, commands 2 to 6, is rotated: the dots move from 5 and
  // 6 to 2 and 3, and the pin group from 2 through 4 to 4 through 6.
  ASSERT_EQ(outcome(sink.move_junction_tail_first(tail)), "");
  std::vector<std::size_t> kinds;
  for (const auto& command : sink.commands()) kinds.push_back(command.kind.index());
  // The variant index is taken from a sample command of each kind, so the expected order does not
  // depend on how the kinds are listed in the variant.
  const std::size_t dot = PaintCommand{DrawRoundedRectangle{}, {}}.kind.index();
  const std::size_t open = PaintCommand{BeginGroup{}, {}}.kind.index();
  const std::size_t line = PaintCommand{DrawLines{}, {}}.kind.index();
  const std::size_t close = PaintCommand{EndGroup{}, {}}.kind.index();
  EXPECT_EQ(kinds, (std::vector<std::size_t>{open, open, dot, dot, open, line, close}));
  // The moved pin group keeps its key: the same key with another meaning is still refused.
  PaintSource other = uid_source(PaintRecordKind::Pin, "P2", component.source_key);
  other.source_key = pin.source_key;
  // The pin group's opening moved from 2 to 4. A registry still pointing at 2 would look up a dot
  // there instead of the group that holds the key.
  EXPECT_EQ(outcome(sink.begin_group(PaintGroupKind::Source, PaintPass::Ordinary, other)),
            "conflicting stable source semantics");
  ASSERT_EQ(outcome(sink.end_group()), "");
  ASSERT_EQ(outcome(sink.end_group()), "");
  auto document = std::move(sink).finish_document({});
  ASSERT_TRUE(document.has_value()) << reason_of(document.error());
  const std::vector<PaintResource> none;
  // Checks the reordered document as a whole, including that bounds and group nesting still agree
  // after the move.
  const auto valid = paint_validation::validate_paint_ir_document(*document, paint_validation::PaintResourceIndex(none));
  EXPECT_TRUE(valid) << (valid ? "" : std::string(valid.error().reason));
}

TEST(PaintSink, AJunctionTailHoldsOnlyDotsAndPassesOnlyWholeGroups) {
  const PaintSource component = uid_source(PaintRecordKind::Component, "C1");
  struct Case {
    const char* name;
    bool stray_before_tail;  // a line of the component's own between its children and the tail
    bool line_in_tail;
    const char* refusal;
  };
  // The two refusals concern opposite sides of tail_begin: what lies in the tail, and what the
  // tail would have to pass over.
  for (const Case& c : std::initializer_list<Case>{
           {"a line among the dots", false, true, "component junction tail is not marker Items"},
           {"a line outside the child groups", true, false, "component junction range contains other owner Items"},
       }) {
    PaintSink sink = new_sink();
    ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Root, PaintPass::Ordinary, std::nullopt)), "");
    ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Source, PaintPass::Ordinary, component)), "");
    if (c.stray_before_tail) ASSERT_EQ(outcome(draw_line(sink, 0)), "");
    // Index 2 in the first case. In the second the stray line takes index 2 and the tail begins at
    // 3.
    const std::uint64_t tail = sink.command_count();
    ASSERT_EQ(outcome(draw_dot(sink)), "");
    if (c.line_in_tail) ASSERT_EQ(outcome(draw_line(sink, 1)), "");
    EXPECT_EQ(outcome(sink.move_junction_tail_first(tail)), c.refusal) << c.name;
  }
  PaintSink empty = new_sink();
  // With no group open there is no owner to move the dots within, so the call fails before the
  // index matters.
  EXPECT_EQ(outcome(empty.move_junction_tail_first(0)), "component junction tail has no owning group");
}

TEST(PaintSink, HeaderAndFinishingChecks) {
  PaintIrDocument flat = paint_ir::test_values::letter_header();
  // Four numbers, but no width, which is a different refusal from the list of three numbers below.
  flat.viewport_mil = NumberList{0, 0, 0, 100};
  EXPECT_EQ(outcome(PaintSink::set_header(flat)), "degenerate generated viewport");
  flat.viewport_mil = NumberList{0, 0, 1};
  EXPECT_EQ(outcome(PaintSink::set_header(flat)), "invalid generated viewport");
  EXPECT_EQ(outcome(new_sink().finish_document({})), "generated scene has no spanning root");
  PaintSink open = new_sink();
  ASSERT_EQ(outcome(open.begin_group(PaintGroupKind::Root, PaintPass::Ordinary, std::nullopt)), "");
  EXPECT_EQ(outcome(std::move(open).finish_document({})), "generated paint stacks are unclosed");

  // A one-pixel image, with 1 x 1 x 4 decoded bytes, so that each case below can spoil a single
  // property.
  const auto resource = [](std::string id) {
    PaintResource r;
    r.id = std::move(id);
    r.uses = {PaintResourceUse::Image};
    r.width_px = r.height_px = 1;
    r.decoded_rgba_bytes = 4;
    return r;
  };
  // Wraps the resources in the smallest scene that can finish, a root opened and closed, so a
  // failure comes from the resource list.
  const auto finished = [&](std::vector<PaintResource> resources) {
    PaintSink sink = new_sink();
    EXPECT_EQ(outcome(sink.begin_group(PaintGroupKind::Root, PaintPass::Ordinary, std::nullopt)), "");
    EXPECT_EQ(outcome(sink.end_group()), "");
    return outcome(std::move(sink).finish_document(std::move(resources)));
  };
  // Plain string order: a comes before ab, since a prefix sorts ahead of the longer string.
  EXPECT_EQ(finished({resource("a"), resource("ab"), resource("b")}), "");
  // Descending, repeated and empty IDs share one refusal: IDs must be non-empty and each greater
  // than the one before.
  for (const auto& ids : {std::vector<std::string>{"b", "a"}, {"a", "a"}, {""}}) {
    std::vector<PaintResource> list;
    for (const auto& id : ids) list.push_back(resource(id));
    EXPECT_EQ(finished(list), "generated resource IDs are not sorted and unique");
  }
  std::vector<PaintResource> many;
  // Starting at 10000 gives every number five digits, so string order follows numeric order and
  // the budget, not the sorting rule, refuses the list.
  for (int i = 0; i < 1025; ++i) many.push_back(resource("r" + std::to_string(10000 + i)));
  EXPECT_EQ(finished(many), "resource_budget");
  PaintResource wide = resource("w");
  wide.width_px = 0;
  EXPECT_EQ(finished({wide}), "invalid generated image dimensions");
}

// What the sink's own checks let through as each command is added, a command's content that
// breaks the document's rules, is refused when the document is finished: the writer that trusts
// a finished document is never handed one it would have refused.
TEST(PaintSink, FinishingProvesEachDrawingCommandsOwnContent) {
  struct Case {
    const char* what;
    PaintCommandKind command;
    PaintCost style;
    // Chooses the cost function: for a picture the style field carries the cost of its resource
    // ID, for an arc that of its stroke.
    bool image;
    const char* failure;
  };
  const PaintCost stroke = *stroke_cost(valid_stroke());
  // The length has to match the 71 text units charged in the picture case, or the append would
  // refuse the command before finishing is reached.
  const std::string absent(71, 'a');
  // The first case is the control. The second differs from it only in its start angle of 400
  // degrees, and the third names a resource that the empty list given at the end does not hold.
  for (const Case& c : std::initializer_list<Case>{
           {"a canonical arc", DrawArc{{0, 0}, 10, 10, 0, 90, valid_stroke(), std::nullopt}, stroke, false, ""},
           {"an arc starting past a turn", DrawArc{{0, 0}, 10, 10, 400, 90, valid_stroke(), std::nullopt}, stroke,
            false, "arc angles are not canonical"},
           {"a picture of no resource", DrawImage{{0, 0, 10, 10}, {0, 0, 1, 1}, 1.0, absent, std::nullopt},
            PaintCost{0, 0, 71, 0}, true, "image resource does not resolve"},
       }) {
    PaintSink sink = new_sink();
    ASSERT_EQ(outcome(sink.begin_group(PaintGroupKind::Root, PaintPass::Ordinary, std::nullopt)), "") << c.what;
    const auto cost = c.image ? draw_image_cost(c.style, std::nullopt, {}) : draw_arc_cost(c.style, std::nullopt, {});
    // Must succeed even for the faulty commands: the append checks cost, source and budgets, and
    // leaves angles and resource references to finish_document.
    ASSERT_EQ(outcome(sink.push_drawing_command(PaintCommand{c.command, {}}, *cost)), "") << c.what;
    ASSERT_EQ(outcome(sink.end_group()), "") << c.what;
    EXPECT_EQ(outcome(std::move(sink).finish_document({})), c.failure) << c.what;
  }
}

}  // namespace
}  // namespace norvex::schematic
