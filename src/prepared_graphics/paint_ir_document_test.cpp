/*
 * Checks that drawing, counting, validating, writing and reading a paint document agree with each
 * other. Seeded random drawings go through the sink, and the finished document is validated,
 * written as text, measured in canonical form and read back. Other tests corrupt one field at a
 * time and expect the refusal at its path, compare the canonical size count with real canonical
 * text for many value forms, and compare the limited renderer with a plain growable buffer. The
 * helpers build strokes and sources that the validator accepts, so a corruption test fails only
 * for the field it changes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "design/json_documents.hpp"
#include "prepared_graphics/paint_command.hpp"
#include "prepared_graphics/paint_json.hpp"
#include "design/internal/json_output/paint_ir_json_test_support.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/document/paint_validation/accounting/paint_accounting.hpp"
#include "schematic/document/paint_validation/document/document_validation.hpp"
#include "schematic/document/paint_validation/identity/source_identity.hpp"

namespace norvex::prepared_graphics::paint_rows {
namespace {

using design::JsonByteVec;
using design::write_json;
namespace testing = design::internal::json_output::testing;

namespace pv = schematic::paint_validation;
using schematic::PaintCost;
using schematic::PaintSink;
using schematic::paint_ir::PaintGroupKind;
using schematic::paint_ir::PaintRecordKind;
using schematic::paint_ir::SharedPaintSource;

// The growable buffer is not the limited one, so strokes and sources are written out in full each
// time and never from text kept on the thread. That makes this text a reference for the limited
// renderer.
std::string written_document(const PaintIrDocument& document) {
  auto buffer = JsonByteVec::growable();
  EXPECT_TRUE(write_json(buffer, document));
  return buffer.bytes();
}

// Counts the canonical length without producing any text. Despite the name of the called function,
// the total covers the whole document, commands and resources included, as the comparisons with
// the full canonical text show.
std::uint64_t canonical_bytes(const PaintIrDocument& document) {
  pv::CanonicalSizeCounter counter;
  const auto result = pv::account_paint_header(document, counter);
  EXPECT_TRUE(result.has_value()) << result.error().path << " " << result.error().reason;
  return counter.byte_total;
}

// Width and scale belong together: the realized width is one over the scale, so their product is
// one device pixel. Changing one alone breaks that relation.
Stroke valid_stroke(LineJoin join = LineJoin::Round) {
  Stroke s;
  s.color = "#102030ff";
  s.device_pixels_per_mil = pv::kStrokeScale;
  s.realized_width_mil = 1.0 / pv::kStrokeScale;
  s.miter_limit = 1000;
  s.line_join = join;
  return s;
}

// Derives a varied but repeatable source from n, with the locator form chosen by n modulo 3. For n
// = 4 it is a persisted UID locator with U4, part id 4, role 4 and no extensions; for n = 5 it is
// a synthetic locator, which takes no owner, without a part id and with the extension value -5.
PaintSource source_of(PaintRecordKind kind, int n, std::optional<std::string> owner) {
  PaintSource s;
  if (n % 3 == 0) {
    s.locator = schematic::paint_ir::SourceOrdinalLocator{std::move(owner), kind, n};
  } else if (n % 3 == 1) {
    s.locator = schematic::paint_ir::PersistedUidLocator{std::move(owner), kind, "U" + std::to_string(n)};
    s.unique_id = "U" + std::to_string(n);
  } else {
    s.locator = schematic::paint_ir::SyntheticLocator{kind, "native_draw", n};
  }
  // The key is computed from the locator, so this must follow the choice of locator; a later
  // change to the locator would leave the key behind.
  s.source_key = *pv::locator_source_key(s.locator);
  s.record_kind = kind;
  s.part_id = n % 2 == 0 ? std::optional<std::int64_t>(n) : std::nullopt;
  s.role = static_cast<SourceRole>(n % 8);
  if (n % 5 == 0) s.extensions = PaintExtensions::from_entries({{"org.example:n", core::JsonValue::integer(-n)}});
  return s;
}

// Random legal drawing: nested source groups, leaves that may stay empty behind a checkpoint,
// transforms, clips, lines, ellipses, polygons and texts, finished by the sink.
// `counted`, where given, receives the length the sink counted for the document's text.
PaintIrDocument random_document(std::uint32_t seed, int objects, std::uint64_t* counted = nullptr) {
  // The standard fixes the number sequence of mt19937, so a seed reported by a failing test gives
  // the same drawing again.
  std::mt19937 random(seed);
  // Yields 0 to n - 1; n must be positive, since it is the divisor.
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
  PaintIrDocument header;
  header.viewport_mil = NumberList{0, 0, 11000, 8500};
  auto sink = std::move(*PaintSink::set_header(header));
  // A fatal assertion needs a function returning void, hence the lambda. It leaves only the
  // lambda, so drawing goes on after a recorded failure.
  const auto ok = [](const schematic::SourceRenderResult<void>& r) {
    ASSERT_TRUE(r.has_value()) << r.error().message();
  };
  // These two enclosing groups carry no source and are closed after the loop, innermost first.
  ok(sink.begin_group(PaintGroupKind::Root, PaintPass::Ordinary, std::nullopt));
  ok(sink.begin_group(PaintGroupKind::Document, PaintPass::Ordinary, std::nullopt));
  std::vector<std::string> owners;
  const auto draw = [&](int what) {
    // Each drawing command carries the source of the group it is drawn in, so the reference is
    // taken anew on every call.
    const auto& source = sink.current_group_source();
    const double x = pick(10000);
    const double y = pick(8000);
    switch (what) {
      case 0: {
        const auto style = *schematic::stroke_cost(valid_stroke());
        // The cost is worked out beside the command and handed over with it; the 2 is the number
        // of points in the line.
        const auto cost = *schematic::draw_lines_cost(2, style, source, {});
        ok(sink.push_drawing_command({DrawLines{{{x, y}, {x + 5.5, y - 0.25}}, valid_stroke(), source}, {}}, cost));
        break;
      }
      case 1: {
        const Paint paint = FillPaint{SolidBrush{"#abcdefff", {}}};
        auto style = *schematic::paint_cost(paint);
        auto units = *schematic::source_cost(source);
        // The ellipse is charged one point for its centre besides those of its style. The 12
        // equals the length of draw_ellipse, as the 14 and 8 passed below equal the lengths of
        // push_transform and pop_clip.
        PaintCost cost{1, 1 + style.geometry_points, 12 + style.utf16_units + units, style.style_elements};
        ok(sink.push_drawing_command({DrawEllipse{{x, y}, 40, 20, paint, source}, {}}, cost));
        break;
      }
      case 2: {
        const PolygonPaint paint = PolygonFill{SolidBrush{"#00ff007d", {}}, FillRule::Winding};
        const auto cost = *schematic::polygons_command_cost(3, paint, sink);
        ok(sink.push_drawing_command({DrawPolygons{{{{x, y}, {x + 10, y}, {x, y + 10}}}, paint, source}, {}}, cost));
        break;
      }
      default: {
        DrawText text;
        text.anchor_mil = {x, y};
        // One text has a character of two UTF-8 bytes but one UTF-16 unit, the other a quote and a
        // backslash that JSON must escape, so the several ways of measuring a text give different
        // numbers.
        text.text = pick(2) ? "R1\xc3\xa9" : "A\"\\B";
        text.font.family = "Sans";
        text.font.size_mil = 100;
        text.brush = SolidBrush{"#000000ff", {}};
        text.source = source;
        PaintCost style = *schematic::brush_cost(text.brush);
        // The brush cost is extended by the units of the text and of the font, and by one style
        // element, before the command's own cost is added.
        style.utf16_units += schematic::utf16_len(text.text) + schematic::font_cost(text.font)->utf16_units;
        style.style_elements += 1;
        const auto cost = *schematic::draw_text_cost(style, source, {});
        ok(sink.push_drawing_command({std::move(text), {}}, cost));
      }
    }
  };
  for (int i = 0; i < objects; ++i) {
    // Taken before the group begins, so that closing the leaf can tell what the group added.
    const auto checkpoint = sink.checkpoint();
    std::optional<std::string> owner;
    // Owners come only from groups recorded below, so an owner key names a source drawn earlier.
    // About one object in three gets one, once any exist.
    if (!owners.empty() && pick(3) == 0) owner = owners[static_cast<std::size_t>(pick(static_cast<int>(owners.size())))];
    const PaintSource source = source_of(static_cast<PaintRecordKind>(pick(52)), i, owner);
    ok(sink.begin_group(PaintGroupKind::Source, PaintPass::Ordinary, source));
    const bool transformed = pick(4) == 0;
    if (transformed) ok(sink.push_command({PushTransform{{0, 1, -1, 0, 100, 50}}, {}}, PaintCost{1, 0, 14, 0}, 0));
    const bool clipped = pick(4) == 0;
    if (clipped) ok(sink.push_command({PushClip{{0, 0, 100, 100}}, {}}, PaintCost{1, 0, 9, 0}, 0));
    // Draws zero, one or two commands, so some groups stay empty.
    for (int n = pick(3); n > 0; --n) draw(pick(4));
    if (pick(3) == 0) {
      ok(sink.begin_group(PaintGroupKind::Source, PaintPass::Ordinary, std::nullopt));
      draw(pick(4));
      ok(sink.end_group());
    }
    // Clip and transform are undone in the reverse of the order they were pushed, the clip having
    // been set inside the transform.
    if (clipped) ok(sink.push_command({PopClip{}, {}}, PaintCost{1, 0, 8, 0}, 0));
    if (transformed) ok(sink.push_command({PopTransform{}, {}}, PaintCost{1, 0, 13, 0}, 0));
    // The group's own begin command accounts for the 1. With 10 commands at the checkpoint, an
    // empty group stands at 11 and is not kept, while one drawing makes 12 and is. The count has
    // to be read before the leaf is closed, because closing changes the commands.
    const bool kept = sink.command_count() > checkpoint.command_count + 1;
    ok(sink.close_source_leaf(checkpoint));
    if (kept) owners.push_back(source.source_key);
  }
  ok(sink.end_group());
  ok(sink.end_group());
  auto document = std::move(sink).finish_document({});
  EXPECT_TRUE(document.has_value()) << document.error().message();
  if (counted != nullptr) *counted = sink.totals().canonical_bytes;
  // After a failed finish the caller receives an empty document, which its own assertions then
  // catch.
  return document.value_or(PaintIrDocument{});
}

TEST(PaintIrDocumentRoundTrip, SinkDocumentsValidateAndCountWhatIsWritten) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    std::uint64_t counted = 0;
    const PaintIrDocument document = random_document(seed, 40, &counted);
    ASSERT_FALSE(document.commands.empty());
    const auto valid = pv::validate_paint_ir_document(document, pv::PaintResourceIndex(document.resources));
    ASSERT_TRUE(valid.has_value()) << seed << ": " << valid.error().path << " " << valid.error().reason;
    const std::string text = written_document(document);
    // The count made from the document's values must equal the length of the canonical text made
    // independently from the written one.
    EXPECT_EQ(canonical_bytes(document), testing::canonical_text_of(text).size()) << seed;
    // The room made for the text from what the sink counted as it drew holds the text as written.
    EXPECT_LE(text.size(), paint_text_room(counted)) << seed;
    // The sink's count is a lower bound of the written length, so it serves as an estimate to
    // which room is added, not as the exact size.
    EXPECT_GE(text.size(), counted) << seed;
    const auto read = testing::read_paint_ir_document(text);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, document);
  }
}

TEST(PaintIrDocumentRoundTrip, SingleFieldCorruptionsAreRefusedAtTheirPath) {
  const PaintIrDocument document = random_document(7, 30);
  // Returns 0 when nothing matches. That cannot be mistaken for a match, since the drawing opens
  // with groups that have no source; the two assertions below rely on it.
  const auto first = [&](auto holds) {
    for (std::size_t i = 0; i < document.commands.size(); ++i) {
      if (holds(document.commands[i])) return i;
    }
    return std::size_t{0};
  };
  const std::size_t line = first([](const PaintCommand& c) { return std::holds_alternative<DrawLines>(c.kind); });
  const std::size_t sourced = first([](const PaintCommand& c) {
    const auto* g = std::get_if<BeginGroup>(&c.kind);
    return g != nullptr && g->source;
  });
  ASSERT_NE(line, 0u);
  ASSERT_NE(sourced, 0u);
  const auto at = [](std::size_t i, const char* rest) { return "/commands/" + std::to_string(i) + rest; };
  struct Case {
    std::function<void(PaintIrDocument&)> corrupt;
    std::string path;
  };
  // Each entry breaks one rule and names the path expected in the error. The colour differs from a
  // valid one only in letter case, the miter limit is reported at the stroke as a whole, and the
  // bounds are moved by one so that they no longer fit the drawing.
  const std::vector<Case> cases = {
      {[&](PaintIrDocument& d) { std::get<DrawLines>(d.commands[line].kind).stroke.color = "#102030FF"; },
       at(line, "/stroke/color")},
      {[&](PaintIrDocument& d) { std::get<DrawLines>(d.commands[line].kind).stroke.miter_limit = 4; },
       at(line, "/stroke")},
      {[&](PaintIrDocument& d) { std::get<BeginGroup>(d.commands[sourced].kind).occurrence_id += "9"; },
       at(sourced, "/occurrence_id")},
      // Every copy of the source takes the changed key, so only its digest can tell.
      {[&](PaintIrDocument& d) {
         // Copied by value, because the loop replaces the very source this key is read from.
         const std::string key = std::get<BeginGroup>(d.commands[sourced].kind).source->source_key;
         for (PaintCommand& command : d.commands) {
           // The lookup returns a pointer to const, but the document being changed is a mutable
           // copy, so writing through it is well defined.
           auto* source = const_cast<SharedPaintSource*>(schematic::paint_ir::command_source(command));
           if (source == nullptr || !*source || (*source)->source_key != key) continue;
           // A held source is shared with other commands and with the original document, so it is
           // copied, changed and put back as a new one instead of being edited in place.
           PaintSource changed = **source;
           // Flips the lowest bit of the last character, for example 4 to 5, leaving the length as
           // it was.
           changed.source_key.back() ^= 1;
           *source = std::move(changed);
         }
       },
       at(sourced, "/source/source_key")},
      {[&](PaintIrDocument& d) { std::get<BeginGroup>(d.commands[sourced].kind).name = "source/ordinary/x/y"; },
       at(sourced, "/name")},
      {[&](PaintIrDocument& d) { (*d.geometry_bounds_mil)[0] -= 1; }, "/geometry_bounds_mil"},
  };
  for (const Case& c : cases) {
    // A fresh copy for every case keeps the corruptions from adding up.
    PaintIrDocument copy = document;
    c.corrupt(copy);
    const auto result = pv::validate_paint_ir_document(copy, pv::PaintResourceIndex(copy.resources));
    ASSERT_FALSE(result.has_value()) << c.path;
    EXPECT_EQ(result.error().path, c.path);
  }
  // The reader refuses members out of order and unknown ones.
  std::string text = written_document(document);
  // The closing brace is cut off and put back after the added member, so the text remains
  // well-formed JSON and only the unknown member can be refused.
  EXPECT_FALSE(testing::read_paint_ir_document(text.substr(0, text.size() - 1) + ",\"extra\":1}").has_value());
  const std::size_t profile = text.find("\"profile\"");
  const std::size_t source_kind = text.find("\"source_kind\"");
  std::string swapped = text;
  // The erased span runs from source_kind up to profile, comma included. The text is still
  // well-formed JSON, but profile now stands where source_kind is expected.
  swapped.replace(source_kind, profile - source_kind, "");
  EXPECT_FALSE(testing::read_paint_ir_document(swapped).has_value());
}

TEST(PaintIrCanonicalCount, EveryValueFormCountsWhatTheOracleWrites) {
  const auto counted_command = [](const PaintCommand& command) {
    pv::CanonicalSizeCounter counter({pv::PathSegment::member("commands"), pv::PathSegment::element(0)}, 2);
    EXPECT_TRUE(pv::account_paint_command(command, counter).has_value());
    return counter.byte_total;
  };
  // The reference length comes from writing the command and putting that text in canonical form,
  // with no use of the counter.
  const auto oracle = [](const PaintCommand& command) {
    auto buffer = JsonByteVec::growable();
    EXPECT_TRUE(write_json(buffer, command));
    return testing::canonical_text_of(buffer.bytes()).size();
  };
  // Has an owner of 78 characters, while the next two sources have none, so both forms of that
  // optional value are counted.
  const PaintSource owned = source_of(PaintRecordKind::Pin, 4, std::string(78, 'a'));
  std::vector<SharedPaintSource> sources = {std::nullopt, owned, source_of(PaintRecordKind::Wire, 1, {}),
                                           source_of(PaintRecordKind::Bus, 2, {})};
  // Only the locator is exchanged and the old key stays, which suffices because these commands are
  // counted and never validated. The strings hold a control character and a character outside the
  // basic plane, and the last ordinal is negative.
  PaintSource placement = owned;
  placement.locator = schematic::paint_ir::PlacementLocator{"b", "i\x01", PaintRecordKind::Component, std::nullopt};
  sources.push_back(placement);
  placement.locator = schematic::paint_ir::ExtractionLocator{"b", PaintRecordKind::Sheet, "u\xf0\x9f\x98\x80"};
  sources.push_back(placement);
  placement.locator = schematic::paint_ir::TemplateOrdinalLocator{PaintRecordKind::Template, "t", -1};
  sources.push_back(placement);
  // The gradient and pattern hold very large, very small and negative zero values, whose text form
  // is the easiest to miscount.
  const std::vector<Brush> brushes = {
      SolidBrush{"#000000ff", {}},
      LinearGradientBrush{{0, 0}, {1e21, 1e-7}, "#000000ff", "#ffffffff", {}},
      PatternBrush{"e", "s", {0, 0}, {1, 0}, {2, 2}, {0.5, 0.5}, {3, 3}, {1, 1}, -0.0, 0.25, {}}};
  Stroke dashed = valid_stroke(LineJoin::MiterOrBevel);
  dashed.dash_style = DashStyle::Custom;
  dashed.dash_values = {1.5, 0.000001};
  dashed.minimum_device_width_px = 1;
  for (const auto& source : sources) {
    for (const Brush& brush : brushes) {
      const PaintExtensions ext = PaintExtensions::from_entries(
          {{"org.example:v", core::JsonValue::array({core::JsonValue::floating(0.1), core::JsonValue::string("\t"),
                                                     core::JsonValue::object({{"z", {}}, {"a", core::JsonValue::boolean(false)}})})}});
      DrawText text{{1, 2}, "x", {"Sans", "Loc", 10, 90, 0.5, true, false, true, false, 12, ext}, brush, source};
      // With 7 sources and 3 brushes these 10 commands give 210 comparisons. They include an empty
      // polygon list, both paint forms and a group with bounds.
      const std::vector<PaintCommand> commands = {
          {BeginGroup{"group:0.1", "n", GroupRole::Source, PaintPass::Ordinary, NumberList{0, 0, 1, 1}, source}, ext},
          {DrawLines{{{0, 0}, {1, 1}}, dashed, source}, {}},
          {DrawArc{{0, 0}, 1, 2, 3, -4, valid_stroke(), source}, {}},
          {DrawEllipse{{0, 0}, 1, 2, FillPaint{brush}, source}, {}},
          {DrawEllipse{{0, 0}, 1, 2, StrokePaint{dashed}, source}, {}},
          {DrawPolygons{{{{0, 0}, {1, 0}, {0, 1}}}, PolygonFill{brush, FillRule::Alternate}, source}, {}},
          {DrawPolygons{{}, StrokePaint{valid_stroke()}, source}, {}},
          {DrawRoundedRectangle{{0, 0, 10, 10}, 1, 1, FillPaint{brush}, source}, {}},
          {text, {}},
          {DrawImage{{0, 0, 1, 1}, {0, 0, 2, 2}, 1, "sha256:x", source}, {}},
      };
      for (const PaintCommand& command : commands) {
        EXPECT_EQ(counted_command(command), oracle(command)) << command.kind.index();
      }
    }
  }
  PaintResource resource;
  resource.id = "sha256:ab";
  resource.uses = {ResourceUse::Image, ResourceUse::PatternExport};
  resource.width_px = 3;
  resource.data_base64 = "iVBORw0K";
  PaintIrDocument document;
  // The resource appears twice so that the separating comma is counted too; its unset optional
  // members are counted as they are written.
  document.resources = {resource, resource};
  document.commands = {{PopClip{}, {}}};
  EXPECT_EQ(canonical_bytes(document), testing::canonical_text_of(written_document(document)).size());
}

// The document's buffer writes a stroke or a source like the one before it again as that one's
// text: the text is the one any sink is given, for the same held source, for an equal source held
// apart, for strokes apart only in the sign of a zero and for strokes with extensions.
TEST(PaintIrDocumentText, RepeatedStrokesAndSourcesAreWrittenAsThemselves) {
  const SharedPaintSource shared = source_of(PaintRecordKind::Wire, 1, {});
  Stroke zero = valid_stroke();
  zero.dash_offset = 0.0;
  Stroke negative_zero = zero;
  negative_zero.dash_offset = -0.0;
  Stroke extended = zero;
  extended.extensions = PaintExtensions::from_entries({{"org.example:w", core::JsonValue::floating(0.0)}});
  Stroke extended_negative = zero;
  extended_negative.extensions = PaintExtensions::from_entries({{"org.example:w", core::JsonValue::floating(-0.0)}});
  PaintIrDocument document;
  const auto lines = [](const Stroke& stroke, SharedPaintSource source) {
    return PaintCommand{DrawLines{{{0, 0}, {1, 1}}, stroke, std::move(source)}, {}};
  };
  // The order matters: plain zero comes before and after negative zero, so reusing a kept text by
  // ordinary equality, under which 0.0 equals -0.0, would print the wrong sign. The two extended
  // strokes differ only in such a sign inside their extensions.
  for (const Stroke& stroke : {zero, zero, negative_zero, zero, extended, extended_negative, extended, zero}) {
    document.commands.push_back(lines(stroke, shared));
    // Equal in value to the shared source but held apart; the limited buffer compares held sources
    // by address, so it treats this as another one.
    document.commands.push_back(lines(stroke, source_of(PaintRecordKind::Wire, 1, {})));
    document.commands.push_back(lines(stroke, source_of(PaintRecordKind::Wire, 2, {})));
    document.commands.push_back(lines(stroke, std::nullopt));
  }
  const std::string expected = written_document(document);
  // Kept texts outlive a call on the same thread. The second round begins with the plain stroke
  // that ended the first, and must still give the same bytes.
  for (int round = 0; round < 2; ++round) {
    const auto text = render_schematic_paint_ir_json(document, {});
    ASSERT_TRUE(text.has_value()) << text.error().message();
    EXPECT_EQ(*text, expected) << round;
  }
  // Without a negative zero in the expected text, the comparisons above would prove nothing about
  // signs.
  ASSERT_NE(expected.find("\"dash_offset\":-0.0"), std::string::npos);
  ASSERT_NE(expected.find("\"org.example:w\":-0.0"), std::string::npos);
}

}  // namespace
}  // namespace norvex::prepared_graphics::paint_rows
