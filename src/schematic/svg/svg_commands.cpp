/*
 * Walks a list of paint commands and builds SVG text in one SvgWriterState that the helpers here
 * share. Groups and clips open g elements that their closing commands end, while transforms write
 * nothing and change the current matrix instead. Opening a group records how many transforms and
 * clips are open, and later pops and the group's end are checked against those depths, so the
 * nesting of commands matches the nesting of elements. Drawing commands must carry the source of
 * the group around them; some grid lines and marker squares are then left out, and the rest go to
 * the primitive writer. The first failure stops the walk with the state partly changed, so that
 * state cannot be used to go on.
 */
#include "schematic/svg/svg_commands.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "core/overloaded.hpp"
#include "schematic/svg/primitives/svg_primitive.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::svg {

using paint_ir::PaintGroupKind;
using paint_ir::PaintPass;

namespace {

// Group ids the writer gives its own groups; a source's unique_id never takes them.
bool is_fixed_group_id(std::string_view id) {
  // The document writer puts "scene" on the g element around the whole drawing, and the other
  // three come from group_id. A source that carries one of these names still gets its group, but
  // without an id attribute.
  return id == "scene" || id == "DocumentMainGroup" || id == "BackgroundGroup" || id == "DocumentItemsGroup";
}

// The number of transforms that were open when the innermost group began. pop_transform refuses to
// go below it, so a group can undo its own transforms but not those pushed outside it.
std::size_t transform_floor(const SvgWriterState& state) {
  return state.groups.empty() ? 0 : state.groups.back().transform_depth;
}
// The same floor for clips. It matters for the markup too: a clip popped across a group's edge
// would write an end tag that closes the group's element instead of the clip's.
std::size_t clip_floor(const SvgWriterState& state) { return state.groups.empty() ? 0 : state.groups.back().clip_depth; }

// Roles whose groups must come without a source; begin_group rejects the document when one of them
// has it.
bool source_needs_none(PaintGroupKind role) {
  return role == PaintGroupKind::Root || role == PaintGroupKind::Document || role == PaintGroupKind::Background ||
         role == PaintGroupKind::DocumentItems || role == PaintGroupKind::TransparentBack ||
         role == PaintGroupKind::EditorArtwork;
}

// Background and TransparentBack groups each take just the pass of their own name. A DerivedSource
// group may be in any pass except Background, and the remaining roles must be Ordinary.
bool pass_fits(PaintGroupKind role, PaintPass pass) {
  switch (role) {
    case PaintGroupKind::Background: return pass == PaintPass::Background;
    case PaintGroupKind::TransparentBack: return pass == PaintPass::TransparentBack;
    case PaintGroupKind::DerivedSource: return pass != PaintPass::Background;
    default: return pass == PaintPass::Ordinary;
  }
}

// Whether the text is the pieces one after another and nothing more.
bool reads_as(std::string_view text, std::initializer_list<std::string_view> pieces) {
  // Each matching piece is cut off the front of the text. For "group:0.2" and the pieces
  // "group:0", "." and "2" nothing is left over, so it matches; "group:0.21" leaves "1" and does
  // not.
  for (std::string_view piece : pieces) {
    // The pieces are a few bytes each: compared here rather than through a call.
    if (text.size() < piece.size()) return false;
    for (std::size_t k = 0; k < piece.size(); ++k) {
      if (text[k] != piece[k]) return false;
    }
    text.remove_prefix(piece.size());
  }
  return text.empty();
}

// True for the two library document kinds, the only ones where group_id makes up an id from a
// source's ordinal.
bool is_library(const SvgWriterState& state) {
  return state.document.source_kind == paint_ir::PaintSourceKind::SchlibSymbol ||
         state.document.source_kind == paint_ir::PaintSourceKind::SchlibPart;
}

// Picks the id attribute for a group, or nothing when it gets none. The role decides first, then
// the source's own non-empty unique_id, then, in library documents, the source's ordinal. The
// caller still drops an id that is already on the page.
std::optional<std::string> group_id(SvgWriterState& state, const paint_ir::BeginGroup& group) {
  switch (group.role) {
    case PaintGroupKind::Root: return std::string("DocumentMainGroup");
    case PaintGroupKind::Background: return std::string("BackgroundGroup");
    case PaintGroupKind::DocumentItems: return std::string("DocumentItemsGroup");
    default: break;
  }
  if (!group.source) return std::nullopt;
  if (group.source->unique_id && !group.source->unique_id->empty()) {
    if (is_fixed_group_id(*group.source->unique_id)) return std::nullopt;
    return *group.source->unique_id;
  }
  const auto* ordinal = std::get_if<paint_ir::SourceOrdinalLocator>(&group.source->locator);
  if (!is_library(state) || ordinal == nullptr) return std::nullopt;
  // An ordinal met before gives the same id again instead of a new numbered one. begin_group then
  // finds it among the written ids and leaves the attribute off, so the id stands on the first
  // group alone.
  if (auto found = state.ordinal_ids.find(ordinal->source_ordinal); found != state.ordinal_ids.end()) {
    return found->second;
  }
  // Eight hex digits, padded with zeros: ordinal 26 gives NTUID0000001A. If that is reserved,
  // NTUID0000001A_1 is tried, then NTUID0000001A_2, and so on.
  const std::string base = fmt::format("NTUID{:08X}", static_cast<std::uint64_t>(ordinal->source_ordinal));
  std::string id = base;
  // The reserved ids already hold the unique ids of sources from the whole document, gathered
  // before the walk, so a made-up id cannot take one that a later group brings.
  for (std::uint64_t n = 1; state.reserved_ids.contains(id); ++n) id = fmt::format("{}_{}", base, n);
  state.reserved_ids.insert(id);
  state.ordinal_ids.emplace(ordinal->source_ordinal, id);
  return id;
}

// Checks the group's place, id, pass, name and bounds before writing anything, then writes the
// opening tag, and puts the entry on the stack last. Until that push, the back of the stack is
// still the parent.
SvgRenderResult<void> begin_group(SvgWriterState& state, const paint_ir::BeginGroup& group, std::uint64_t i) {
  if (state.groups.size() >= kSvgStackLimit) return allocation_limit();
  if (state.groups.empty()) {
    if (group.occurrence_id != "group:0") return svg_failure(SvgRenderError::InvalidStructure{i});
  } else {
    SvgGroupEntry& parent = state.groups.back();
    // Twenty characters hold the largest 64-bit unsigned number, and to_chars adds no terminator,
    // so the view's length comes from the returned pointer.
    char digits[20];
    const auto counted = std::to_chars(digits, digits + sizeof digits, parent.child_counter);
    // A child's id is the parent's id, a dot and the parent's running count. Children must
    // therefore arrive in order: after "group:0.2" closes, the next child of "group:0" has to be
    // "group:0.3", and a gap or a repeat fails.
    if (!reads_as(group.occurrence_id,
                  {parent.occurrence_id, ".", std::string_view(digits, static_cast<std::size_t>(counted.ptr - digits))})) {
      return svg_failure(SvgRenderError::InvalidStructure{i});
    }
    ++parent.child_counter;
  }
  // One comparison covers both directions: a Root inside another group fails, and so does any
  // other role where no group is open.
  if ((group.role == PaintGroupKind::Root) != state.groups.empty()) return svg_failure(SvgRenderError::InvalidStructure{i});
  if (!pass_fits(group.role, group.paint_pass)) return svg_failure(SvgRenderError::InvalidStructure{i});
  if (source_needs_none(group.role) && group.source) return svg_failure(SvgRenderError::InvalidStructure{i});
  // Names are derived data and must agree with the other fields: role, pass, record kind and
  // source role joined by slashes, with "none" for the last two when there is no source. The root
  // is simply "root".
  const bool named = group.role == PaintGroupKind::Root
                         ? group.name == "root"
                         : reads_as(group.name,
                                    {paint_ir::group_kind_wire_name(group.role), "/",
                                     paint_ir::paint_pass_wire_name(group.paint_pass), "/",
                                     group.source ? paint_ir::record_kind_wire_name(group.source->record_kind) : "none",
                                     "/", group.source ? paint_ir::group_role_wire_name(group.source->role) : "none"});
  if (!named) return svg_failure(SvgRenderError::InvalidStructure{i});
  // The bounds are checked but not written to the page.
  if (group.bounds_mil) {
    const auto& b = *group.bounds_mil;
    if (b.size() != 4 || !std::isfinite(b[0]) || !std::isfinite(b[1]) || !std::isfinite(b[2]) || !std::isfinite(b[3])) {
      return svg_failure(SvgRenderError::InvalidPoint{i});
    }
    // Equal edges pass, so a box without width or height is accepted; only reversed edges fail.
    if (!(b[0] <= b[2]) || !(b[1] <= b[3])) return svg_failure(SvgRenderError::InvalidGeometry{i});
  }
  SvgGroupEntry entry;
  entry.occurrence_id = group.occurrence_id;
  entry.transform_depth = state.transform_stack.size();
  entry.clip_depth = state.clip_depth;
  entry.role = group.role;
  // These roles set the source that drawings inside must match, and having no source here means
  // the drawings must have none either. Other roles pass on the parent's. The pointer refers to
  // the document's own data, so the commands must not change or go away during the walk.
  if (group.role == PaintGroupKind::Source || group.role == PaintGroupKind::DerivedSource ||
      group.role == PaintGroupKind::Synthetic) {
    entry.boundary_source = group.source ? &*group.source : nullptr;
  } else {
    entry.boundary_source = state.groups.empty() ? nullptr : state.groups.back().boundary_source;
  }
  // A component gets an additional g around its group. The entry remembers it so that end_group
  // writes two end tags.
  if (state.options.component_wrappers && group.role == PaintGroupKind::Source && group.source &&
      group.source->record_kind == paint_ir::PaintRecordKind::Component) {
    std::string escaped_key;
    auto key = xml_text_view(group.source->source_key, i, state.limit, escaped_key);
    if (!key) return platform::forward_error(key);
    if (auto written = write_body(state, {"<g data-sch-component=\"", *key, "\">"}); !written) {
      return platform::forward_error(written);
    }
    entry.wrapper = true;
  }
  if (auto written = write_body(state, {"<g"}); !written) return platform::forward_error(written);
  // Ids must be unique in an XML document, so a second group with the same id is written without
  // the attribute rather than refused.
  if (auto id = group_id(state, group); id && !state.written_ids.contains(*id)) {
    std::string escaped_id;
    auto escaped = xml_text_view(*id, i, state.limit, escaped_id);
    if (!escaped) return platform::forward_error(escaped);
    if (auto written = write_body(state, {" id=\"", *escaped, "\""}); !written) return platform::forward_error(written);
    // The id is moved away only after the text made from it has been written.
    state.written_ids.insert(std::move(*id));
  }
  if (state.options.data_attributes) {
    std::string escaped_occurrence;
    auto occurrence = xml_text_view(group.occurrence_id, i, state.limit, escaped_occurrence);
    if (!occurrence) return platform::forward_error(occurrence);
    // The group's opening ends here too: nothing between the two could fail in another way.
    if (auto written = write_body(state, {" data-sch-occurrence=\"", *occurrence, "\" data-sch-role=\"",
                                          paint_ir::group_kind_wire_name(group.role), "\" data-sch-paint-pass=\"",
                                          paint_ir::paint_pass_wire_name(group.paint_pass), "\">"});
        !written) {
      return platform::forward_error(written);
    }
  } else if (auto written = write_body(state, {">"}); !written) {
    return platform::forward_error(written);
  }
  state.groups.push_back(entry);
  // Counts open Source groups at any depth; is_marker_square reads it to tell whether a rectangle
  // lies inside one.
  if (group.role == PaintGroupKind::Source) ++state.open_source_groups;
  return {};
}

// Closes the innermost group. The ids must agree, and the transform and clip depths must be back
// at what they were at the opening, so whatever was pushed inside has to be popped inside.
SvgRenderResult<void> end_group(SvgWriterState& state, const paint_ir::EndGroup& group, std::uint64_t i) {
  if (state.groups.empty()) return svg_failure(SvgRenderError::InvalidStructure{i});
  const SvgGroupEntry entry = state.groups.back();
  state.groups.pop_back();
  if (entry.occurrence_id != group.occurrence_id || entry.transform_depth != state.transform_stack.size() ||
      entry.clip_depth != state.clip_depth) {
    return svg_failure(SvgRenderError::InvalidStructure{i});
  }
  if (entry.role == PaintGroupKind::Source) {
    if (state.open_source_groups == 0) return svg_failure(SvgRenderError::InvalidStructure{i});
    --state.open_source_groups;
  }
  return write_body(state, {entry.wrapper ? "</g></g>" : "</g>"});
}

// Multiplies the new transform into the current matrix, so no element is opened and pop_transform
// has no tag to close.
SvgRenderResult<void> push_transform(SvgWriterState& state, const paint_ir::PushTransform& push, std::uint64_t i) {
  if (state.transform_stack.size() >= kSvgStackLimit) return allocation_limit();
  const auto& t = push.transform;
  if (t.size() != 6) return svg_failure(SvgRenderError::InvalidPoint{i});
  for (double v : t) {
    if (!std::isfinite(v)) return svg_failure(SvgRenderError::InvalidPoint{i});
  }
  const SvgMatrix& m = state.transform;
  // The pushed transform applies to a point first and the outer matrix after it. With an outer
  // scale of 2 and a pushed move of 5 along x, the fifth value is 2 * 5 + 0 = 10, so x = 1 lands
  // at 2 * 1 + 10 = 12. Swapping the factors would give 7.
  const SvgMatrix product = {m[0] * t[0] + m[2] * t[1],        m[1] * t[0] + m[3] * t[1],
                             m[0] * t[2] + m[2] * t[3],        m[1] * t[2] + m[3] * t[3],
                             m[0] * t[4] + m[2] * t[5] + m[4], m[1] * t[4] + m[3] * t[5] + m[5]};
  // Finite factors can still overflow: 1e200 times 1e200 is infinite. That is reported as a
  // derived value, apart from bad input.
  for (double v : product) {
    if (!std::isfinite(v)) return svg_failure(SvgRenderError::DerivedValue{i});
  }
  // The stack keeps the whole previous matrix, so a pop restores it exactly, without an inverse or
  // rounding.
  state.transform_stack.push_back(state.transform);
  state.transform = product;
  return {};
}

SvgRenderResult<void> pop_transform(SvgWriterState& state, std::uint64_t i) {
  if (state.transform_stack.size() <= transform_floor(state)) return svg_failure(SvgRenderError::InvalidStructure{i});
  state.transform = state.transform_stack.back();
  state.transform_stack.pop_back();
  return {};
}

// Writes a clip path definition and opens a g in the body that refers to it; pop_clip closes that
// g. Nested clips narrow each other because their g elements are nested.
SvgRenderResult<void> push_clip(SvgWriterState& state, const paint_ir::PushClip& clip, std::uint64_t i) {
  if (state.clip_depth >= kSvgStackLimit) return allocation_limit();
  const auto& r = clip.rect_mil;
  if (r.size() != 4) return svg_failure(SvgRenderError::InvalidPoint{i});
  for (double v : r) {
    if (!std::isfinite(v)) return svg_failure(SvgRenderError::InvalidPoint{i});
  }
  if (!(r[0] <= r[2]) || !(r[1] <= r[3])) return svg_failure(SvgRenderError::InvalidGeometry{i});
  std::string id;
  // The counter moves on before each try and does not go back, so names do not repeat. If a source
  // owns ClipRect7, the clip after ClipRect6 becomes ClipRect8.
  do {
    ++state.clip_counter;
    id = fmt::format("ClipRect{}", state.clip_counter);
  } while (state.reserved_ids.contains(id));
  state.reserved_ids.insert(id);
  std::string shape;
  if (!is_non_identity(state.transform)) {
    std::array<SvgNumberText, 4> n;
    // SVG wants a corner and a size, not two corners: {1500, 100, 1900, 450} becomes x 1500, y
    // 100, width 400 and height 350.
    const double values[4] = {r[0], r[1], r[2] - r[0], r[3] - r[1]};
    for (int k = 0; k < 4; ++k) {
      auto text = svg_number_text(values[k], i);
      if (!text) return platform::forward_error(text);
      n[k] = *text;
    }
    auto rect = format_limited(state.limit, {"<rect x=\"", n[0].view(), "\" y=\"", n[1].view(), "\" width=\"",
                                             n[2].view(), "\" height=\"", n[3].view(), "\"/>"});
    if (!rect) return platform::forward_error(rect);
    shape = std::move(*rect);
  } else {
    // A turned or skewed rectangle is no longer a rect element, so the four corners are mapped
    // through the matrix and written in order around the edge as a polygon.
    const SvgMatrix& m = state.transform;
    shape = "<polygon points=\"";
    const double corners[4][2] = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}};
    for (const auto& c : corners) {
      const double x = m[0] * c[0] + m[2] * c[1] + m[4];
      const double y = m[1] * c[0] + m[3] * c[1] + m[5];
      if (!std::isfinite(x) || !std::isfinite(y)) return svg_failure(SvgRenderError::DerivedValue{i});
      auto xt = svg_number_text(x, i);
      auto yt = svg_number_text(y, i);
      // These coordinates come out of the matrix, so a number that cannot be written counts as a
      // derived value here, whatever error the number writer gave.
      if (!xt || !yt) return svg_failure(SvgRenderError::DerivedValue{i});
      if (!push_pieces(shape, state.limit, {xt->view(), ",", yt->view(), " "})) return allocation_limit();
    }
    if (!push_limited(shape, "\"/>", state.limit)) return allocation_limit();
  }
  if (auto written =
          write_limited(state, {"<clipPath id=\"", id, "\" clipPathUnits=\"userSpaceOnUse\">", shape, "</clipPath>"});
      !written) {
    return platform::forward_error(written);
  }
  if (auto written = write_body(state, {"<g clip-path=\"url(#", id, ")\">"}); !written) {
    return platform::forward_error(written);
  }
  ++state.clip_depth;
  return {};
}

SvgRenderResult<void> pop_clip(SvgWriterState& state, std::uint64_t i) {
  if (state.clip_depth <= clip_floor(state)) return svg_failure(SvgRenderError::InvalidStructure{i});
  --state.clip_depth;
  return write_body(state, {"</g>"});
}

// Compares sources by value, so two equal sources stored apart still match. A command without a
// source fits only where the boundary has none.
bool same_source(const paint_ir::SharedPaintSource& command, const paint_ir::PaintSource* boundary) {
  if (!command) return boundary == nullptr;
  return boundary != nullptr && *command == *boundary;
}

// Recognises a sheet's grid line purely by its place and look: directly in a Source group, in a
// Document group, in the root, with an exact stroke. A line that differs in one of these values is
// drawn as an ordinary line.
bool is_grid_line(const SvgWriterState& state, const paint_ir::DrawLines& lines) {
  const auto& g = state.groups;
  if (g.size() != 3 || g[0].role != PaintGroupKind::Root || g[1].role != PaintGroupKind::Document ||
      g[2].role != PaintGroupKind::Source) {
    return false;
  }
  const auto kind = state.document.source_kind;
  if (kind != paint_ir::PaintSourceKind::Schdoc && kind != paint_ir::PaintSourceKind::PhysicalPage) return false;
  if (lines.source && lines.source->record_kind != paint_ir::PaintRecordKind::Sheet) return false;
  const auto& p = lines.points_mil;
  // Two points sharing an exact x or an exact y, so the line is strictly vertical or horizontal.
  if (p.size() != 2 || p[0].size() != 2 || p[1].size() != 2 || (p[0][0] != p[1][0] && p[0][1] != p[1][1])) {
    return false;
  }
  const auto& s = lines.stroke;
  if (!s.minimum_device_width_px || *s.minimum_device_width_px != 1 || s.transformed_width_mil != 0 ||
      s.dash_offset != 10) {
    return false;
  }
  // Two looks count, each tied to its own colour: dashed with 2, 2, or solid with no dash values.
  // A mix of the two is not a grid line.
  const bool dashed = s.color == "#f0f0ebff" && s.dash_style == paint_ir::DashStyle::Dash &&
                      s.dash_values == paint_ir::NumberList{2, 2};
  const bool solid = s.color == "#dcdcd7ff" && s.dash_style == paint_ir::DashStyle::Solid && s.dash_values.empty();
  return dashed || solid;
}

// Recognises the tiny filled squares that are left off the page unless the options keep them. Like
// grid lines they are known by look alone, so each condition narrows what may vanish from a
// drawing.
bool is_marker_square(const SvgWriterState& state, const paint_ir::DrawRoundedRectangle& rect) {
  if (state.options.keep_marker_squares) return false;
  const auto kind = state.document.source_kind;
  if (kind != paint_ir::PaintSourceKind::Schdoc && kind != paint_ir::PaintSourceKind::SchlibSymbol &&
      kind != paint_ir::PaintSourceKind::SchlibPart && kind != paint_ir::PaintSourceKind::PhysicalPage) {
    return false;
  }
  if (state.open_source_groups == 0) return false;
  // A rectangle without a source passes this step; one with a source must belong to one of the
  // listed record kinds.
  if (rect.source) {
    using K = paint_ir::PaintRecordKind;
    const K k = rect.source->record_kind;
    if (k != K::Pin && k != K::BusEntry && k != K::NetLabel && k != K::PowerPort && k != K::Port && k != K::NoErc) {
      return false;
    }
  }
  const auto* fill = std::get_if<paint_ir::FillPaint>(&rect.paint);
  if (fill == nullptr) return false;
  const auto* solid = std::get_if<paint_ir::SolidBrush>(&fill->brush);
  if (solid == nullptr || solid->color != "#e8eff6ff") return false;
  const auto& r = rect.rect_mil;
  if (r.size() != 4 || rect.radius_x_mil != 0 || rect.radius_y_mil != 0) return false;
  // The sides are differences of coordinates and carry rounding, hence the tolerance: a side
  // between 0.3124 and 0.3126 passes.
  return std::fabs((r[2] - r[0]) - 0.3125) < 0.0001 && std::fabs((r[3] - r[1]) - 0.3125) < 0.0001;
}

// Tells whether the command outlines a polygon or a rounded rectangle. One such command makes the
// document writer put round line joins on the scene group.
bool stroked_shape(const paint_ir::PaintCommand& command) {
  if (const auto* p = std::get_if<paint_ir::DrawPolygons>(&command.kind)) {
    return std::holds_alternative<paint_ir::StrokePaint>(p->paint);
  }
  if (const auto* r = std::get_if<paint_ir::DrawRoundedRectangle>(&command.kind)) {
    return std::holds_alternative<paint_ir::StrokePaint>(r->paint);
  }
  return false;
}

SvgRenderResult<void> draw(SvgWriterState& state, const paint_ir::PaintCommand& command, std::uint64_t i) {
  const paint_ir::PaintSource* boundary = state.groups.empty() ? nullptr : state.groups.back().boundary_source;
  // The source is checked before the filters below, so a command that will be left out must still
  // fit its group.
  if (!same_source(*paint_ir::command_source(command), boundary)) return svg_failure(SvgRenderError::InvalidStructure{i});
  bool extended = false;
  if (const auto* lines = std::get_if<paint_ir::DrawLines>(&command.kind); lines && is_grid_line(state, *lines)) {
    // A left-out grid line counts as success and leaves the body untouched. A kept one is written
    // with the extended dash budget.
    if (!state.options.keep_grid) return {};
    extended = true;
  }
  if (const auto* rect = std::get_if<paint_ir::DrawRoundedRectangle>(&command.kind);
      rect && is_marker_square(state, *rect)) {
    return {};
  }
  // The element is written in place at the body's end; the body is held to its limit once the
  // element is whole, and a failed element is taken back.
  const std::size_t start = state.body.size();
  state.extended_dash_budget = extended;
  auto written = write_svg_primitive(state, command, i, state.body);
  // Switched off before the result is looked at, so neither a failure nor the next command sees it
  // still set.
  state.extended_dash_budget = false;
  if (!written) {
    state.body.resize(start);
    return written;
  }
  const std::string_view element = std::string_view(state.body).substr(start);
  // Once one element asks for the hairline style the page has it: later ones need no search.
  if (!state.style_needed && element.find(" class=\"h\"") != std::string_view::npos) state.style_needed = true;
  if (stroked_shape(command)) state.line_join_needed = true;
  if (state.body.size() > state.body_limit()) return allocation_limit();
  return {};
}

}  // namespace

SvgRenderResult<void> render_svg_commands(SvgWriterState& state) {
  const auto& commands = state.document.commands;
  for (std::uint64_t i = 0; i < commands.size(); ++i) {
    const paint_ir::PaintCommand& command = commands[i];
    // The typed handlers win for their own command kinds; the generic last one takes everything
    // else, which makes it the path for drawing commands.
    auto done = std::visit(core::Overloaded{
                               [&](const paint_ir::BeginGroup& c) { return begin_group(state, c, i); },
                               [&](const paint_ir::EndGroup& c) { return end_group(state, c, i); },
                               [&](const paint_ir::PushTransform& c) { return push_transform(state, c, i); },
                               [&](const paint_ir::PopTransform&) { return pop_transform(state, i); },
                               [&](const paint_ir::PushClip& c) { return push_clip(state, c, i); },
                               [&](const paint_ir::PopClip&) { return pop_clip(state, i); },
                               [&](const auto&) { return draw(state, command, i); },
                           },
                           command.kind);
    if (!done) return done;
    // Checked after each command so an oversized page stops early. The document writer checks
    // again once the header and the scene's opening are added.
    if (state.defs.size() + state.body.size() > state.limit) return allocation_limit();
  }
  // end_group compares depths only when a group closes. Groups that never close, and clips or
  // transforms pushed while no group is open, are caught here.
  if (!state.groups.empty() || state.clip_depth != 0 || !state.transform_stack.empty()) {
    return svg_failure(SvgRenderError::InvalidStructure{commands.size()});
  }
  return {};
}

}  // namespace norvex::schematic::svg
