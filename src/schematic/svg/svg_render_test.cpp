/*
 * Exercises the SVG writer on small documents at two levels. Whole pages go through
 * render_paint_ir_svg, while inputs that the document checks would refuse earlier are walked
 * directly with render_svg_commands on a fresh SvgWriterState. The helper render() folds success
 * and failure into one string, so most page tests just search that text. Two tables pair damaged
 * or extreme inputs with the exact error text expected. Positions in those texts are indexes into
 * the command list, so adding a command to a shared document shifts them.
 */
#include "schematic/svg/svg_render.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/base64.hpp"
#include "core/sha256.hpp"
#include "schematic/document/paint_validation/identity/source_identity.hpp"
#include "schematic/document/paint_validation/paint_ir_test_support.hpp"
#include "schematic/document/paint_validation/styles/style_validation.hpp"
#include "schematic/svg/state/svg_writer_state.hpp"
#include "schematic/svg/primitives/svg_primitive.hpp"
#include "schematic/svg/svg_commands.hpp"
#include "schematic/svg/svg_test_support.hpp"

namespace norvex::schematic::svg {
namespace {

using namespace paint_ir;
using testing::png_resource;
using testing::solid;
using testing::SvgDocumentBuilder;
using testing::test_stroke;
using testing::wire_source;

// 16 MiB, far above what these pages need, so the output limit plays no part unless a case sets
// its own.
constexpr std::uint64_t kLimit = 1 << 24;

DrawLines line(NumberList a, NumberList b, Stroke stroke = test_stroke()) {
  return DrawLines{{std::move(a), std::move(b)}, std::move(stroke), std::nullopt};
}

// root > document items > a wire's source group with one line.
PaintIrDocument one_wire() {
  SvgDocumentBuilder b;
  b.begin(PaintGroupKind::Root).begin(PaintGroupKind::DocumentItems).begin(PaintGroupKind::Source, wire_source("W1"));
  b.draw(line({0, 0}, {100, 50}));
  b.end().end().end();
  return b.finish();
}

// A failure comes back as "error: " and the structured form, so a failed text comparison prints
// the cause.
std::string render(const PaintIrDocument& d, SvgRenderOptions options = SvgRenderOptions::prepared_graphics(),
                   std::uint64_t limit = kLimit) {
  auto svg = render_paint_ir_svg(d, std::move(options), limit);
  return svg ? *svg : "error: " + svg.error().structured();
}

// Builds four bytes per pixel, with red and blue varying by index so that neighbours differ. For 4
// by 2 pixels red runs 0, 40 and so on to 240, and the eighth value, 280, is cut to 24 by the
// cast. Alpha stays 255.
std::string pixels_of(std::uint32_t w, std::uint32_t h) {
  std::string pixels;
  for (std::uint32_t i = 0; i < w * h; ++i) pixels += std::string{static_cast<char>(i * 40), 0x20, static_cast<char>(200 - i), '\xff'};
  return pixels;
}

PaintIrDocument image_document() {
  PaintResource resource = png_resource(4, 2, pixels_of(4, 2));
  // The id is copied before the resource is moved into the builder, since the image command below
  // still has to name it.
  const std::string id = resource.id;
  SvgDocumentBuilder b;
  b.resource(std::move(resource));
  b.begin(PaintGroupKind::Root).begin(PaintGroupKind::DocumentItems);
  b.draw(DrawImage{{10, 20, 30, 30}, {0, 0, 4, 2}, 1, id, std::nullopt});
  b.end().end();
  return b.finish();
}

// Pins the entire page text, so any change to attribute order or number format shows up. The page
// of 11000 by 8500 mil is 11 by 8.5 inches, which at 96 pixels per inch gives 1056 by 816. The
// root matrix turns the y axis over: y = 0 goes to 8500, the bottom edge, and y = 50 to 8450.
TEST(SvgRender, PageRootAndGroupsOfTheDefaultOptions) {
  const std::string svg = render(one_wire());
  const std::string expected_start =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1056\" "
      "height=\"816\" viewBox=\"0 0 11000 8500\"><g id=\"scene\" xml:space=\"preserve\" "
      "dominant-baseline=\"text-before-edge\" style=\"white-space:pre\" fill=\"none\" stroke-linecap=\"round\" "
      "transform=\"matrix(1 0 0 -1 0 8500)\"><g id=\"DocumentMainGroup\" data-sch-occurrence=\"group:0\" "
      "data-sch-role=\"root\" data-sch-paint-pass=\"ordinary\"><g id=\"DocumentItemsGroup\" "
      "data-sch-occurrence=\"group:0.0\" data-sch-role=\"document_items\" data-sch-paint-pass=\"ordinary\"><g "
      "id=\"W1\" data-sch-occurrence=\"group:0.0.0\" data-sch-role=\"source\" data-sch-paint-pass=\"ordinary\"><line "
      "x1=\"0\" y1=\"0\" x2=\"100\" y2=\"50\" stroke=\"#000000\" stroke-width=\"10\"/></g></g></g></g></svg>";
  EXPECT_EQ(svg, expected_start);
  EXPECT_EQ(svg.find("<defs>"), std::string::npos);  // nothing to define
  // The declaration has 38 characters, and the line break makes 39.
  EXPECT_EQ(std::string_view(svg).substr(0, 39), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

  // Options made without prepared_graphics() write a group with its id alone, which is why the
  // second search expects the tag to close right after it.
  SvgRenderOptions bare;
  bare.omit_xml_declaration = true;
  EXPECT_EQ(render(one_wire(), bare).substr(0, 4), "<svg");
  EXPECT_NE(render(one_wire(), bare).find("<g id=\"DocumentMainGroup\">"), std::string::npos);
}

TEST(SvgRender, PageSizeOptions) {
  PaintIrDocument d = one_wire();
  d.viewport_mil = NumberList{0, 0, 1000, 500};
  // With just a width given, the height follows the page's proportions: 500 * 500 / 1000 = 250.
  SvgRenderOptions width_only;
  width_only.width_px = 500;
  EXPECT_NE(render(d, width_only).find("width=\"500\" height=\"250\""), std::string::npos);
  d.viewport_mil = NumberList{0, 0, 1000, 1000};
  SvgRenderOptions fit;
  fit.width_px = 200;
  fit.height_px = 100;
  // The smaller of 200 / 1000 and 100 / 1000 becomes the scale, 0.1. The square page then fills
  // 100 of the 200 pixels across, and the spare 100 is halved into an offset of 50. The vertical
  // offset of 100 belongs to the turned y axis. The size attributes end the tag here, so no
  // viewBox follows them.
  fit.fit_transform = true;
  const std::string svg = render(d, fit);
  EXPECT_NE(svg.find("width=\"200\" height=\"100\">"), std::string::npos);
  EXPECT_NE(svg.find("transform=\"matrix(0.1 0 0 -0.1 50 100)\""), std::string::npos);
}

TEST(SvgRender, OccurrenceChainAndLibraryOrdinalIds) {
  PaintIrDocument d = one_wire();
  // This is the root's first child, whose proper id is group:0.0, so a 2 breaks the chain.
  std::get<BeginGroup>(d.commands[1].kind).occurrence_id = "group:0.2";
  // The document check refuses it first; the group walk holds the same rule on its own.
  EXPECT_EQ(render(d).substr(0, 7), "error: ");
  {
    // Two sibling groups are needed, because the second one's number shows that children are
    // counted. Its begin command is at position 3, after the root and the first sibling's begin
    // and end.
    SvgDocumentBuilder b;
    b.begin(PaintGroupKind::Root);
    b.begin(PaintGroupKind::DocumentItems).end();
    b.begin(PaintGroupKind::DocumentItems).end();
    b.end();
    PaintIrDocument two = b.finish();
    // The id must be the parent's, a point and the child's number, and nothing more; the name
    // must be the group's kind, pass, record and role, and nothing more.
    auto& second = std::get<BeginGroup>(two.commands[3].kind);
    const std::string name = second.name;
    struct Near {
      std::string occurrence_id;
      std::string name;
    };
    // Each entry differs from the valid pair in one respect: a wrong number, an extra digit, a
    // trailing letter, no number, no point, then a name too long, too short or reduced to another
    // group's. An entry like group:0.10 would pass a check that compared prefixes.
    for (const Near& near : std::initializer_list<Near>{{"group:0.2", name},
                                                        {"group:0.10", name},
                                                        {"group:0.1x", name},
                                                        {"group:0.", name},
                                                        {"group:01", name},
                                                        {"group:0.1", name + "/"},
                                                        {"group:0.1", name.substr(0, name.size() - 1)},
                                                        {"group:0.1", "root"}}) {
      second.occurrence_id = near.occurrence_id;
      second.name = near.name;
      // Walking pushes groups onto the state, so each entry starts with a new one.
      SvgWriterState state(two, SvgRenderOptions{}, kLimit);
      EXPECT_EQ(render_svg_commands(state).error().structured(), "InvalidStructure(3)")
          << near.occurrence_id << " " << near.name;
    }
    // With the proper id and name put back the same document passes, which shows that the refusals
    // above came from the altered fields.
    second.occurrence_id = "group:0.1";
    second.name = name;
    SvgWriterState state(two, SvgRenderOptions{}, kLimit);
    EXPECT_TRUE(render_svg_commands(state).has_value());
  }

  // Makes a source known by its ordinal, with or without an id of its own.
  auto ordinal_source = [](std::int64_t ordinal, std::optional<std::string> unique_id) {
    return testing::source_of(SourceOrdinalLocator{std::nullopt, PaintRecordKind::Rectangle, ordinal},
                              PaintRecordKind::Rectangle, std::move(unique_id));
  };
  SvgDocumentBuilder b(PaintSourceKind::SchlibSymbol);
  b.begin(PaintGroupKind::Root).begin(PaintGroupKind::DocumentItems);
  b.begin(PaintGroupKind::Source, ordinal_source(26, std::nullopt)).draw(line({0, 0}, {10, 0})).end();
  b.end().end();
  const std::string first = render(b.finish());
  // Without its own id the source is named by its ordinal in eight upper-case hex digits: 26 is
  // 0x1A, hence 0000001A.
  EXPECT_NE(first.find("<g id=\"NTUID0000001A\""), std::string::npos) << first;

  SvgDocumentBuilder c(PaintSourceKind::SchlibSymbol);
  c.begin(PaintGroupKind::Root).begin(PaintGroupKind::DocumentItems);
  // The wire claims the very id that ordinal 26 would produce. It comes first and keeps it, so the
  // later source receives the suffix _1.
  c.begin(PaintGroupKind::Source, wire_source("NTUID0000001A")).draw(line({0, 0}, {10, 0})).end();
  c.begin(PaintGroupKind::Source, ordinal_source(26, std::nullopt)).draw(line({0, 5}, {10, 5})).end();
  c.end().end();
  const std::string second = render(c.finish());
  EXPECT_NE(second.find("<g id=\"NTUID0000001A_1\""), std::string::npos) << second;
}

// Covers the optional extra group around a component, then the limit on how deep groups may nest.
TEST(SvgRender, ComponentWrappersAndGroupDepth) {
  const PaintSource part = testing::source_of(PersistedUidLocator{std::nullopt, PaintRecordKind::Component, "U1"},
                                              PaintRecordKind::Component, "U1");
  SvgDocumentBuilder b;
  b.begin(PaintGroupKind::Root).begin(PaintGroupKind::DocumentItems);
  b.begin(PaintGroupKind::Source, part).draw(line({0, 0}, {10, 0})).end();
  b.end().end();
  const PaintIrDocument d = b.finish();
  SvgRenderOptions wrapped = SvgRenderOptions::prepared_graphics();
  wrapped.component_wrappers = true;
  const std::string svg = render(d, wrapped);
  EXPECT_NE(svg.find("<g data-sch-component=\"" + part.source_key + "\"><g id=\"U1\""), std::string::npos) << svg;
  // Five groups close here: source, wrapper, document items, root and scene. Without the wrapper
  // there would be four.
  EXPECT_NE(svg.find("</g></g></g></g></g></svg>"), std::string::npos);
  EXPECT_EQ(testing::svg_xml_problems(svg), "");
  EXPECT_EQ(render(d).find("data-sch-component"), std::string::npos);

  // The 513th nested group passes the writer's stack.
  PaintIrDocument deep = paint_ir::test_values::letter_header();
  // The groups are pushed by hand, each id extending its parent's by ".0". The root and 512 passes
  // of the loop make 513 nested begins.
  std::string occurrence = "group:0";
  deep.commands.push_back({BeginGroup{occurrence, "root", PaintGroupKind::Root, PaintPass::Ordinary, {}, {}}, {}});
  for (int depth = 1; depth < 513; ++depth) {
    occurrence += ".0";
    deep.commands.push_back(
        {BeginGroup{occurrence, "synthetic/ordinary/none/none", PaintGroupKind::Synthetic, PaintPass::Ordinary, {}, {}},
         {}});
  }
  // Closing one group is enough, because the walk stops at the 513th begin and does not reach this
  // command.
  deep.commands.push_back({EndGroup{occurrence}, {}});
  SvgWriterState state(deep, {}, kLimit);
  EXPECT_EQ(render_svg_commands(state).error().structured(), "AllocationLimit");
  // The refused group was not pushed, so the stack still holds the 512 accepted before it.
  EXPECT_EQ(state.groups.size(), 512u);
}

TEST(SvgRender, FixedGroupNamesAreNeverTakenBySources) {
  SvgDocumentBuilder b;
  b.begin(PaintGroupKind::Root).begin(PaintGroupKind::DocumentItems);
  // Wires are given ids equal to names reserved for fixed groups. The page must remain sound XML
  // and still contain the fixed groups under their own names.
  for (const char* taken : {"scene", "DocumentMainGroup", "BackgroundGroup", "DocumentItemsGroup"}) {
    b.begin(PaintGroupKind::Source, wire_source(taken)).draw(line({0, 0}, {10, 0})).end();
  }
  b.end().end();
  const std::string svg = render(b.finish());
  EXPECT_EQ(testing::svg_xml_problems(svg), "");
  EXPECT_NE(svg.find("<g id=\"DocumentMainGroup\""), std::string::npos);
  EXPECT_NE(svg.find("<g id=\"DocumentItemsGroup\""), std::string::npos);
}

// Draws one of each shape inside a clip and looks for its element. The pieces are searched
// separately, so their order in the page is not tested.
TEST(SvgRender, ClipsImagesAndFills) {
  SvgDocumentBuilder b;
  PaintResource resource = png_resource(4, 2, pixels_of(4, 2));
  const std::string id = resource.id;
  b.resource(std::move(resource));
  b.begin(PaintGroupKind::Root).begin(PaintGroupKind::DocumentItems);
  b.clip({0, 0, 100, 50});
  // One contour becomes a polygon element, while the two contours of the next command need a path.
  // The fill rules map from Alternate to evenodd and from Winding to nonzero.
  b.draw(DrawPolygons{{{{0, 0}, {10, 0}, {10, 10}}}, PolygonFill{solid("#000000ff"), PaintFillRule::Alternate}, {}});
  b.draw(DrawPolygons{{{{0, 0}, {10, 0}, {10, 10}}, {{2, 2}, {4, 2}, {4, 4}}},
                      PolygonFill{solid("#000000ff"), PaintFillRule::Winding},
                      {}});
  // The sizes 10 and 4 are full diameters, so the radii come out as 5 and 2. Alpha 0x80 is 128,
  // and 128 / 255 gives the opacity 0.5019607843137255.
  b.draw(DrawEllipse{{5, 5}, 10, 4, FillPaint{solid("#33669980")}, {}});
  // The rectangle is two corners, not a corner and a size, so 10, 20, 30, 30 is 20 wide and 10
  // high. As the page turns y over, the picture is turned back by y' = 50 - y, where 50 is 20 +
  // 30: the box maps onto itself and the image stands upright.
  b.draw(DrawImage{{10, 20, 30, 30}, {0, 0, 4, 2}, 1, id, std::nullopt});
  b.pop_clip();
  b.end().end();
  const std::string svg = render(b.finish());
  EXPECT_EQ(testing::svg_xml_problems(svg), "");
  for (const char* piece : {
           "<clipPath id=\"ClipRect1\" clipPathUnits=\"userSpaceOnUse\"><rect x=\"0\" y=\"0\" width=\"100\" "
           "height=\"50\"/></clipPath>",
           "<g clip-path=\"url(#ClipRect1)\">",
           "<polygon points=\"0,0 10,0 10,10\" fill=\"#000000\" fill-rule=\"evenodd\"/>",
           "<path d=\"M 0,0 L 10,0 L 10,10 Z M 2,2 L 4,2 L 4,4 Z \" fill=\"#000000\" fill-rule=\"nonzero\"/>",
           "<ellipse cx=\"5\" cy=\"5\" rx=\"5\" ry=\"2\" fill=\"#336699\" fill-opacity=\"0.5019607843137255\"/>",
           "<symbol id=\"paint-resource-0\" viewBox=\"0 0 4 2\" preserveAspectRatio=\"none\"><image x=\"0\" y=\"0\" "
           "width=\"4\" height=\"2\" href=\"data:image/png;base64,",
           "<g transform=\"translate(0 50) scale(1 -1)\"><svg x=\"10\" y=\"20\" width=\"20\" height=\"10\" viewBox=\"0 "
           "0 4 2\" preserveAspectRatio=\"none\" overflow=\"hidden\"><use href=\"#paint-resource-0\" width=\"4\" "
           "height=\"2\" opacity=\"1\"/></svg></g>",
       }) {
    EXPECT_NE(svg.find(piece), std::string::npos) << piece << "\nin " << svg;
  }
}

TEST(SvgRender, TransformsFoldIntoElementsAndClips) {
  SvgDocumentBuilder b;
  b.begin(PaintGroupKind::Root).begin(PaintGroupKind::DocumentItems);
  // The matrix is a quarter turn, x' = -y and y' = x. The clip corner (100, 50) therefore lands on
  // (-50, 100), and the clip is written as a polygon of four mapped corners.
  b.transform({0, 1, -1, 0, 0, 0}).clip({0, 0, 100, 50});
  b.draw(DrawEllipse{{5, 5}, 10, 4, FillPaint{solid("#000000ff")}, {}});
  // Clip and transform are popped in the reverse of the order in which they were pushed.
  b.pop_clip().pop_transform();
  b.end().end();
  const std::string svg = render(b.finish());
  EXPECT_NE(svg.find("<polygon points=\"0,0 0,100 -50,100 -50,0 \"/></clipPath>"), std::string::npos) << svg;
  // The ellipse keeps its own centre and radii and carries the turn as a transform attribute,
  // unlike the clip, whose points were mapped.
  EXPECT_NE(svg.find("fill=\"#000000\" transform=\"matrix(0 1 -1 0 0 0)\"/>"), std::string::npos) << svg;
}

TEST(SvgRender, GridLinesAndMarkerSquaresAreDroppedUnlessKept) {
  const PaintSource sheet =
      testing::source_of(SyntheticLocator{PaintRecordKind::Sheet, "sheet", 0}, PaintRecordKind::Sheet, std::nullopt);
  // A grid line is recognised by its stroke, so the values set here belong together: zero width, a
  // minimum of one device pixel and the matching realized width.
  Stroke grid = test_stroke("#dcdcd7ff", 0);
  grid.minimum_device_width_px = 1;
  grid.realized_width_mil = 1 / paint_validation::kStrokeScale;
  grid.dash_offset = 10;
  const PaintSource port =
      testing::source_of(PersistedUidLocator{std::nullopt, PaintRecordKind::Port, "P1"}, PaintRecordKind::Port, "P1");
  SvgDocumentBuilder b;
  b.begin(PaintGroupKind::Root).begin(PaintGroupKind::Document).begin(PaintGroupKind::Source, sheet);
  b.draw(line({0, 0}, {0, 100}, grid)).end();
  b.begin(PaintGroupKind::Source, port);
  // The two squares differ by one step of alpha, ff against fe. The first matches the marker
  // colour and is dropped by default, while the second must survive.
  b.draw(DrawRoundedRectangle{{1, 1, 1.3125, 1.3125}, 0, 0, FillPaint{solid("#e8eff6ff")}, {}});
  b.draw(DrawRoundedRectangle{{1, 1, 1.3125, 1.3125}, 0, 0, FillPaint{solid("#e8eff6fe")}, {}});
  b.end().end().end();
  const PaintIrDocument d = b.finish();
  const std::string dropped = render(d);
  EXPECT_EQ(dropped.find("<line"), std::string::npos);
  EXPECT_EQ(dropped.find("fill=\"#e8eff6\"/>"), std::string::npos);
  EXPECT_NE(dropped.find("fill=\"#e8eff6\" fill-opacity"), std::string::npos);  // the other colour is drawn
  SvgRenderOptions keep = SvgRenderOptions::prepared_graphics();
  keep.keep_grid = true;
  keep.keep_marker_squares = true;
  const std::string kept = render(d, keep);
  // A kept grid line has no stroke-width of its own. It takes its width from the class h, whose
  // style rule, checked next, keeps the line equally thin at any zoom.
  EXPECT_NE(kept.find("<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"100\" stroke=\"#dcdcd7\" class=\"h\"/>"), std::string::npos)
      << kept;
  EXPECT_NE(kept.find("<style>.h{stroke-width:.5px;vector-effect:non-scaling-stroke}</style>"), std::string::npos);
  EXPECT_NE(kept.find("fill=\"#e8eff6\"/>"), std::string::npos);
}

// Every variant a check of the writer raises, with its message; the variants the brush and
// stroke checks could raise are never raised, because the writer expresses every brush and
// stroke the document validation admits.
TEST(SvgRender, ErrorTable) {
  // `change` may alter the document, the options or the output limit, and `what` labels the case
  // when it fails.
  struct Case {
    const char* what;
    std::function<void(PaintIrDocument&, SvgRenderOptions&, std::uint64_t&)> change;
    const char* error;
  };
  // The first two cases exceed a count limit with contents that would not pass later checks, such
  // as 1,025 empty resources. They get AllocationLimit because the counts are tested before the
  // contents are read.
  const std::vector<Case> cases = {
      {"50,001 commands",
       [](PaintIrDocument& d, SvgRenderOptions&, std::uint64_t&) { d.commands.resize(50001, d.commands[2]); },
       "AllocationLimit"},
      {"1,025 resources",
       [](PaintIrDocument& d, SvgRenderOptions&, std::uint64_t&) { d.resources.resize(1025); }, "AllocationLimit"},
      {"upper-case resource id",
       [](PaintIrDocument& d, SvgRenderOptions&, std::uint64_t&) {
         d = image_document();
         // Subtracting 32 turns ASCII a to f into A to F. This also raises the a in the "sha256:"
         // prefix.
         for (char& c : d.resources[0].id) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c);
       },
       "InvalidResource"},
      {"RGB PNG",
       [](PaintIrDocument& d, SvgRenderOptions&, std::uint64_t&) {
         d = image_document();
         // Colour type 2 in the stored file, with the digests of the changed file.
         std::string file = *core::decode_base64_canonical(d.resources[0].data_base64);
         // Offset 25 is reached after the 8-byte signature, the 4-byte length, the 4-byte type, 4
         // bytes each of width and height, and the bit depth.
         file[25] = 2;
         d.resources[0].data_base64 = core::encode_base64(file);
         // With the file digest brought up to date, the digest check has nothing to object to and
         // the refusal falls to the header.
         d.resources[0].encoded_sha256 = core::sha256_hex(file);
       },
       "InvalidResource"},
      {"Base64 that is not the stored file",
       [](PaintIrDocument& d, SvgRenderOptions&, std::uint64_t&) {
         d = image_document();
         std::string& text = d.resources[0].data_base64;
         // Changes the last character before the padding and keeps the text's length, so the
         // length check alone cannot find the damage.
         const std::size_t last = text.find_last_not_of('=');
         text[last] = text[last] == 'A' ? 'B' : 'A';
       },
       "InvalidResource"},
      {"resource nothing draws",
       [](PaintIrDocument& d, SvgRenderOptions&, std::uint64_t&) {
         PaintIrDocument image = image_document();
         // The resource is sound in itself, but the commands of the one-wire document do not refer
         // to it.
         d.resources = image.resources;
       },
       "InvalidResource"},
      {"encoded bytes 2^53",
       [](PaintIrDocument& d, SvgRenderOptions&, std::uint64_t&) {
         d = image_document();
         // 2^53 is the first value outside the accepted range.
         d.resources[0].encoded_bytes = std::int64_t{1} << 53;
       },
       // The size accounting of the header meets the number first.
       "InvalidDocument { command_index: None, code: \"validation\", path: \"/resources/0/encoded_bytes\", reason: "
       "\"unsafe JSON integer\" }"},
      {"no page rectangle",
       [](PaintIrDocument& d, SvgRenderOptions&, std::uint64_t&) {
         // Removes the viewport, the geometry bounds, the drawn line and the root group's own
         // bounds, since any of them could give a page its extent.
         d.viewport_mil.reset();
         d.geometry_bounds_mil.reset();
         d.commands = {d.commands.front(), {EndGroup{"group:0"}, {}}};
         std::get<BeginGroup>(d.commands[0].kind).bounds_mil.reset();
       },
       "MissingViewport"},
      {"viewport of zero width",
       [](PaintIrDocument& d, SvgRenderOptions&, std::uint64_t&) { d.viewport_mil = NumberList{5, 0, 5, 10}; },
       "InvalidViewport"},
      {"bounds out of order",
       [](PaintIrDocument& d, SvgRenderOptions&, std::uint64_t&) { d.geometry_bounds_mil = NumberList{100, 0, 0, 50}; },
       "InvalidDocument { command_index: None, code: \"invariant\", path: \"/geometry_bounds_mil\", reason: "
       "\"rectangle ordering is invalid\" }"},
      {"negative margin", [](PaintIrDocument&, SvgRenderOptions& o, std::uint64_t&) { o.margin_mil = -1; },
       "InvalidOptions"},
      {"NaN margin", [](PaintIrDocument&, SvgRenderOptions& o, std::uint64_t&) { o.margin_mil = std::nan(""); },
       "InvalidOptions"},
      {"blank outline family",
       [](PaintIrDocument&, SvgRenderOptions& o, std::uint64_t&) { o.outline_families = {" \t"}; }, "InvalidOptions"},
      {"background of five digits",
       [](PaintIrDocument&, SvgRenderOptions& o, std::uint64_t&) { o.background = "#e3e3e"; }, "InvalidBackground"},
      {"stroke colour of seven characters",
       [](PaintIrDocument& d, SvgRenderOptions&, std::uint64_t&) {
         // Stroke colours here carry eight hex digits, alpha included, making nine characters with
         // the #. This one lacks the alpha pair.
         std::get<DrawLines>(d.commands[3].kind).stroke.color = "#000000";
       },
       "InvalidColor(3)"},
      {"line of one point",
       [](PaintIrDocument& d, SvgRenderOptions&, std::uint64_t&) {
         std::get<DrawLines>(d.commands[3].kind).points_mil.pop_back();
       },
       "InvalidGeometry(3)"},
      {"output one byte over the limit",
       [](PaintIrDocument& d, SvgRenderOptions& o, std::uint64_t& limit) {
         // Renders once with ample room to learn the exact size, then allows one byte less.
         limit = render_paint_ir_svg(d, o, kLimit)->size() - 1;
       },
       "AllocationLimit"},
  };
  for (const Case& c : cases) {
    // Each case starts from a new valid document, so changes do not add up from one to the next.
    PaintIrDocument d = one_wire();
    SvgRenderOptions options = SvgRenderOptions::prepared_graphics();
    std::uint64_t limit = kLimit;
    c.change(d, options, limit);
    const auto result = render_paint_ir_svg(d, options, limit);
    // Stops the test rather than carrying on, because reading error() from a successful result is
    // undefined.
    ASSERT_FALSE(result.has_value()) << c.what;
    EXPECT_EQ(result.error().structured(), c.error) << c.what;
  }
  PaintIrDocument d = one_wire();
  const auto exact = render_paint_ir_svg(d, SvgRenderOptions::prepared_graphics(), kLimit);
  ASSERT_TRUE(exact.has_value());
  // The counterpart of the last case: a limit equal to the page's size is enough, so the bound is
  // inclusive.
  EXPECT_TRUE(render_paint_ir_svg(d, SvgRenderOptions::prepared_graphics(), exact->size()).has_value());
  const SvgRenderError missing{SvgRenderError::MissingViewport{}};
  EXPECT_EQ(missing.message(), "schematic Paint IR SVG render error: MissingViewport");
}

// The variants that only the writer itself can meet, behind a document that passed its checks:
// each command walked on a fresh writer state, with the message of its error.
TEST(SvgRender, WriterErrorTable) {
  struct Case {
    const char* what;
    std::vector<PaintCommandKind> commands;  // inside the root group
    SvgRenderOptions options;
    const char* message;
  };
  // The bell character, 0x07, is not allowed in XML 1.0 even as a character reference, so the text
  // cannot be written by escaping it.
  DrawText bell;
  bell.anchor_mil = {0, 0};
  bell.text = "ring \x07";
  bell.font.family = "Arial";
  bell.font.size_mil = 10;
  bell.brush = solid("#000000ff");
  // Copied from the bell text, with the text made harmless so that the font is what remains to
  // fail.
  DrawText unknown_font = bell;
  unknown_font.text = "x";
  unknown_font.font.family = "No Such Family Anywhere";
  SvgRenderOptions outlined;
  // Listing the family asks for its text to be drawn as outlines, which requires a font that can
  // be found.
  outlined.outline_families = {"No Such Family Anywhere"};
  // 1e308 lies just under the largest double, about 1.8e308, so scaling it up soon gives infinity.
  const Stroke huge_dashes = testing::dashed_stroke(test_stroke(), {1e308, 1});
  const Stroke many_dashes = testing::dashed_stroke(test_stroke("#000000ff", 0.001), {1, 1});
  // The root group takes position 0, so a case's first command is 1. Two scales of 1e300 multiply
  // to 1e600, beyond a double, and the second push is blamed. 5e-324 is the smallest positive
  // double, and half of it rounds to 0. The transform left open is noticed at the root's end,
  // position 2.
  const std::vector<Case> cases = {
      {"a transform past the double range", {PushTransform{{1e300, 0, 0, 1e300, 0, 0}}, PushTransform{{1e300, 0, 0, 1e300, 0, 0}}},
       {}, "DerivedValue(2)"},
      {"an ellipse too small to halve", {DrawEllipse{{0, 0}, 5e-324, 1, StrokePaint{test_stroke()}, {}}}, {},
       "DerivedRadius(1)"},
      {"dashes past the double range", {DrawLines{{{0, 0}, {10, 0}}, huge_dashes, {}}}, {}, "DerivedDash(1)"},
      {"more dash repetitions than a document may ask for",
       {DrawLines{{{0, 0}, {1000000, 0}}, many_dashes, {}}}, {}, "StrokeExpansionLimit(1)"},
      {"a bell character", {bell}, {}, "XmlCharacter(1)"},
      {"a font with no outlines", {unknown_font}, outlined, "FontUnavailable(1)"},
      {"a clip closed that was never opened", {PopClip{}}, {}, "InvalidStructure(1)"},
      {"a transform left open", {PushTransform{{1, 0, 0, 1, 0, 0}}}, {}, "InvalidStructure(2)"},
      {"a point of three numbers", {DrawLines{{{0, 0, 0}, {1, 1}}, test_stroke(), {}}}, {}, "InvalidPoint(1)"},
  };
  for (const Case& c : cases) {
    PaintIrDocument d = paint_ir::test_values::letter_header();
    d.commands.push_back({BeginGroup{"group:0", "root", PaintGroupKind::Root, PaintPass::Ordinary, {}, {}}, {}});
    for (const auto& command : c.commands) d.commands.push_back({command, {}});
    d.commands.push_back({EndGroup{"group:0"}, {}});
    // Goes straight to the command walk, past the document checks that would refuse several of
    // these inputs with another error.
    SvgWriterState state(d, c.options, kLimit);
    const auto result = render_svg_commands(state);
    ASSERT_FALSE(result.has_value()) << c.what;
    EXPECT_EQ(result.error().message(), std::string("schematic Paint IR SVG render error: ") + c.message) << c.what;
  }
  PaintIrDocument d = paint_ir::test_values::letter_header();
  SvgWriterState state(d, {}, kLimit);
  std::string out;
  // A group is not a primitive, so handing one over directly gives UnsupportedCommand. The 4 is
  // simply the position passed in, which must come back in the error.
  const auto group = write_svg_primitive(state, {BeginGroup{}, {}}, 4, out);
  EXPECT_EQ(group.error().message(), "schematic Paint IR SVG render error: UnsupportedCommand(4)");
}

// The unaltered image document passes, which shows that the resource refusals in the error table
// come from what each case changed.
TEST(SvgRender, ImageDocumentPassesEveryResourceCheck) {
  const std::string svg = render(image_document());
  EXPECT_EQ(svg.substr(0, 5), "<?xml") << svg;
  EXPECT_EQ(testing::svg_xml_problems(svg), "");
}

}  // namespace
}  // namespace norvex::schematic::svg
