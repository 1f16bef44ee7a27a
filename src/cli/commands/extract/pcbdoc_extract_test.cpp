/*
 * Runs the extract command on boards and projects built in a scratch workspace, then checks the
 * exit status, standard output, standard error and the files left on disk. A BoardDescription is
 * the source of truth: it is written as a PcbDoc, and the library extracted from it is read back.
 * Both sides are rendered as text lines, by described_primitives and stored_primitives, and the
 * two lists are compared. The format strings in these two functions must therefore change
 * together. Messages are compared literally, so a changed wording or line order in the command
 * fails here.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "cli/commands/pcblib_crosscheck_test_support.hpp"
#include "cli/commands/extract/extract_test_support.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/bytes.hpp"
#include "core/overloaded.hpp"
#include "pcb/records/authoring_text.hpp"
#include "pcb/pcblib/board_fixture_test_support.hpp"
#include "pcb/pcblib/pcb_files.hpp"
#include "pcb/pcblib/pcblib_reader.hpp"
#include "pcb/primitives/arc.hpp"
#include "pcb/primitives/binary64_contour.hpp"
#include "pcb/primitives/component_body.hpp"
#include "pcb/primitives/fill.hpp"
#include "pcb/primitives/pad.hpp"
#include "pcb/primitives/region.hpp"
#include "pcb/primitives/text.hpp"
#include "pcb/primitives/track.hpp"
#include "platform/files.hpp"
#include "platform/staged_publication.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using namespace pcb;
using pcb::testing::BoardComponent;
using pcb::testing::BoardDescription;
using ProgramRun = norvex::testing::ProgramResult;

// Coordinates are integers with 10000 units to the mil, so the body height 1200000 in every_kind
// is the same height as its "120mil". A std::int32_t then reaches about 214748 mil, far beyond the
// positions used here.
constexpr std::int32_t kMil = 10000;
// Bodies name their model by this id and the board's model list carries the same one; both sides
// must use it for the link between them to hold.
constexpr const char* kModelId = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

// The result is dereferenced without a check, so pass only layers that have a legacy code. A test
// needing another kind of layer has to build its LayerReference itself.
LayerReference layer(PcbLayer l) { return *encode_legacy_layer(l); }
// For kinds that need no number. Mechanical layers do need one and go through the overload above,
// as in layer(PcbLayer::mechanical(13)).
LayerReference layer(PcbLayerKind kind) { return layer(PcbLayer::of(kind)); }

// x and y are relative to the footprint's origin, not to the board; the placement is held by the
// BoardComponent. The layer is Top for every Pad made here, so a through-hole Pad has to be
// changed after the call.
pcblib::SourceFreePrimitive pad(std::string designator, std::int32_t x, std::int32_t y, primitives::PadShape shape,
                                std::int32_t width, std::int32_t height) {
  primitives::SourceFreePad p;
  p.designator = std::move(designator);
  p.layer = layer(PcbLayerKind::Top);
  p.x = x;
  p.y = y;
  p.top_width = width;
  p.top_height = height;
  p.top_shape = shape;
  return {{}, {}, p};
}

// x keeps its default, so Texts differ by y. The two flags do more than label the Text:
// described_primitives expects no line for one that has either flag set.
pcblib::SourceFreePrimitive text(std::string string, std::int32_t y, bool designator, bool comment) {
  pcblib::SourceFreeText t;
  t.layer = layer(PcbLayerKind::TopOverlay);
  t.y = y;
  t.height = 60 * kMil;
  t.stroke_width = 10 * kMil;
  t.designator = designator;
  t.comment = comment;
  t.text = std::move(string);
  return {{}, {}, t};
}

// Gives the corners counter-clockwise from the lower left, with half being half the side:
// square(-200, 200, 30) runs from (-230,170) to (-170,230). The order matters because outlines are
// compared vertex by vertex.
std::vector<primitives::RegionPoint> square(std::int32_t x, std::int32_t y, std::int32_t half) {
  return {{x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half}};
}

// A footprint with Pads of every shape (a through-hole one and a custom-shape one among them),
// a Track, an Arc, a Fill, a Region, Texts (the designator and comment Texts are not part of
// the footprint) and a body with an embedded model.
BoardComponent every_kind(std::string pattern, std::int32_t x, std::int32_t y, int quarter_turns, bool bottom) {
  // Position, quarter turns and side describe only the placement on the board. Everything put into
  // primitives below stays in the footprint's own coordinates, which is what extraction has to
  // recover from the placed copy.
  BoardComponent c;
  c.pattern = std::move(pattern);
  c.designator = "U1";
  c.x = x;
  c.y = y;
  c.quarter_turns = quarter_turns;
  c.bottom = bottom;
  c.height = "120mil";
  c.description = "every primitive kind";
  using primitives::PadShape;
  // The shapes are not alike under a turn: 80 by 40 mil with its own rotation of 90. An extraction
  // that forgot to take the placement's turn off a Pad's angle would show here, which a round Pad
  // could hide.
  auto rectangular = pad("2", 100 * kMil, 0, PadShape::Shape1, 80 * kMil, 40 * kMil);
  std::get<primitives::SourceFreePad>(rectangular.model).rotation = 90;
  auto rounded = pad("4", 0, -100 * kMil, PadShape::Rounded, 80 * kMil, 50 * kMil);
  std::get<primitives::SourceFreePad>(rounded.model).corner_radius_percent = 50;
  auto through_hole = pad("5", 200 * kMil, 200 * kMil, PadShape::Circular, 70 * kMil, 70 * kMil);
  // pad() puts every Pad on Top, so the layer is replaced here along with giving the Pad its hole.
  std::get<primitives::SourceFreePad>(through_hole.model).layer = layer(PcbLayerKind::MultiLayer);
  std::get<primitives::SourceFreePad>(through_hole.model).drill_size = 35 * kMil;
  pcblib::SourceFreeTrack track{layer(PcbLayerKind::TopOverlay), -150 * kMil, -150 * kMil, 150 * kMil, -150 * kMil,
                                10 * kMil};
  pcblib::SourceFreeArc arc{layer(PcbLayerKind::TopOverlay), 0, 0, 120 * kMil, 0, 90, 8 * kMil};
  pcblib::SourceFreeFill fill{layer(PcbLayerKind::Top), -50 * kMil, -50 * kMil, -20 * kMil, -20 * kMil, 45};
  primitives::SourceFreeRegion region;
  region.layer = layer(PcbLayer::mechanical(2));
  // A triangle without symmetry, so a wrong turn or a missed mirroring cannot map the outline onto
  // itself.
  region.outline = {{0, 0}, {100 * kMil, 0}, {100 * kMil, 50 * kMil}};
  primitives::SourceFreeComponentBody body;
  body.layer = layer(PcbLayer::mechanical(13));
  body.outline = {{-100 * kMil, -100 * kMil}, {100 * kMil, -100 * kMil}, {100 * kMil, 100 * kMil}};
  body.identifier = "Body";
  body.overall_height = 1200000;
  // The model sits 10 mil off the body's origin in x and keeps the default y, so its position has
  // to be turned back as well as the outline.
  body.model = primitives::SourceFreeBodyModel{.id = kModelId, .name = "Body.step", .checksum = 77, .x = 10 * kMil};

  // Regions come before Texts here, while extraction writes them after; described_primitives does
  // the regrouping. The six Pads must stay first, because the pad_shapes entries below refer to
  // one of them by index.
  c.primitives = {pad("1", -100 * kMil, 0, PadShape::Circular, 60 * kMil, 60 * kMil),
                  rectangular,
                  pad("3", 0, 100 * kMil, PadShape::Shape2, 60 * kMil, 60 * kMil),
                  rounded,
                  through_hole,
                  pad("6", -200 * kMil, 200 * kMil, PadShape::Custom, 40 * kMil, 40 * kMil),
                  {{}, {}, track},
                  {{}, {}, arc},
                  {{}, {}, fill},
                  {{}, {}, region},
                  text("Label", 250 * kMil, false, false),
                  text("U1", 300 * kMil, true, false),
                  text("10k", 350 * kMil, false, true),
                  {{}, {}, body}};
  // Index 5 counts from zero and means Pad "6", the custom-shape one. It gets a 60 mil square
  // around its own centre on each of three layers, and each square is expected back as a Region.
  // Inserting a Pad before it would move the shapes to another Pad.
  for (PcbLayerKind kind : {PcbLayerKind::Top, PcbLayerKind::TopPaste, PcbLayerKind::TopSolder}) {
    c.pad_shapes.push_back({5, PcbLayer::of(kind), square(-200 * kMil, 200 * kMil, 30 * kMil)});
  }
  return c;
}

// The smallest useful footprint, without texts or bodies. The designator and position are fixed,
// so a caller placing several copies overwrites them.
BoardComponent two_pads(std::string pattern, int quarter_turns) {
  BoardComponent c;
  c.pattern = std::move(pattern);
  c.designator = "R1";
  c.x = 4000 * kMil;
  c.y = -1000 * kMil;
  c.quarter_turns = quarter_turns;
  c.primitives = {pad("1", -30 * kMil, 0, primitives::PadShape::Shape1, 30 * kMil, 30 * kMil),
                  pad("2", 30 * kMil, 0, primitives::PadShape::Shape1, 30 * kMil, 30 * kMil)};
  return c;
}

// Three footprint families: one placed twice (its first placement, on top and turned a quarter,
// is the one extracted), one on the bottom turned half a turn, one on top turned three quarters.
BoardDescription three_family_board() {
  // Four components but three patterns, so the run has to give three footprints. The order counts:
  // the first "Mixed" is the representative, and the library lists the families in the order in
  // which they first appear.
  BoardDescription board;
  board.components = {every_kind("Mixed", 1000 * kMil, 2000 * kMil, 1, false),
                      every_kind("Mixed", 3000 * kMil, 500 * kMil, 3, true),
                      every_kind("Flipped", -500 * kMil, 1500 * kMil, 2, true), two_pads("R0603", 3)};
  // The bodies lie on mechanical 13, which is paired with 15; the Region lies on mechanical 2,
  // which has no pair. Both must come back on the described layer from the bottom placement too.
  board.mechanical_pairs = {{13, 15}};
  // One entry serves the bodies of all three every_kind components, which is why the library is
  // later expected to embed a single model.
  board.models = {{kModelId, "Body.step", 77, "solid body"}};
  return board;
}

// The ASSERT macros return from the function they stand in, so this helper has to be void. A
// failure in it is recorded, but the calling test goes on to its next line.
void write_board(const fs::path& path, const BoardDescription& board) {
  auto bytes = pcb::testing::write_board(board);
  ASSERT_TRUE(bytes) << bytes.error().message();
  ASSERT_TRUE(platform::write_file_replacing(path, *bytes).has_value());
}

// Both sides pass through double: a std::int32_t converts exactly, so an integer coordinate and a
// stored floating-point vertex of equal value print the same text. There is no tolerance, so a
// difference of one unit shows.
std::string point(double x, double y) { return fmt::format("({},{})", x, y); }

// Falls back to the debug text when a layer has no legacy name, so that a wrong layer still
// appears as a readable difference.
std::string layer_name(const PcbLayer& l) { return legacy_layer_name(l).value_or(pcb_layer_debug_text(l)); }

std::string outline_text(const std::vector<primitives::RegionPoint>& points) {
  std::string out;
  for (const auto& p : points) out += point(p.x, p.y);
  return out;
}

// Reads the stored form, 16 bytes a vertex: x and then y as little-endian 64-bit floating-point
// values. A triangle takes 48 bytes.
std::string outline_text(std::string_view vertices) {
  std::string out;
  // The bound admits whole vertices only: 50 bytes would give three points and leave the last two
  // bytes unread, and an empty string gives empty text.
  for (std::size_t at = 0; at + 16 <= vertices.size(); at += 16) {
    // Stored vertices are compared by value: a turned 0 may be stored as -0.
    out += point(primitives::read_f64_le(vertices.substr(at)) + 0.0,
                 primitives::read_f64_le(vertices.substr(at + 8)) + 0.0);
  }
  return out;
}

// What a footprint of the description holds, one line per primitive in the order extraction
// writes them: Pads, Tracks, Arcs, Texts, Fills, then Regions (the Pads' shapes after the
// component's own), then bodies.
std::vector<std::string> described_primitives(const BoardComponent& c) {
  // One list for each kind, filled in a single pass and joined at the end. Order within a kind is
  // the order of the description, so a swap of two Pads is a difference as well.
  std::vector<std::string> pads, tracks, arcs, texts, fills, regions, bodies;
  // Expects a reference with its legacy layer set, which holds for those made by layer().
  const auto legacy = [](const LayerReference& l) { return layer_name(*l.legacy); };
  for (const pcblib::SourceFreePrimitive& primitive : c.primitives) {
    std::visit(core::Overloaded{
                   [&](const primitives::SourceFreePad& p) {
                     pads.push_back(fmt::format("Pad {} {} rot {} {} {}x{}", p.designator, point(p.x, p.y),
                                                p.rotation, legacy(p.layer), p.top_width, p.top_height));
                   },
                   [&](const pcblib::SourceFreeTrack& t) {
                     tracks.push_back(fmt::format("Track {}-{} {}", point(t.start_x, t.start_y),
                                                  point(t.end_x, t.end_y), legacy(t.layer)));
                   },
                   [&](const pcblib::SourceFreeArc& a) {
                     arcs.push_back(fmt::format("Arc {} r {} {}-{} {}", point(a.center_x, a.center_y), a.radius,
                                                a.start_angle, a.end_angle, legacy(a.layer)));
                   },
                   [&](const pcblib::SourceFreeText& t) {
                     // Of the three Texts in every_kind only "Label" passes; "U1" is flagged as
                     // designator and "10k" as comment.
                     if (!t.designator && !t.comment) {
                       texts.push_back(fmt::format("Text {} rot {} {}", point(t.x, t.y), t.rotation, legacy(t.layer)));
                     }
                   },
                   [&](const pcblib::SourceFreeFill& f) {
                     fills.push_back(fmt::format("Fill {}{} rot {} {}", point(f.x1, f.y1), point(f.x2, f.y2),
                                                 f.rotation, legacy(f.layer)));
                   },
                   [&](const primitives::SourceFreeRegion& r) {
                     regions.push_back(fmt::format("Region {} {}", legacy(r.layer), outline_text(r.outline)));
                   },
                   [&](const primitives::SourceFreeComponentBody& b) {
                     // A body must have a model here, as b.model is dereferenced without a check.
                     // The position is formatted as mil text because stored_primitives takes it as
                     // text from the body's properties.
                     bodies.push_back(fmt::format("ComponentBody {} {} model at {},{}", legacy(b.layer),
                                                  outline_text(b.outline), format_coord_mil(b.model->x),
                                                  format_coord_mil(b.model->y)));
                   },
                   [&](const primitives::SourceFreeVia&) {},
               },
               primitive.model);
  }
  // Runs after the visit of all primitives, so these shapes follow the component's own Regions, as
  // extraction writes them.
  for (const pcb::testing::PadShapeRegion& shape : c.pad_shapes) {
    regions.push_back(fmt::format("Region {} {}", layer_name(shape.layer), outline_text(shape.outline)));
  }
  std::vector<std::string> out;
  for (auto* family : {&pads, &tracks, &arcs, &texts, &fills, &regions, &bodies}) {
    out.insert(out.end(), family->begin(), family->end());
  }
  return out;
}

std::string property(std::string_view text, std::string_view key) {
  const std::string needle = std::string(key) + "=";
  const std::size_t at = text.find(needle);
  if (at == std::string_view::npos) return "<none>";
  const std::size_t end = text.find_first_of("|", at);
  // For "|MODEL.2D.X=10mil|MODEL.2D.Y=0mil" and the key MODEL.2D.X, the match is at 1, the needle
  // has 11 characters and the next bar is at 17, so 17 - 1 - 11 = 5 characters, "10mil", are
  // taken. The last property has no bar after it and runs to the end, with any closing zero bytes
  // trimmed below.
  std::string_view value = text.substr(at + needle.size(), end == std::string_view::npos ? end : end - at - needle.size());
  while (!value.empty() && value.back() == '\0') value.remove_suffix(1);
  return std::string(value);
}

// The same lines read back from a footprint of a written library.
std::vector<std::string> stored_primitives(const pcblib::PcbLibFootprint& footprint) {
  std::vector<std::string> out;
  auto data = footprint.parse_data();
  // Two cases end here: the Data failed to parse, or it parsed to nothing. ADD_FAILURE is used
  // because ASSERT macros cannot stand in a function that returns a value; the empty list then
  // fails the caller's comparison too.
  if (!data || !*data) {
    ADD_FAILURE() << footprint.name << " has no readable Data";
    return out;
  }
  // Only a reference into the parsed data, so data has to live until the loop is done.
  const PrimitiveFrameIndex& frames = (*data)->frames;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const PrimitiveFrame frame = frames[i];
    // A primitive that does not decode becomes a line of its own. The comparison then shows where
    // it stood, and the primitives after it are still listed. After it, continue moves on to the
    // next frame, whereas break leaves just the switch.
    const auto fail = [&](const PcbError& e) { out.push_back("undecodable: " + e.message()); };
    switch (frame.kind) {
      case PrimitiveKind::Pad: {
        auto p = primitives::decode_pad_primitive(frame, frames.context, i);
        if (!p) {
          fail(p.error());
          continue;
        }
        // Where the decoder gives no rotation, it is read as a double at offset 52 of the Pad's
        // payload. The argument of value_or is evaluated in either case, so each Pad decoded here
        // needs a payload of at least 60 bytes.
        const double rotation = p->rotation.value_or(core::load_le<double>(p->source.payload.data() + 52));
        out.push_back(fmt::format("Pad {} {} rot {} {} {}x{}", p->designator(), point(p->x, p->y), rotation,
                                  layer_name(p->header.layer), p->top_width, p->top_height));
        break;
      }
      case PrimitiveKind::Track: {
        auto t = primitives::decode_track_primitive(frame);
        if (!t) {
          fail(t.error());
          continue;
        }
        out.push_back(fmt::format("Track {}-{} {}", point(t->start_x, t->start_y), point(t->end_x, t->end_y),
                                  layer_name(t->header.layer)));
        break;
      }
      case PrimitiveKind::Arc: {
        auto a = primitives::decode_arc_primitive(frame);
        if (!a) {
          fail(a.error());
          continue;
        }
        out.push_back(fmt::format("Arc {} r {} {}-{} {}", point(a->center_x, a->center_y), a->radius, a->start_angle,
                                  a->end_angle, layer_name(a->header.layer)));
        break;
      }
      case PrimitiveKind::Text: {
        auto t = primitives::decode_text_primitive(frame, frames.context, i);
        if (!t) {
          fail(t.error());
          continue;
        }
        // The string itself is not part of the line; the first test checks it separately in the
        // library's wide strings.
        out.push_back(fmt::format("Text {} rot {} {}", point(t->x, t->y), t->rotation, layer_name(t->header.layer)));
        break;
      }
      case PrimitiveKind::Fill: {
        auto f = primitives::decode_fill_primitive(frame);
        if (!f) {
          fail(f.error());
          continue;
        }
        out.push_back(fmt::format("Fill {}{} rot {} {}", point(f->corner1_x, f->corner1_y),
                                  point(f->corner2_x, f->corner2_y), f->rotation, layer_name(f->header.layer)));
        break;
      }
      case PrimitiveKind::Region: {
        auto r = primitives::decode_region_primitive(frame, frames.context, i);
        if (!r) {
          fail(r.error());
          continue;
        }
        // A Region without an outline gives an empty text here, which differs from any described
        // outline that has points.
        out.push_back(fmt::format("Region {} {}", layer_name(r->header.layer), outline_text(r->outline.value_or(""))));
        break;
      }
      case PrimitiveKind::ComponentBody: {
        auto b = primitives::decode_component_body(frame, frames.context, i);
        if (!b) {
          fail(b.error());
          continue;
        }
        out.push_back(fmt::format("ComponentBody {} {} model at {},{}", layer_name(b->header.layer),
                                  outline_text(b->outline.value_or("")), property(b->properties, "MODEL.2D.X"),
                                  property(b->properties, "MODEL.2D.Y")));
        break;
      }
      default:
        // No described line begins like this, so a kind that is not handled above, a Via for
        // example, fails the comparison instead of being skipped.
        out.push_back(fmt::format("unexpected {}", primitives::primitive_kind_name(frame.kind)));
    }
  }
  return out;
}

using BoardWorkspace = cli::testing::ExtractWorkspace;

// On failure the returned file has no inventory, so a caller has to test that before using it.
// EXPECT is used because the function returns a value; the failure is already recorded by then.
pcblib::PcbLibFile reopen(const fs::path& path) {
  auto file = pcblib::open_pcblib_file(path);
  EXPECT_TRUE(file) << path << ": " << (file ? "" : file.error().message());
  if (!file) return {};
  // The streams that olefile_streams finds in the file must match those our own reader lists, so a
  // library that only our reader accepts does not pass.
  EXPECT_EQ(cli::testing::olefile_streams(path), cli::testing::our_streams(*file->inventory)) << path;
  return std::move(*file);
}

TEST(ExtractPcbDoc, FootprintsHoldOnePlacedInstanceInFootprintCoordinates) {
  BoardWorkspace ws;
  const BoardDescription board = three_family_board();
  write_board(ws.cwd / "Board.PcbDoc", board);
  const ProgramRun run = ws.run({"Board.PcbDoc", "--combined"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Without -o the output goes below output/extract in the working directory.
  const fs::path out = ws.cwd / "output/extract";
  EXPECT_EQ(run.err, "Output directory: " + out.string() + "\nExtracting footprints from: " +
                         (ws.cwd / "Board.PcbDoc").string() + "\n  Created combined PcbLib: " +
                         (out / "Board.PcbLib").string() + "\nTotal boards: 1 successful, 0 failed\n");
  // Lines on standard output belong to the split files; the combined library is announced on
  // standard error only.
  EXPECT_EQ(run.out, "");

  const pcblib::PcbLibFile file = reopen(out / "Board.PcbLib");
  ASSERT_TRUE(file.inventory);
  auto library = pcblib::parse_pcblib(file.inventory);
  ASSERT_TRUE(library) << library.error().message();
  ASSERT_EQ(library->catalog.size(), 3u);
  // Component 1 is left out: it is the second placement of "Mixed", and extraction takes the
  // first.
  const BoardComponent* representatives[] = {&board.components[0], &board.components[2], &board.components[3]};
  for (std::size_t i = 0; i < 3; ++i) {
    const pcblib::PcbLibFootprint& footprint = library->catalog[i];
    EXPECT_EQ(footprint.name, representatives[i]->pattern);
    // Equality means that position, turn and side were all undone. Pad "1" of the first component,
    // placed at (1000,2000) mil with a quarter turn, must be back at (-1000000,0) with rotation 0.
    EXPECT_EQ(stored_primitives(footprint), described_primitives(*representatives[i])) << footprint.name;
  }
  // The kept Text's string travels with it; the designator and comment strings do not.
  EXPECT_NE(library->catalog[0].wide_strings.value_or("").find("ENCODEDTEXT0=76,97,98,101,108"), std::string_view::npos);
  // Strings are numbered from 0, so a second entry would mean that the designator or comment had
  // been kept. This check alone would also pass with no strings at all; the one before it rules
  // that out.
  EXPECT_EQ(library->catalog[0].wide_strings.value_or("").find("ENCODEDTEXT1"), std::string_view::npos);
  // The bodies' model is embedded once.
  EXPECT_EQ(library->embedded_models.entries.size(), 1u);
}

TEST(ExtractPcbDoc, SplitAndCombinedOutputs) {
  struct Case {
    std::vector<std::string> flags;
    bool combined;
    bool split;
  };
  // With no flag the command splits; --combined alone turns that off, and giving both flags yields
  // both outputs.
  const Case cases[] = {{{}, false, true}, {{"--combined"}, true, false}, {{"--combined", "--split"}, true, true}};
  for (const Case& c : cases) {
    // A new workspace for each case, since the files below "out" are counted and those of an
    // earlier case would be included.
    BoardWorkspace ws;
    write_board(ws.cwd / "Board.PcbDoc", three_family_board());
    std::vector<std::string> args{"Board.PcbDoc", "-o", "out"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const ProgramRun run = ws.run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path out = ws.cwd / "out";
    std::string lines = "Output directory: " + out.string() + "\nExtracting footprints from: " +
                        (ws.cwd / "Board.PcbDoc").string() + "\n";
    if (c.combined) lines += "  Created combined PcbLib: " + (out / "Board.PcbLib").string() + "\n";
    if (c.split) lines += "  Created 3 individual PcbLib file(s)\n";
    EXPECT_EQ(run.err, lines + "Total boards: 1 successful, 0 failed\n");

    std::vector<fs::path> written;
    if (c.combined) written.push_back(out / "Board.PcbLib");
    std::string wrote;
    // The lines come in the order of first placement on the board, not sorted by name.
    for (const char* name : {"Mixed", "Flipped", "R0603"}) {
      const fs::path path = out / "split" / (std::string(name) + ".PcbLib");
      if (c.split) {
        written.push_back(path);
        wrote += "  Wrote " + path.string() + "\n";
      }
    }
    EXPECT_EQ(run.out, wrote);
    std::size_t files = 0;
    // Adds 1 for each regular file and 0 for a folder. Together with reopening every expected
    // path, an equal count shows that no other file, such as a temporary one, was left behind.
    for (const auto& entry : fs::recursive_directory_iterator(out)) files += entry.is_regular_file();
    EXPECT_EQ(files, written.size());
    for (const fs::path& path : written) {
      const pcblib::PcbLibFile file = reopen(path);
      // reopen has already recorded the failure, so the remaining files can still be checked.
      if (!file.inventory) continue;
      auto library = pcblib::parse_pcblib(file.inventory);
      ASSERT_TRUE(library) << library.error().message();
      EXPECT_EQ(library->catalog.size(), path.filename() == "Board.PcbLib" ? 3u : 1u) << path;
    }
  }
}

// A board as published: its model holds CHECKSUM=-1498666459 and MODELSOURCE=Undefined, and
// every body linking it restates the checksum unsigned (2796300837). Before, the footprint files
// of such a board could not be made; the library written from it splits as well.
TEST(ExtractPcbDoc, BodiesHoldingTheUnsignedChecksumOfTheirModel) {
  BoardWorkspace ws;
  BoardDescription board;
  // Three placements of one pattern with different designators, turns of 0, 1 and 2 quarters, and
  // positions 1000 mil apart. They form one family, hence the single file expected below.
  for (int i = 0; i < 3; ++i) {
    BoardComponent c = two_pads("CAP_0603", i);
    c.designator = fmt::format("C{}", i + 1);
    c.x = i * 1000 * kMil;
    primitives::SourceFreeComponentBody body;
    body.layer = layer(PcbLayer::mechanical(13));
    body.outline = {{-30 * kMil, -15 * kMil}, {30 * kMil, -15 * kMil}, {30 * kMil, 15 * kMil}};
    body.identifier = "Body";
    body.overall_height = 350000;
    body.model = primitives::SourceFreeBodyModel{
        .id = kModelId, .name = "CAP_0603.STEP", .model_source = "Undefined", .checksum = 2796300837u};
    c.primitives.push_back({{}, {}, body});
    board.components.push_back(std::move(c));
  }
  // The checksum here has to equal the one in the bodies. Read as a signed 32-bit number it is
  // 2796300837 - 4294967296 = -1498666459, the form expected in the library's model stream.
  board.models = {{kModelId, "CAP_0603.STEP", 2796300837u, "capacitor body"}};
  write_board(ws.cwd / "Board.PcbDoc", board);

  const ProgramRun run = ws.run({"Board.PcbDoc", "-o", "out", "--combined", "--split"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("  Created 1 individual PcbLib file(s)\n"), std::string::npos) << run.err;
  const pcblib::PcbLibFile file = reopen(ws.cwd / "out" / "split" / "CAP_0603.PcbLib");
  ASSERT_TRUE(file.inventory);
  const std::string_view models = file.inventory->stream_bytes("Library/Models/Data").value_or("");
  EXPECT_NE(models.find("|CHECKSUM=-1498666459|NAME=CAP_0603.STEP"), std::string_view::npos) << models;

  // Feeds the combined library just written to the split command, so the extracted library also
  // has to be usable as input.
  const ProgramRun again = norvex::testing::run_program_process(
      {"split", (ws.cwd / "out" / "Board.PcbLib").string(), "-o", (ws.cwd / "again").string()});
  EXPECT_EQ(again.status, 0) << again.err;
  // The returned file is not needed; the checks inside reopen are the test.
  reopen(ws.cwd / "again" / "CAP_0603.PcbLib");
}

TEST(ExtractPcbDoc, ABoardThatCannotBeExtractedFailsTheRun) {
  BoardWorkspace ws;
  // The two inputs fail at different stages: this one is a well-formed board without components,
  // while the other cannot be opened as a compound file at all.
  write_board(ws.cwd / "Empty.PcbDoc", BoardDescription{});
  ASSERT_TRUE(platform::write_file_replacing(ws.cwd / "Junk.PcbDoc", "not a compound file").has_value());
  for (const char* name : {"Empty.PcbDoc", "Junk.PcbDoc"}) {
    const ProgramRun run = ws.run({name, "-o", "out"});
    EXPECT_EQ(run.status, 1);
    const std::string prefix = "Output directory: " + (ws.cwd / "out").string() + "\nExtracting footprints from: " +
                               (ws.cwd / name).string() + "\nError processing " + (ws.cwd / name).string() + ": ";
    // Only the start and the end are compared here, as the cause in between differs for the two
    // inputs. The one for the empty board is checked in full below.
    EXPECT_TRUE(run.err.starts_with(prefix)) << run.err;
    EXPECT_TRUE(run.err.ends_with("\nTotal boards: 0 successful, 1 failed\n")) << run.err;
  }
  // A board without placed components (a panel, an empty template) is named on its line.
  const std::string empty = (ws.cwd / "Empty.PcbDoc").string();
  EXPECT_NE(ws.run({"Empty.PcbDoc"}).err.find("\nError processing " + empty +
                                              ": invalid value: PcbLib extraction requires at least one footprint\n"),
            std::string::npos);
}

// What fails while the footprint files are made is reported with its own cause: here a
// footprint name that gives no file name, which the combined library does not need.
TEST(ExtractPcbDoc, AFailureOfTheFootprintFilesKeepsItsCause) {
  BoardWorkspace ws;
  BoardDescription board;
  // The second pattern is two blanks: acceptable as a name inside a library, but not as the name
  // of a file.
  board.components = {two_pads("R0603", 0), two_pads("  ", 1)};
  write_board(ws.cwd / "Board.PcbDoc", board);
  const std::string path = (ws.cwd / "Board.PcbDoc").string();
  const ProgramRun combined = ws.run({"Board.PcbDoc", "-o", "c", "--combined"});
  EXPECT_EQ(combined.status, 0) << combined.err;
  const ProgramRun split = ws.run({"Board.PcbDoc", "-o", "s"});
  EXPECT_EQ(split.status, 1);
  EXPECT_TRUE(split.err.ends_with("\nError processing " + path + ": Output path component is not usable: \"  \"\n"
                                  "Total boards: 0 successful, 1 failed\n"))
      << split.err;
  // The file written before the failing one stays. Extracting a board by itself does not take back
  // its output, unlike the project run further down.
  EXPECT_TRUE(fs::is_regular_file(ws.cwd / "s" / "split" / "R0603.PcbLib"));
}

// An input that is not a regular file, or an output folder that cannot be made or written,
// fails with a sentence that names the path.
TEST(ExtractPcbDoc, RefusalsNameThePathTheyAreAbout) {
  BoardWorkspace ws;
  BoardDescription board;
  board.components = {two_pads("R0603", 0)};
  write_board(ws.cwd / "Board.PcbDoc", board);
  ASSERT_TRUE(platform::write_file_replacing(ws.cwd / "file", "x").has_value());
  // Opening a pipe for reading normally blocks until something writes to it, so these inputs have
  // to be refused by their file type before they are opened; otherwise the run would hang.
  ASSERT_EQ(::mkfifo((ws.cwd / "Pipe.PrjPcb").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((ws.cwd / "Pipe.PcbDoc").c_str(), 0600), 0);
  fs::create_directory(ws.cwd / "Folder.PrjPcb");
  const std::string board_path = (ws.cwd / "Board.PcbDoc").string();
  struct Case {
    std::vector<std::string> args;
    std::string err;  // the end of standard error, or with a "*" at its end, a part that must be in it
  };
  const Case cases[] = {
      {{"Pipe.PrjPcb"}, "Extraction failed: " + (ws.cwd / "Pipe.PrjPcb").string() + " is not a regular file\n"},
      {{"Folder.PrjPcb"}, "Extraction failed: " + (ws.cwd / "Folder.PrjPcb").string() + " is not a regular file\n"},
      {{"Pipe.PcbDoc"}, "Extraction failed: " + (ws.cwd / "Pipe.PcbDoc").string() + " is not a regular file\n"},
      {{"Board.PcbDoc", "-o", "file"},
       "Extraction failed: Cannot create output directory " + (ws.cwd / "file").string() +
           ": Not a directory (os error 20)\n"},
      // A folder nobody may write to, not even the superuser the tests may run as.
      {{"Board.PcbDoc", "-o", "/sys", "--combined"},
       "Error processing " + board_path + ": Cannot write /sys/Board.PcbLib: I/O: *"},
      {{"Board.PcbDoc", "-o", "/sys"},
       "Error processing " + board_path + ": Cannot create output directory /sys/split: *"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = ws.run(c.args);
    EXPECT_EQ(run.status, 1) << c.args[0];
    // The star stands for a system reason that can differ between machines. It is cut off and the
    // rest is searched for anywhere in standard error; without a star the text has to be the very
    // end.
    if (c.err.ends_with('*')) {
      EXPECT_NE(run.err.find(c.err.substr(0, c.err.size() - 1)), std::string::npos) << run.err;
    } else {
      EXPECT_TRUE(run.err.ends_with(c.err)) << run.err;
    }
  }
}

// Board content that cannot be read is left out of the library, which is still written, but the
// board does not count as extracted whole.
TEST(ExtractPcbDoc, ContentLeftOutIsReportedAndFailsTheBoard) {
  BoardWorkspace ws;
  BoardDescription board = three_family_board();
  const std::string corner = "|PRIMITIVEINDEX=0|SCR0.LAYER=TOP LAYER|SCR0.CRPCTEX=50%";
  std::string corner_data;
  // The length in front of the record counts its closing zero byte, hence the + 1.
  core::append_le(corner_data, static_cast<std::uint32_t>(corner.size() + 1));
  // The zero byte is built with a count because appending the literal "\0" would add nothing.
  corner_data += corner + std::string(1, '\0');
  // The length 4 is given for the same reason: without it the string would end at the first zero
  // byte and hold one byte instead of four.
  board.extra_streams = {{"CornerRadiusChamfer/Header", std::string("\x01\0\0\0", 4)},
                         {"CornerRadiusChamfer/Data", corner_data},
                         {"Models/0", "not a zlib stream"}};
  write_board(ws.cwd / "Board.PcbDoc", board);
  const ProgramRun run = ws.run({"Board.PcbDoc", "-o", "out", "--combined"});
  EXPECT_EQ(run.status, 1);
  const std::string path = (ws.cwd / "Board.PcbDoc").string();
  // The counts match what was damaged above: one corner radius value and one embedded model, with
  // no companion record affected.
  EXPECT_TRUE(run.err.ends_with("\nError processing " + path +
                                ": content that could not be read was left out of the extracted library: 0 "
                                "companion record(s), 1 corner radius value(s), 1 embedded model(s)\n"
                                "Total boards: 0 successful, 1 failed\n"))
      << run.err;
  EXPECT_TRUE(fs::is_regular_file(ws.cwd / "out" / "Board.PcbLib"));
}

// Writes a sheet with a single part. Its LibReference, RES, is the name seen later in the "[OK]
// RES" lines and in the file RES.SchLib.
void write_one_part_schdoc(const fs::path& path) {
  const std::string bytes = sch::schdoc::testing::compound_file(
      {{"FileHeader",
        sch::schdoc::testing::warehouse({std::string(sch::schdoc::testing::kSheet),
                                         "|RECORD=1|OwnerIndex=0|LibReference=RES|Location.X=100|Location.Y=100",
                                         "|RECORD=14|OwnerIndex=1|Location.X=100|Location.Y=100|Corner.X=120|Corner.Y=104"})}});
  ASSERT_TRUE(platform::write_file_replacing(path, bytes).has_value());
}

// Sections are numbered from 1 and paths are written as given, so {"A.SchDoc"} yields [Document1]
// with DocumentPath=A.SchDoc. Nothing checks that a document exists, which lets tests list missing
// ones.
void write_project(const fs::path& path, const std::vector<std::string>& documents) {
  std::string text = "[Design]\nVersion=1.0\n";
  for (std::size_t i = 0; i < documents.size(); ++i) {
    text += fmt::format("[Document{}]\nDocumentPath={}\n", i + 1, documents[i]);
  }
  ASSERT_TRUE(platform::write_file_replacing(path, text).has_value());
}

// The project's schematic documents go below "schlib" and its boards below "pcblib", one folder
// per document; a board that fails is counted and the others are still extracted, and a listed
// sheet that is not there is told before anything is extracted. The run then fails, and takes
// back every library it wrote with the folders it made for them.
TEST(ExtractPrjPcb, ExtractsSymbolsAndFootprintsOfItsDocuments) {
  BoardWorkspace ws;
  fs::create_directories(ws.cwd / "Sheets");
  write_one_part_schdoc(ws.cwd / "Sheets" / "A.SchDoc");
  write_one_part_schdoc(ws.cwd / "B.SchDoc");
  BoardDescription board;
  board.components = {two_pads("R0603", 0)};
  write_board(ws.cwd / "Main.PcbDoc", board);
  write_board(ws.cwd / "Empty.PcbDoc", BoardDescription{});
  // The backslash has to be understood as a folder separator for sheet A to be found. Notes.txt is
  // neither a sheet nor a board and leaves no trace in the output.
  write_project(ws.cwd / "Project.PrjPcb",
                {"Sheets\\A.SchDoc", "Missing.SchDoc", "B.SchDoc", "Main.PcbDoc", "Empty.PcbDoc", "Notes.txt"});
  // No input is named, so the command has to find the project in the working directory; that works
  // here because the folder holds exactly one.
  const ProgramRun run = ws.run({"-o", "out"});
  EXPECT_EQ(run.status, 1);
  const fs::path out = ws.cwd / "out";
  const std::string empty = (ws.cwd / "Empty.PcbDoc").string();
  // Fixes the order: the unresolved sheet first, then all sheets with their total, then the
  // boards. The missing sheet is not included in "Found 2 SchDoc file(s)".
  const std::string expected_start =
      "Auto-detected project: Project.PrjPcb\nOutput directory: " + out.string() +
      "\nError: design source did not resolve: Missing.SchDoc\nFound 2 SchDoc file(s) in project\nExtracting symbols from: " + (ws.cwd / "Sheets" / "A.SchDoc").string() +
      "\n  [OK] RES\nExtracting symbols from: " + (ws.cwd / "B.SchDoc").string() +
      "\n  [OK] RES\nTotal symbols: 2 successful, 0 failed\nFound 2 PcbDoc file(s) in project\n"
      "Extracting footprints from: " + (ws.cwd / "Main.PcbDoc").string() +
      "\n  Created 1 individual PcbLib file(s)\nExtracting footprints from: " + empty + "\nError processing " + empty + ": ";
  EXPECT_TRUE(run.err.starts_with(expected_start)) << run.err;
  // The three files are one RES.SchLib for each of the two sheets and R0603.PcbLib from the good
  // board.
  EXPECT_TRUE(run.err.ends_with("\nTotal boards: 1 successful, 1 failed\n"
                                "Removed the 3 file(s) this extraction wrote, as it did not succeed\n"))
      << run.err;
  // The line was printed when the file was written, so it remains in the output although the file
  // is removed afterwards.
  EXPECT_EQ(run.out, "  Wrote " + (out / "pcblib" / "Main" / "split" / "R0603.PcbLib").string() + "\n");
  EXPECT_FALSE(fs::exists(out / "schlib"));
  EXPECT_FALSE(fs::exists(out / "pcblib"));
  // The cleanup stops at the output folder itself, which stays even though it is now empty.
  EXPECT_TRUE(fs::is_directory(out));
}

TEST(ExtractPrjPcb, DocumentKindsDecideWhatRuns) {
  BoardWorkspace ws;
  write_one_part_schdoc(ws.cwd / "A.SchDoc");
  write_project(ws.cwd / "Sheets.PrjPcb", {"A.SchDoc"});
  write_project(ws.cwd / "Nothing.PrjPcb", {"Missing.PcbDoc", "Readme.txt"});

  // The project has to be named here, since the folder holds two of them.
  const ProgramRun sheets = ws.run({"Sheets.PrjPcb", "-o", "out"});
  EXPECT_EQ(sheets.status, 0) << sheets.err;
  EXPECT_EQ(sheets.err, "Output directory: " + (ws.cwd / "out").string() +
                            "\nFound 1 SchDoc file(s) in project\nExtracting symbols from: " +
                            (ws.cwd / "A.SchDoc").string() + "\n  [OK] RES\nTotal symbols: 1 successful, 0 failed\n");
  // With a single sheet the library lies directly in "schlib"; a folder per sheet is made only
  // when there are several.
  EXPECT_TRUE(fs::is_regular_file(ws.cwd / "out" / "schlib" / "RES.SchLib"));

  const ProgramRun nothing = ws.run({"Nothing.PrjPcb", "-o", "out"});
  // A listed board that does not exist counts as none found, so this project has nothing to
  // extract and fails.
  EXPECT_EQ(nothing.status, 1);
  EXPECT_TRUE(nothing.err.ends_with("Extraction failed: No SchDoc or PcbDoc files found in project: " +
                                    (ws.cwd / "Nothing.PrjPcb").string() + "\n"))
      << nothing.err;
}

// An extraction writes only where its output path says: an output folder that is a link to the
// project's folder, or one holding such a link where the sheets' or a sheet's or the board's
// libraries go, is refused at that link, and the project's folder keeps exactly the files it had.
TEST(ExtractPrjPcb, NothingIsWrittenThroughALinkIntoTheProject) {
  BoardWorkspace ws;
  const fs::path project = ws.cwd / "proj";
  fs::create_directories(project);
  write_one_part_schdoc(project / "A.SchDoc");
  write_one_part_schdoc(project / "B.SchDoc");
  BoardDescription board;
  board.components = {two_pads("R0603", 0)};
  write_board(project / "Main.PcbDoc", board);
  write_project(project / "Project.PrjPcb", {"A.SchDoc", "B.SchDoc", "Main.PcbDoc"});
  // Sorted because directory iteration has no defined order. Only paths are compared, so this
  // notices files added or removed, not changed contents.
  const auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(project)) names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto before = listing();
  // Makes the parents as real folders, so that the link itself is the only part of the path that
  // can be refused.
  const auto link_into_project = [&](const fs::path& link) {
    fs::create_directories(ws.cwd / link.parent_path());
    fs::create_directory_symlink(project, ws.cwd / link);
  };
  // Four depths are covered: the output folder, the board's "split" folder, the folder for all
  // sheets and the folder of one sheet. The project has one board, so its libraries go straight
  // into "pcblib", but two sheets, so each of those has its own folder.
  link_into_project("link");
  link_into_project("board/pcblib/split");
  link_into_project("sheets/schlib");
  link_into_project("sheet/schlib/A");
  const std::string refused = "Output must traverse only real directories: ";
  struct Case {
    const char* output;
    std::string told;  // a part of standard error
  };
  // The level of the link decides how far the failure reaches. One at the output folder or at
  // "schlib" ends the whole run with "Extraction failed", while one in the way of a single
  // document is reported as that document's error.
  const Case cases[] = {
      {"link", "Extraction failed: " + refused + (ws.cwd / "link").string() + "\n"},
      {"board", "Error processing " + (project / "Main.PcbDoc").string() + ": " + refused +
                    (ws.cwd / "board" / "pcblib" / "split").string() + "\nTotal boards: 0 successful, 1 failed\n"},
      {"sheets", "Extraction failed: " + refused + (ws.cwd / "sheets" / "schlib").string() + "\n"},
      {"sheet", "Error processing " + (project / "A.SchDoc").string() + ": " + refused +
                    (ws.cwd / "sheet" / "schlib" / "A").string() + "\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = ws.run({"proj/Project.PrjPcb", "-o", c.output});
    EXPECT_EQ(run.status, 1) << c.output;
    EXPECT_NE(run.err.find(c.told), std::string::npos) << c.output << ": " << run.err;
    // Compared after each run, as all four cases share the project folder and a stray file should
    // be tied to the case that made it.
    EXPECT_EQ(listing(), before) << c.output;
  }
  // The run that failed on A took back B's library, and nothing through the link to the project.
  EXPECT_FALSE(fs::exists(ws.cwd / "sheet" / "schlib" / "B"));
  // The cleanup must leave the link alone too, as this run did not make it.
  EXPECT_TRUE(fs::is_symlink(ws.cwd / "sheet" / "schlib" / "A"));
}

}  // namespace
}  // namespace norvex::cli
