/*
 * Checks the size accounting of a paint document against totals worked out by hand and against a
 * second way of counting the same value. The tests start a CanonicalSizeCounter at a chosen path
 * and depth, run an accounting call and compare the totals, or the failure's reason and path. The
 * shortcuts, which are a source size known in advance, a repeated style and a fixed name, must end
 * just as the full walk ends. To try them near a limit without a huge document, those tests start
 * the counter's totals a little below it.
 */
#include "schematic/document/paint_validation/accounting/paint_accounting.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace norvex::schematic::paint_validation {
namespace {

using namespace paint_ir;

// Depth 2 stands for the document object and its commands array, both already open around the
// command. The walk must leave the depth and the path as it found them, or whatever is counted
// next would nest too deep and name a wrong place.
MeasuredSize measured_command(const PaintCommand& command, std::uint64_t index = 0) {
  CanonicalSizeCounter counter({PathSegment::member("commands"), PathSegment::element(index)}, 2);
  const auto result = account_paint_command(command, counter);
  EXPECT_TRUE(result.has_value()) << result.error().reason;
  EXPECT_EQ(counter.depth, 2u);
  EXPECT_EQ(counter.path_size(), 2u);
  return {counter.byte_total, counter.utf16_total};
}

PaintIrDocument letter_header(bool with_viewport) {
  PaintIrDocument header;
  if (with_viewport) header.viewport_mil = NumberList{0, 0, 11000, 8500};
  return header;
}

TEST(PaintAccounting, HeaderAndStructuralCommandsMeasureTheirCanonicalText) {
  // The viewport text [0,0,11000,8500] takes 16 bytes where null takes 4, which is the 12 bytes
  // between 522 and 510. Numbers and null add no UTF-16 units, so both rows expect 181.
  for (const auto& [viewport, bytes, units] :
       {std::tuple{true, 522u, 181u}, std::tuple{false, 510u, 181u}}) {
    CanonicalSizeCounter counter;
    ASSERT_TRUE(account_paint_header(letter_header(viewport), counter).has_value());
    EXPECT_EQ(counter.byte_total, bytes);
    EXPECT_EQ(counter.utf16_total, units);
  }
  struct Case {
    PaintCommand command;
    std::uint64_t bytes;
    std::uint64_t units;
  };
  // PopClip shows how a row adds up: 2 bytes for the braces, 15 for the empty extensions with
  // their key, 1 for a comma and 17 for the kind key with its quoted eight-letter name, 35 in all.
  // Keys add no units, so the unit total is the 8 of the name.
  const Case cases[] = {
      {{PopClip{}, {}}, 35, 8},
      {{PushTransform{{1, 0, 0, 1, 0, 0}}, {}}, 67, 14},
      {{PushClip{{0, 0, 100, 50}}, {}}, 60, 9},
      {{EndGroup{"group:0"}, {}}, 62, 16},
      {{BeginGroup{"group:0", "root", PaintGroupKind::Root, PaintPass::Ordinary, std::nullopt, std::nullopt}, {}},
       148, 34},
  };
  for (const Case& c : cases) {
    const MeasuredSize size = measured_command(c.command);
    EXPECT_EQ(size.bytes, c.bytes) << c.command.kind.index();
    EXPECT_EQ(size.utf16_units, c.units) << c.command.kind.index();
  }
}

TEST(PaintAccounting, NumbersCountTheirEcmascriptText) {
  PaintIrDocument base = letter_header(false);
  CanonicalSizeCounter without;
  ASSERT_TRUE(account_paint_header(base, without).has_value());
  // Each length is that of the ECMAScript number text: -0.0 is written 0, 1e21 is 1e+21 and 1e-7
  // stays 1e-7, while 0.000001 is still written out in full. The small values thus sit on both
  // sides of the switch to exponent form.
  for (const auto& [value, length] : {std::pair{0.5, 3u}, std::pair{-0.0, 1u}, std::pair{1e21, 5u},
                                      std::pair{1e-7, 4u}, std::pair{10.0, 2u}, std::pair{0.000001, 8u}}) {
    PaintIrDocument header = base;
    header.viewport_mil = NumberList{value};
    CanonicalSizeCounter counter;
    ASSERT_TRUE(account_paint_header(header, counter).has_value());
    // "[" value "]" replaces "null".
    EXPECT_EQ(counter.byte_total, without.byte_total - 4 + 2 + length) << value;
  }
}

TEST(PaintAccounting, FailuresNameTheirPlaceInTheDocument) {
  PaintIrDocument document = letter_header(true);
  for (int i = 0; i < 4; ++i) document.commands.push_back({PopClip{}, {}});
  DrawLines lines;
  // Infinity has no JSON number text. It is the first coordinate of the third point, hence the
  // path ending in /2/0.
  lines.points_mil = {{0, 0}, {1, 1}, {std::numeric_limits<double>::infinity(), 2}};
  document.commands.push_back({lines, {}});
  CanonicalSizeCounter counter;
  auto failure = account_paint_header(document, counter);
  ASSERT_FALSE(failure.has_value());
  EXPECT_EQ(failure.error().path, "/commands/4/points_mil/2/0");
  EXPECT_EQ(failure.error().command_index, 4u);
  EXPECT_EQ(failure.error().reason, "nonfinite scalar");
  EXPECT_EQ(failure.error().error_class, PaintValidationClass::Geometry);

  // The value is 2^53, one above the largest integer counted as exact in a double. The key holds a
  // slash and a tilde because a JSON Pointer must write them as ~1 and ~0, which the expected path
  // shows.
  PaintCommand keyed{PopClip{}, PaintExtensions::from_entries({{"a/b~c", core::JsonValue::unsigned_integer(
                                                                             9007199254740992ULL)}})};
  CanonicalSizeCounter command_counter({PathSegment::member("commands"), PathSegment::element(3)}, 2);
  failure = account_paint_command(keyed, command_counter);
  ASSERT_FALSE(failure.has_value());
  EXPECT_EQ(failure.error().reason, "unsafe JSON integer");
  EXPECT_EQ(failure.error().code, "validation");
  EXPECT_EQ(failure.error().error_class, PaintValidationClass::Document);
  EXPECT_EQ(failure.error().path, "/commands/3/extensions/a~1b~0c");

  // The lowest safe integer passes. Over the 35 bytes of a bare PopClip, the entry adds 4 for the
  // quoted key and its colon and 17 for the minus sign and 16 digits.
  PaintCommand safe{PopClip{}, PaintExtensions::from_entries({{"a", core::JsonValue::integer(-9007199254740991)}})};
  EXPECT_EQ(measured_command(safe).bytes, 35u + 4 + 17);
}

TEST(PaintAccounting, SourceSizeKnownBeforeCountsAsItsWalk) {
  PaintSource persisted;
  // The texts mix escapes and characters beyond ASCII so that bytes and units differ: ä is two
  // bytes and one unit, and the musical clef in the other source is four bytes and two units.
  persisted.source_key = "sheet/ä/1";
  persisted.locator = PersistedUidLocator{std::nullopt, PaintRecordKind::Line, "ABCDEFGH"};
  persisted.unique_id = "ABCDEFGH";
  PaintSource placed;
  placed.source_key = "sheet/\"2\"";
  placed.locator = PlacementLocator{"base", "inst\n1", PaintRecordKind::Component, "U𝄞"};
  placed.part_id = 3;
  placed.display_mode = -1;
  placed.role = PaintSourceRole::Object;
  placed.extensions = PaintExtensions::from_entries({{"k", core::JsonValue::array({core::JsonValue::string("v")})}});
  const auto lines = [](SharedPaintSource source) {
    DrawLines command;
    command.points_mil = {{0, 0}, {1.5, 2}};
    command.source = std::move(source);
    return PaintCommand{command, {}};
  };
  const auto text = [](SharedPaintSource source) {
    DrawText command;
    command.anchor_mil = {10, 20};
    command.text = "R1";
    command.source = std::move(source);
    return PaintCommand{command, {}};
  };
  for (const PaintCommand& command : {lines(persisted), lines(placed), text(placed), lines(std::nullopt)}) {
    const MeasuredSize walked = measured_command(command);
    // An empty SourceSizes asks for a measurement: the walk leaves the source's size in
    // `measured`, or nothing if the command has no source.
    SourceSizes first;
    CanonicalSizeCounter measuring({PathSegment::member("commands"), PathSegment::element(0)}, 2);
    ASSERT_TRUE(account_paint_command(command, measuring, &first).has_value());
    EXPECT_EQ(measuring.byte_total, walked.bytes);
    EXPECT_EQ(measuring.utf16_total, walked.utf16_units);
    if (!command_source(command)->has_value()) {
      EXPECT_FALSE(first.measured.has_value());
      continue;
    }
    ASSERT_TRUE(first.measured.has_value());
    // Passing the size in through the first field means that nothing is measured again, so
    // `measured` has to stay empty. The reuse runs at index 1 to show that the size doesn't depend
    // on the command's place.
    SourceSizes again{first.measured, std::nullopt};
    CanonicalSizeCounter reusing({PathSegment::member("commands"), PathSegment::element(1)}, 2);
    ASSERT_TRUE(account_paint_command(command, reusing, &again).has_value());
    EXPECT_EQ(reusing.byte_total, walked.bytes);
    EXPECT_EQ(reusing.utf16_total, walked.utf16_units);
    EXPECT_FALSE(again.measured.has_value());
  }

  // Started at each count near a limit, a command with its source's size known passes where the
  // walk passes and fails where and as it fails, the failures inside the source included.
  const PaintCommand command = lines(placed);
  const MeasuredSize walked = measured_command(command);
  SourceSizes first;
  CanonicalSizeCounter measuring({PathSegment::member("commands"), PathSegment::element(0)}, 2);
  ASSERT_TRUE(account_paint_command(command, measuring, &first).has_value());
  for (const bool bytes_limit : {true, false}) {
    bool failed_inside_source = false;
    // Going two past the command's own size makes the sweep cover each failing start, the exact
    // fit and two starts with room to spare.
    const std::uint64_t span = (bytes_limit ? walked.bytes : walked.utf16_units) + 2;
    for (std::uint64_t left = 0; left <= span; ++left) {
      const auto outcome = [&](SourceSizes* sizes) {
        CanonicalSizeCounter counter({PathSegment::member("commands"), PathSegment::element(7)}, 2);
        if (bytes_limit) {
          counter.byte_total = kCanonicalByteLimit - left;
        } else {
          counter.utf16_total = kUtf16UnitLimit - left;
        }
        const auto result = account_paint_command(command, counter, sizes);
        return result ? std::string("passed") : std::string(result.error().reason) + " at " + result.error().path;
      };
      SourceSizes known{first.measured, std::nullopt};
      const std::string walk = outcome(nullptr);
      EXPECT_EQ(outcome(&known), walk) << left;
      // Without this check the sweep could agree at each start and still never have failed inside
      // the source, where the shortcut differs from the walk.
      failed_inside_source = failed_inside_source || walk.find("/source") != std::string::npos;
    }
    EXPECT_TRUE(failed_inside_source) << bytes_limit;
  }
}

// A stroke, font or brush equal to the one counted just before is not walked again: counted
// right after itself, a command passes where its walk passes and fails where and as the walk
// fails, near either limit, and a style counted before at another depth is walked at its own.
TEST(PaintAccounting, RepeatedStylesCountAsTheirWalk) {
  Stroke stroke;
  stroke.color = "#112233FF";
  stroke.transformed_width_mil = 10;
  stroke.realized_width_mil = 10.5;
  stroke.dash_values = {1, 2};
  DrawLines lines;
  lines.points_mil = {{0, 0}, {1.5, 2}};
  lines.stroke = stroke;
  DrawText text;
  text.anchor_mil = {10, 20};
  text.text = "R1";
  text.font.family = "Plain Serif";
  text.font.localized_family = "T\u00e9";
  text.font.size_mil = 90.25;
  text.brush = SolidBrush{"#800000FF", {}};
  DrawRoundedRectangle dot;
  dot.rect_mil = {0, 0, 4, 4};
  dot.paint = FillPaint{LinearGradientBrush{{0, 0}, {4, 4}, "#000000FF", "#FFFFFFFF", {}}};
  // Its stroke color differs from that of the line under test, so counting this command makes the
  // last counted stroke a different one.
  DrawLines other;
  other.points_mil = {{0, 0}, {1, 1}};
  other.stroke.color = "#000000FF";
  const PaintCommand evicting{other, {}};

  // A pass reports the final totals too, so two runs match only when they agree on the sizes as
  // well as on success.
  const auto outcome = [](const PaintCommand& command, std::uint64_t depth, std::uint64_t bytes_left,
                          std::uint64_t units_left) {
    CanonicalSizeCounter counter({PathSegment::member("commands"), PathSegment::element(5)}, depth);
    counter.byte_total = kCanonicalByteLimit - bytes_left;
    counter.utf16_total = kUtf16UnitLimit - units_left;
    const auto result = account_paint_command(command, counter);
    return result ? "passed " + std::to_string(counter.byte_total) + " " + std::to_string(counter.utf16_total)
                  : std::string(result.error().reason) + " at " + result.error().path;
  };
  for (const PaintCommand& command : {PaintCommand{lines, {}}, PaintCommand{text, {}}, PaintCommand{dot, {}}}) {
    const MeasuredSize walked = measured_command(command);
    for (const bool bytes_limit : {true, false}) {
      const std::uint64_t span = (bytes_limit ? walked.bytes : walked.utf16_units) + 2;
      for (std::uint64_t left = 0; left <= span; ++left) {
        const std::uint64_t bytes_left = bytes_limit ? left : kCanonicalByteLimit;
        const std::uint64_t units_left = bytes_limit ? kUtf16UnitLimit : left;
        (void)outcome(evicting, 2, kCanonicalByteLimit, kUtf16UnitLimit);
        // The order matters: the evicting command runs first, then the walk to compare with, then
        // the command with full room so that its styles have just been counted. The last run, with
        // the same room as the walk, must end alike.
        const std::string walk = outcome(command, 2, bytes_left, units_left);
        (void)outcome(command, 2, kCanonicalByteLimit, kUtf16UnitLimit);
        EXPECT_EQ(outcome(command, 2, bytes_left, units_left), walk) << command.kind.index() << " " << left;
      }
    }
  }

  // The nesting limit falls inside the stroke at depth 63 (its dash values), not at depth 2.
  CanonicalSizeCounter shallow;
  // Counting the stroke at depth 2 first makes it the latest one counted, which the second call
  // could wrongly reuse at depth 63.
  shallow.depth = 2;
  CanonicalObjectState at_2{shallow};
  ASSERT_TRUE(account_stroke_field(at_2, stroke).has_value());
  // From depth 63 the stroke object is level 64 and its dash list level 65, one past the deepest
  // nesting that passes.
  CanonicalSizeCounter deep({PathSegment::member("x")}, 63);
  CanonicalObjectState at_63{deep};
  const auto failure = account_stroke_field(at_63, stroke);
  ASSERT_FALSE(failure.has_value());
  EXPECT_EQ(failure.error().reason, "JSON nesting limit");
  EXPECT_EQ(failure.error().path, "/x/stroke/dash_values");
}

// A fixed name is counted without a look at its bytes: it adds what the same text as a string
// value adds, and passes each limit at the same byte or unit with the same failure.
TEST(PaintAccounting, FixedNamesCountAsTheirStringValues) {
  const auto outcome = [](bool fixed, std::string_view value, std::uint64_t bytes_left, std::uint64_t units_left) {
    CanonicalSizeCounter counter({PathSegment::member("commands"), PathSegment::element(3)}, 2);
    counter.byte_total = kCanonicalByteLimit - bytes_left;
    counter.utf16_total = kUtf16UnitLimit - units_left;
    CanonicalObjectState object{counter};
    // One member already counted means the field needs a comma before it.
    object.member_count = 1;
    const auto result =
        fixed ? account_wire_name_field(object, "kind", value) : account_string_field(object, "kind", value);
    return result ? "passed " + std::to_string(counter.byte_total) + " " + std::to_string(counter.utf16_total) + " " +
                        std::to_string(object.member_count)
                  : std::string(result.error().reason) + " at " + result.error().path;
  };
  for (const std::string_view value : {kCommandKindNames[10], group_kind_wire_name(PaintGroupKind::DerivedSource),
                                       line_cap_wire_name(LineCap::Round), std::string_view()}) {
    // Around the value stand 10 bytes: the comma, the key with its quotes, the colon and the
    // value's two quotes. Adding 12 therefore reaches two past the exact fit, also for the empty
    // value.
    for (std::uint64_t left = 0; left <= value.size() + 12; ++left) {
      EXPECT_EQ(outcome(true, value, left, kUtf16UnitLimit), outcome(false, value, left, kUtf16UnitLimit))
          << value << " " << left;
      EXPECT_EQ(outcome(true, value, kCanonicalByteLimit, left), outcome(false, value, kCanonicalByteLimit, left))
          << value << " " << left;
      // With both totals near their limits, this pins which of the two failures is reported first.
      EXPECT_EQ(outcome(true, value, left, left), outcome(false, value, left, left)) << value << " " << left;
    }
  }
}

TEST(PaintAccounting, LongestTextFitsAsKeyOrImageDataButNotAsPlainValue) {
  // 134217726 letters and two quotes make 134217728 bytes, or 2^27, which is the byte limit
  // exactly. After that even an empty string fails, as its quotes need two more bytes.
  const std::string letters(134217726, 'x');
  CanonicalSizeCounter as_key;
  ASSERT_TRUE(account_json_string(as_key, letters, true).has_value());
  EXPECT_EQ(as_key.byte_total, 134217728u);
  EXPECT_FALSE(account_json_string(as_key, "", true).has_value());

  // It is the place under a resource's data_base64, not an argument, that exempts this text from
  // the UTF-16 count. The same letters as a plain value go over the unit limit below.
  CanonicalSizeCounter as_data({PathSegment::member("resources"), PathSegment::element(0),
                                PathSegment::member("data_base64")},
                               2);
  ASSERT_TRUE(account_json_string(as_data, letters, false).has_value());
  EXPECT_EQ(as_data.utf16_total, 0u);

  CanonicalSizeCounter as_value;
  const auto failure = account_json_string(as_value, letters, false);
  ASSERT_FALSE(failure.has_value());
  EXPECT_EQ(failure.error().reason, "utf16_unit_limit");
  EXPECT_EQ(failure.error().path, "");
  EXPECT_FALSE(failure.error().command_index.has_value());

  CanonicalSizeCounter one_more;
  const auto over = account_json_string(one_more, letters + "x", true);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().reason, "canonical_byte_limit");
}

TEST(PaintAccounting, TextsEscapesAndNestingCountAsWritten) {
  struct Case {
    std::string text;
    std::uint64_t bytes;
    std::uint64_t units;
  };
  // Each byte count includes the two quotes. The control character 1 becomes a six-byte escape, 8
  // in all, while 0x7f and the slash are written as they are. The emoji is four bytes but a
  // surrogate pair, so two units; a tab takes two bytes and one unit.
  for (const Case& c : {Case{"a\"b", 6, 3}, Case{"\x01", 8, 1}, Case{"\x7f", 3, 1}, Case{"\xc3\xa9", 4, 1},
                        Case{"\xf0\x9f\x98\x80", 6, 2}, Case{"a/b\t", 7, 4}}) {
    CanonicalSizeCounter counter;
    ASSERT_TRUE(account_json_string(counter, c.text, false).has_value());
    EXPECT_EQ(counter.byte_total, c.bytes) << c.text;
    EXPECT_EQ(counter.utf16_total, c.units) << c.text;
    // The same text inside a long one, at each place within a stretch of sixteen bytes, counts the
    // plain letters around it one byte and one unit each.
    for (std::size_t before = 13; before <= 29; ++before) {
      const std::string padded = std::string(before, 'p') + c.text + std::string(21, 'q');
      CanonicalSizeCounter long_counter;
      ASSERT_TRUE(account_json_string(long_counter, padded, false).has_value());
      // The case's own byte count already holds the two quotes, so the padding adds just its
      // letters.
      EXPECT_EQ(long_counter.byte_total, c.bytes + before + 21) << c.text << " after " << before;
      EXPECT_EQ(long_counter.utf16_total, c.units + before + 21) << c.text << " after " << before;
    }
  }
  core::JsonValue nested = core::JsonValue::array();
  // One empty array wrapped 63 times gives 64 levels of two brackets each, the 128 bytes expected
  // below. One more wrapping goes past the nesting limit.
  for (int i = 1; i < 64; ++i) nested = core::JsonValue::array({nested});
  CanonicalSizeCounter at_64;
  ASSERT_TRUE(account_json_value(at_64, nested).has_value());
  EXPECT_EQ(at_64.byte_total, 128u);
  EXPECT_EQ(at_64.depth, 0u);
  CanonicalSizeCounter at_65;
  const auto failure = account_json_value(at_65, core::JsonValue::array({nested}));
  ASSERT_FALSE(failure.has_value());
  EXPECT_EQ(failure.error().reason, "JSON nesting limit");

  // The text [0,0,10,10] is 11 bytes, and a missing rectangle counts as the 4 bytes of null.
  const auto rect = measure_optional_rect({PathSegment::member("geometry_bounds_mil")}, 1, Rect{0, 0, 10, 10});
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(rect->bytes, 11u);
  EXPECT_EQ(measure_optional_rect({}, 1, std::nullopt)->bytes, 4u);
}

}  // namespace
}  // namespace norvex::schematic::paint_validation
