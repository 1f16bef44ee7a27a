/*
 * Checks the page and the options, then assembles a complete SVG document around the commands'
 * output. The order matters: source ids are reserved first, then pictures are defined under
 * generated ids, and only then do the commands run, since they rely on both. The header and the
 * scene's opening tag are built after the walk because flags set during it decide what they
 * contain. The finished text is measured against the limit before the parts are joined.
 */
#include "schematic/svg/svg_document.hpp"

#include <cmath>

#include "schematic/svg/state/svg_writer_state.hpp"
#include "schematic/svg/svg_commands.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::svg {

namespace {

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// The vector effect keeps these strokes at half a pixel however much the scene's matrix or the
// viewBox scales the drawing.
constexpr std::string_view kHairlineStyle = "<style>.h{stroke-width:.5px;vector-effect:non-scaling-stroke}</style>";
constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";

// A viewport in the options wins, then the document's own, then its geometry bounds. Only the
// number of values is checked here; the caller checks that they are finite and in order.
SvgRenderResult<std::array<double, 4>> page_rectangle(const paint_ir::PaintIrDocument& document,
                                                      const SvgRenderOptions& options) {
  if (options.viewport_mil) return *options.viewport_mil;
  const auto& source = document.viewport_mil ? document.viewport_mil : document.geometry_bounds_mil;
  if (!source) return svg_failure(SvgRenderError::MissingViewport{});
  if (source->size() != 4) return svg_failure(SvgRenderError::InvalidViewport{});
  return std::array<double, 4>{(*source)[0], (*source)[1], (*source)[2], (*source)[3]};
}

// Formats a value that belongs to the page and not to a command, so errors carry index 0.
SvgRenderResult<std::string> number(double value) {
  auto text = svg_number_text(value, 0);
  if (!text) return platform::forward_error(text);
  return std::string(text->view());
}

}  // namespace

SvgRenderResult<std::string> write_svg_document(const paint_ir::PaintIrDocument& document, SvgRenderOptions options,
                                                SvgResourceMap resources, std::uint64_t limit) {
  auto page = page_rectangle(document, options);
  if (!page) return platform::forward_error(page);
  const double margin = options.margin_mil;
  if (!std::isfinite(margin) || margin < 0) return svg_failure(SvgRenderError::InvalidOptions{});
  const auto [left, bottom, right, top] = *page;
  const std::array<double, 4> expanded = {left - margin, bottom - margin, right + margin, top + margin};
  // The page is tested before and after the margin. A page without area fails even if the margin
  // would give it some, and a margin large enough to overflow an edge to infinity fails too.
  if (!all_finite({left, bottom, right, top}) || !(left < right) || !(bottom < top) || !all_finite({expanded[0], expanded[1], expanded[2], expanded[3]}) ||
      !(expanded[0] < expanded[2]) || !(expanded[1] < expanded[3])) {
    return svg_failure(SvgRenderError::InvalidViewport{});
  }
  const double W = expanded[2] - expanded[0];
  const double H = expanded[3] - expanded[1];
  double w = 0;
  double h = 0;
  // One given side sets the other by the page's proportions: a 2000 by 1500 page at width 960 gets
  // height 1500 * 960 / 2000 = 720. With neither given, the same page comes out at 192 by 144.
  if (options.width_px && options.height_px) {
    w = *options.width_px;
    h = *options.height_px;
  } else if (options.width_px) {
    w = *options.width_px;
    h = H * w / W;
  } else if (options.height_px) {
    h = *options.height_px;
    w = W * h / H;
  } else {
    w = 0.096 * W;
    h = 0.096 * H;
  }
  if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0)) return svg_failure(SvgRenderError::InvalidOptions{});
  // An empty family name fails as well, since the loop finds no visible character in it.
  for (const std::string& family : options.outline_families) {
    bool visible = false;
    for (char c : family) visible = visible || !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v');
    if (!visible) return svg_failure(SvgRenderError::InvalidOptions{});
  }
  const auto& commands = document.commands;
  if (commands.size() > 50000) return allocation_limit();
  // The emptiness test has to come first, because front and back need at least one command.
  if (commands.empty() || !std::holds_alternative<paint_ir::BeginGroup>(commands.front().kind) ||
      !std::holds_alternative<paint_ir::EndGroup>(commands.back().kind)) {
    return svg_failure(SvgRenderError::InvalidStructure{0});
  }

  // The options are moved into the state here; below this line they must be read from
  // state.options.
  SvgWriterState state(document, std::move(options), limit);
  // The smaller of the two scales, for when both sides were given and do not match the page's
  // proportions.
  state.page_scale = std::min(w / W, h / H);
  for (const paint_ir::PaintCommand& command : commands) {
    // Only groups and drawing commands have a source to look up, so the others are skipped before
    // the returned pointer is dereferenced.
    if (!std::holds_alternative<paint_ir::BeginGroup>(command.kind) && !paint_ir::is_drawing_command(command)) continue;
    const auto& source = *paint_ir::command_source(command);
    if (source && source->unique_id && !source->unique_id->empty()) state.reserved_ids.insert(*source->unique_id);
  }
  state.resources = std::move(resources);
  // Each picture is embedded once as a symbol, with a viewBox of its pixel size and no fixed
  // proportions, so it can be stretched to any rectangle. The map from resource id to symbol id
  // must be filled before the commands run.
  for (const paint_ir::PaintResource& resource : document.resources) {
    const std::string id = unique_paint_id(state, "resource");
    const std::string width = std::to_string(resource.width_px);
    const std::string height = std::to_string(resource.height_px);
    if (!push_pieces(state.defs, limit,
                     {"<symbol id=\"", id, "\" viewBox=\"0 0 ", width, " ", height,
                      "\" preserveAspectRatio=\"none\"><image x=\"0\" y=\"0\" width=\"", width, "\" height=\"", height,
                      "\" href=\"data:image/png;base64,", resource.data_base64, "\"/></symbol>"})) {
      return allocation_limit();
    }
    state.symbols[resource.id] = id;
  }
  if (auto written = render_svg_commands(state); !written) return platform::forward_error(written);

  std::string view_box;
  std::string root_transform;
  // Without fit_transform the viewBox does the scaling and the matrix only shifts and flips, as
  // page y grows upwards and SVG y downwards. On a 2000 by 1500 page without margin, the point
  // (100, 1300) goes to (100, -1300 + 1500), which is (100, 200).
  if (!state.options.fit_transform) {
    auto wt = number(W);
    auto ht = number(H);
    auto tx = number(-expanded[0]);
    auto ty = number(expanded[3]);
    for (const auto* n : {&wt, &ht, &tx, &ty}) {
      if (!*n) return std::unexpected(n->error());
    }
    view_box = " viewBox=\"0 0 " + *wt + " " + *ht + "\"";
    root_transform = "matrix(1 0 0 -1 " + *tx + " " + *ty + ")";
  } else {
    double s = w / W;
    if (std::isnan(s)) s = h / H;
    // The smaller scale keeps the whole page visible, and the spare room is split evenly. A 2000
    // by 1500 page at 1000 by 900 gets scale 0.5 and ty = 750 + (900 - 750) / 2 = 825, which
    // leaves 75 pixels above and below.
    s = std::min(s, h / H);
    const double tx = (w - W * s) / 2 - expanded[0] * s;
    const double ty = expanded[3] * s + (h - H * s) / 2;
    auto st = number(s);
    auto ns = number(-s);
    auto txt = number(tx);
    auto tyt = number(ty);
    for (const auto* n : {&st, &ns, &txt, &tyt}) {
      if (!*n) return std::unexpected(n->error());
    }
    root_transform = "matrix(" + *st + " 0 0 " + *ns + " " + *txt + " " + *tyt + ")";
  }
  auto wt = number(w);
  auto ht = number(h);
  if (!wt) return platform::forward_error(wt);
  if (!ht) return platform::forward_error(ht);
  std::string header;
  header.append(state.options.omit_xml_declaration ? "" : kXmlDeclaration);
  header.append("<svg xmlns=\"").append(kSvgNamespace).append("\" width=\"").append(*wt);
  header.append("\" height=\"").append(*ht).append("\"").append(view_box).append(">");
  if (state.style_needed) header.append(kHairlineStyle);
  // The background uses page coordinates with the margin included. It goes inside the scene group
  // ahead of the body, so it shares the matrix and lies beneath the drawing.
  auto background = svg_background_rect(state.options.background, expanded);
  if (!background) return platform::forward_error(background);
  // Elements inside inherit these values unless they set their own: no fill, round caps, and text
  // whose spaces are kept.
  std::string scene = "<g id=\"scene\" xml:space=\"preserve\" dominant-baseline=\"text-before-edge\" "
                      "style=\"white-space:pre\" fill=\"none\" stroke-linecap=\"round\"";
  if (state.line_join_needed) scene.append(" stroke-linejoin=\"round\"");
  scene.append(" transform=\"").append(root_transform).append("\">").append(*background);

  constexpr std::string_view kDefsOpen = "<defs>";
  constexpr std::string_view kDefsClose = "</defs>";
  constexpr std::string_view kClose = "</g></svg>";
  // The exact final size, so the limit is tested before the large allocation and the buffers below
  // can be reserved in one step.
  std::uint64_t total = header.size();
  if (!state.defs.empty()) total += kDefsOpen.size() + state.defs.size() + kDefsClose.size();
  total += scene.size() + state.body.size() + kClose.size();
  if (total > limit) return allocation_limit();
  // The body, the bulk of the page, stays where it was written: what goes before it is moved in
  // front of it within the room its growth left, so that a long page is not copied into memory
  // touched for the first time.
  std::string head;
  std::string out = std::move(state.body);
  // Running out of memory while joining the parts is reported as the same allocation error as
  // passing the limit.
  if (!platform::try_allocating([&] {
    head.reserve(static_cast<std::size_t>(total - out.size() - kClose.size()));
    head.append(header);
    if (!state.defs.empty()) head.append(kDefsOpen).append(state.defs).append(kDefsClose);
    head.append(scene);
    if (out.capacity() < total) out.reserve(static_cast<std::size_t>(total));
    out.insert(0, head);
    out.append(kClose);
  })) {
    return allocation_limit();
  }
  return out;
}

}  // namespace norvex::schematic::svg
