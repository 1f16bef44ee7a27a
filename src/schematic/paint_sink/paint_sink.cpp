/*
 * Builds a paint document command by command, holding each addition against fixed limits before it
 * is stored. set_header starts the totals, and every command then passes through push_command,
 * either from begin_group and end_group or from push_drawing_command. Opening a group also
 * reserves the cost of its closing command, so other commands cannot use up that room. Open groups
 * hold indexes into the command list, which is why rollback and reordering check those indexes
 * first. finish_document adds the resources and the scene bounds, and requires every group,
 * transform and clip to be closed.
 */
#include "schematic/paint_sink/paint_sink.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/image/checked_rgba8.hpp"
#include "core/json_number.hpp"
#include "schematic/document/paint_validation/accounting/paint_accounting.hpp"
#include "schematic/document/paint_validation/document/document_validation.hpp"
#include "schematic/document/paint_validation/document/geometry_bounds.hpp"
#include "schematic/document/paint_validation/styles/style_validation.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using namespace paint_ir;
namespace pv = paint_validation;

// The error keeps only a view of the name, so the text must outlive it; the callers here pass
// string literals.
std::unexpected<SourceRenderError> sink_limit(std::string_view name) {
  return std::unexpected(SourceRenderError{SourceRenderError::Limit{name}});
}
std::unexpected<SourceRenderError> invalid_source(std::string_view reason) {
  return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{reason}});
}
std::unexpected<SourceRenderError> invalid_geometry(std::string_view reason) {
  return std::unexpected(SourceRenderError{SourceRenderError::InvalidGeometry{reason}});
}
std::unexpected<SourceRenderError> validation(pv::PaintValidationError error) {
  return std::unexpected(validation_render_error(std::move(error)));
}

// a + b + c <= limit, without overflow.
bool fits(std::uint64_t limit, std::uint64_t a, std::uint64_t b, std::uint64_t c = 0) {
  // Subtracting from the limit avoids a sum that could wrap. With limit 10, a = 6, b = 3 and c =
  // 2, b fits in the remaining 4, but c exceeds the remaining 1, so the result is false.
  if (a > limit || b > limit - a) return false;
  return c <= limit - a - b;
}

// The command list of the last drawing given back on this thread, emptied but keeping its room:
// the next page drawn here fills memory already touched rather than growing a fresh list.
thread_local std::vector<PaintCommand> spare_commands;

std::uint64_t command_room(std::uint64_t reserved_commands) {
  // Each open group holds one command back for its closing. The clamp to 0 keeps the unsigned
  // subtraction from wrapping into a huge allowance.
  return reserved_commands > pv::kCommandLimit ? 0 : pv::kCommandLimit - reserved_commands;
}

bool has_pattern_brush(const PaintCommand& command) {
  const auto pattern = [](const Brush& b) { return std::holds_alternative<RareBrush<PatternBrush>>(b); };
  // A stroke paint holds no FillPaint, so it counts as having no pattern. Polygons need their own
  // branch below because their fill is a different alternative, PolygonFill.
  const auto paint_pattern = [&](const Paint& p) {
    const auto* fill = std::get_if<FillPaint>(&p);
    return fill != nullptr && pattern(fill->brush);
  };
  if (const auto* e = std::get_if<DrawEllipse>(&command.kind)) return paint_pattern(e->paint);
  if (const auto* r = std::get_if<DrawRoundedRectangle>(&command.kind)) return paint_pattern(r->paint);
  if (const auto* p = std::get_if<DrawPolygons>(&command.kind)) {
    const auto* fill = std::get_if<PolygonFill>(&p->paint);
    return fill != nullptr && pattern(fill->brush);
  }
  if (const auto* t = std::get_if<DrawText>(&command.kind)) return pattern(t->brush);
  return false;
}

// Returns a reference rather than a copy of the extensions, so the brush must outlive the result.
const PaintExtensions& brush_extensions(const Brush& brush) {
  return std::visit([](const auto& b) -> const PaintExtensions& { return brush_form(b).extensions; }, brush);
}

// DerivedSource is the one kind accepted in two passes, Ordinary and TransparentBack. The final
// return refuses a pass value outside the enumeration.
bool pass_fits(PaintGroupKind kind, PaintPass pass) {
  switch (pass) {
    case PaintPass::Ordinary:
      return kind == PaintGroupKind::Root || kind == PaintGroupKind::Document || kind == PaintGroupKind::DocumentItems ||
             kind == PaintGroupKind::Source || kind == PaintGroupKind::DerivedSource;
    case PaintPass::Background: return kind == PaintGroupKind::Background;
    case PaintPass::TransparentBack:
      return kind == PaintGroupKind::DerivedSource || kind == PaintGroupKind::TransparentBack;
  }
  return false;
}

// Gives current_group_source something to refer to when no source applies, since it returns a
// reference.
const SharedPaintSource kNoSource;

}  // namespace

// Takes a header that has no commands, resources or bounds yet, because the sink fills those in
// itself and would otherwise leave them out of its totals. Everything is measured before the
// header is moved into the sink.
SourceRenderResult<PaintSink> PaintSink::set_header(PaintIrDocument header) {
  if (!header.commands.empty() || !header.resources.empty() || header.geometry_bounds_mil) {
    return invalid_source("generated header is not empty");
  }
  if (header.viewport_mil) {
    const auto rect = pv::check_rect_mil(*header.viewport_mil, "/viewport_mil");
    if (!rect) return invalid_geometry("invalid generated viewport");
    // Both sides must be strictly longer than zero, which is stricter than the rule for clips in
    // apply_stack_command, where a zero-sized rectangle is accepted.
    if (!((*rect)[2] > (*rect)[0] && (*rect)[3] > (*rect)[1])) return invalid_geometry("degenerate generated viewport");
  }
  pv::CanonicalSizeCounter counter;
  if (auto r = pv::account_paint_header(header, counter); !r) return validation(std::move(r.error()));
  pv::PaintValidationBudget budget;
  const auto entries = pv::validate_paint_extensions(header.extensions, "/extensions", budget);
  if (!entries) return validation(entries.error());
  PaintSink sink;
  // Takes the thread's spare list and leaves an empty one behind, so a second sink started on the
  // same thread cannot share its storage.
  sink.commands_ = std::exchange(spare_commands, {});
  // A viewport counts as four geometry points, the same charge push_command makes for each bounds
  // rectangle.
  sink.totals_.used.geometry_points = header.viewport_mil ? 4 : 0;
  sink.totals_.used.utf16_units = counter.utf16_total;
  sink.totals_.canonical_bytes = counter.byte_total;
  sink.totals_.extension_entries = *entries;
  sink.header_ = std::move(header);
  return sink;
}

// Finds the source that drawings in the innermost group must carry. The boundary index was
// inherited when the group opened, so a structural group inside a Source group answers with the
// outer group's source. The result may refer into commands_, so it must not be kept across an
// append, which can reallocate the list.
const SharedPaintSource& PaintSink::current_group_source() const {
  if (open_groups_.empty() || !open_groups_.back().identity_boundary) return kNoSource;
  const std::uint64_t index = *open_groups_.back().identity_boundary;
  if (index >= commands_.size()) return kNoSource;
  const auto* group = std::get_if<BeginGroup>(&commands_[index].kind);
  return group != nullptr ? group->source : kNoSource;
}

// Tests a cost against the current totals without changing them, so a caller can learn of a limit
// before it builds the command. The extension, canonical byte and occurrence limits are tested
// only in push_command.
SourceRenderResult<void> PaintSink::check_cost(const PaintCost& cost) const {
  const PaintCost& used = totals_.used;
  if (!fits(command_room(totals_.reserved_commands), cost.commands, commands_.size())) {
    return sink_limit("command_limit");
  }
  if (!fits(pv::kGeometryPointLimit, cost.geometry_points, used.geometry_points)) {
    return sink_limit("geometry_point_limit");
  }
  if (!fits(pv::kUtf16UnitLimit, totals_.reserved_utf16_units, cost.utf16_units, used.utf16_units)) {
    return sink_limit("utf16_unit_limit");
  }
  if (!fits(pv::kStyleElementLimit, cost.style_elements, used.style_elements)) return sink_limit("style_element_limit");
  return {};
}

// Adds the points for bounds rectangles that a first visible drawing brings into being: one for
// the scene while it is empty, and one for each open group without content. In a fresh scene with
// the root and one nested group open, that is 3 rectangles, or 12 points. The caller's cost is
// enlarged in place; push_command adds the same points itself, so passing the enlarged cost on to
// it would count them twice.
SourceRenderResult<void> PaintSink::check_cost_with_bounds(PaintCost& cost) const {
  const std::uint64_t rectangles = (scene_bounds_.empty ? 1 : 0) + totals_.pending_group_bounds;
  if (rectangles > UINT64_MAX / 4 || cost.geometry_points > UINT64_MAX - rectangles * 4) {
    return sink_limit("geometry_point_limit");
  }
  cost.geometry_points += rectangles * 4;
  return check_cost(cost);
}

SourceRenderResult<void> PaintSink::check_cost_with_optional_bounds(PaintCost& cost, bool with_bounds) const {
  return with_bounds ? check_cost_with_bounds(cost) : check_cost(cost);
}

// Opens a group in three stages: check the kind and pass, build the name and cost, then store the
// BeginGroup and record the group as open. The bookkeeping after push_command has no failure
// return, so a refused group leaves the parent's child count and the reservations as they were.
SourceRenderResult<void> PaintSink::begin_group(PaintGroupKind kind, PaintPass pass, SharedPaintSource source) {
  if (source && kind != PaintGroupKind::Source && kind != PaintGroupKind::DerivedSource) {
    return invalid_source("structural group source must be null");
  }
  if (!pass_fits(kind, pass)) return invalid_source("invalid group paint pass");
  if (pass == PaintPass::Background && open_groups_.empty()) return invalid_source("root group must begin the scene");
  // The test for an empty command list also refuses a second root after the first has been closed.
  if (open_groups_.empty()) {
    if (kind != PaintGroupKind::Root || !commands_.empty()) return invalid_source("root group must begin the scene");
  } else if (kind == PaintGroupKind::Root) {
    return invalid_source("nested root group");
  }
  BeginGroup group;
  group.role = kind;
  group.paint_pass = pass;
  if (open_groups_.empty()) {
    group.occurrence_id = "group:0";
    group.name = "root";
  } else {
    const OpenGroup& parent = open_groups_.back();
    // The identifier is the parent's plus the number of children opened before this one: the third
    // child of the root is "group:0.2", and its first child is "group:0.2.0". Two groups therefore
    // never share an identifier, as long as child_count rises with each stored child.
    group.occurrence_id = parent.occurrence_id;
    group.occurrence_id += '.';
    group.occurrence_id += core::json_integer_text(parent.child_count).view();
    group.name = group_kind_wire_name(kind);
    group.name += '/';
    group.name += paint_pass_wire_name(pass);
    group.name += '/';
    group.name += source ? measured_record_kind_name(source->record_kind).wire_name : "none";
    group.name += '/';
    group.name += source ? measured_group_role_name(source->role).wire_name : "none";
  }
  auto source_units = source_cost(source);
  if (!source_units) return platform::forward_error(source_units);
  // This sum has to equal what account_paint_command counts for the finished command, because
  // push_command refuses any difference. A new text field in BeginGroup must be added here too.
  const std::uint64_t own_units = 11 + utf16_len(group.occurrence_id) + utf16_len(group.name) +
                                  measured_wire_name(group_kind_wire_name(kind)).utf16_units +
                                  measured_wire_name(paint_pass_wire_name(pass)).utf16_units;
  auto units = add_units(own_units, *source_units);
  if (!units) return platform::forward_error(units);
  // The closing command repeats the identifier, so its cost is already known: "group:0.2" has 9
  // units, giving 18. end_group later declares exactly this amount as its cost.
  const std::uint64_t end_units = 9 + utf16_len(group.occurrence_id);

  const PaintCost& used = totals_.used;
  // Asks for two places, one for the opening and one for its closing. push_command alone would
  // look for just one.
  if (!fits(command_room(totals_.reserved_commands), commands_.size(), 2)) return sink_limit("command_limit");
  if (used.geometry_points > pv::kGeometryPointLimit) return sink_limit("geometry_point_limit");
  // The second test relies on the first: once the first has passed, the sum of the three amounts
  // is within the limit and cannot wrap.
  if (!fits(pv::kUtf16UnitLimit, totals_.reserved_utf16_units, *units, used.utf16_units) ||
      !fits(pv::kUtf16UnitLimit, totals_.reserved_utf16_units + *units + used.utf16_units, end_units)) {
    return sink_limit("utf16_unit_limit");
  }
  if (used.style_elements > pv::kStyleElementLimit) return sink_limit("style_element_limit");
  if (open_groups_.size() >= pv::kStackLimit) return sink_limit("group_stack_limit");

  // Measures the closing command now, while the identifier is known, so that its bytes can be held
  // back from the moment the group opens.
  pv::CanonicalSizeCounter end_counter({pv::PathSegment::member("commands"), pv::PathSegment::element(0)}, 2);
  if (auto r = pv::account_end_group_command(EndGroup{group.occurrence_id}, {}, end_counter); !r) {
    return validation(std::move(r.error()));
  }
  // The extra byte matches the one push_command adds for every command after the first, and a
  // closing command is never first.
  const std::uint64_t end_bytes = end_counter.byte_total + 1;

  group.source = std::move(source);
  // The group is about to be moved into the command, so the identifier is copied for the open
  // group record, from which the closing command and the child identifiers are made.
  std::string occurrence_id = group.occurrence_id;
  const std::uint64_t index = commands_.size();
  std::optional<pv::MeasuredSource> source_size;
  if (auto r = push_command(PaintCommand{std::move(group), {}}, PaintCost{1, 0, *units, 0}, end_bytes, &source_size);
      !r) {
    return r;
  }

  // Source and DerivedSource groups become their own identity boundary, even with a null source.
  // Other groups inherit the parent's boundary together with its measured size, and the root has
  // neither.
  std::optional<std::uint64_t> boundary;
  std::optional<pv::MeasuredSource> boundary_source_size;
  if (kind == PaintGroupKind::Source || kind == PaintGroupKind::DerivedSource) {
    boundary = index;
    boundary_source_size = source_size;
  } else if (!open_groups_.empty()) {
    boundary = open_groups_.back().identity_boundary;
    boundary_source_size = open_groups_.back().boundary_source_size;
  }
  // This must come before the new group is pushed, since back() is still the parent here.
  if (!open_groups_.empty()) ++open_groups_.back().child_count;
  // Units and the command place are reserved here, while the canonical bytes were already reserved
  // inside push_command through its reserved argument. end_group gives back all three.
  totals_.reserved_utf16_units += end_units;
  ++totals_.reserved_commands;
  OpenGroup open;
  open.identity_boundary = boundary;
  open.boundary_source_size = boundary_source_size;
  open.occurrence_id = std::move(occurrence_id);
  open.reserved_utf16_units = end_units;
  open.reserved_canonical_bytes = end_bytes;
  open.opening_index = index;
  // These depths are the floor for the group: pops may not go below them, and the group can close
  // only when both stacks are back at exactly these depths.
  open.transform_depth = transform_stack_.size();
  open.clip_depth = clip_depth_;
  open_groups_.push_back(std::move(open));
  ++totals_.pending_group_bounds;
  return {};
}

// Charges bounds that were absent when their owner was first counted. Four bytes are taken as
// already counted for the absent value, so a size of 4 adds nothing and a size of 30 adds 26.
SourceRenderResult<void> PaintSink::add_bounds_bytes(std::uint64_t size) {
  if (size < 4) return invalid_geometry("generated bounds byte count differs");
  if (!fits(pv::kCanonicalByteLimit, totals_.canonical_bytes, totals_.reserved_canonical_bytes, size - 4)) {
    return sink_limit("canonical_byte_limit");
  }
  totals_.canonical_bytes += size - 4;
  return {};
}

// Closes the innermost group: its bounds are measured and charged, written into the opening
// command and passed up to the parent, and then the EndGroup is stored. Transforms and clips
// pushed inside the group must have been popped by now.
SourceRenderResult<void> PaintSink::end_group() {
  if (open_groups_.empty()) return invalid_source("group stack underflow");
  const OpenGroup& group = open_groups_.back();
  if (group.transform_depth != transform_stack_.size() || group.clip_depth != clip_depth_) {
    return invalid_source("group control stack differs");
  }
  if (group.opening_index >= commands_.size() ||
      !std::holds_alternative<BeginGroup>(commands_[group.opening_index].kind)) {
    return invalid_source("group opening command differs");
  }
  // This is a copy, so it stays usable after the group record is removed. A group that drew
  // nothing with bounds keeps its bounds_mil unset.
  const std::optional<pv::Rect> box = group.bounds.empty ? std::nullopt : std::optional<pv::Rect>(group.bounds.box);
  const auto size = pv::measure_optional_rect(
      {pv::PathSegment::member("commands"), pv::PathSegment::element(group.opening_index),
       pv::PathSegment::member("bounds_mil")},
      3, box);
  if (!size) return validation(size.error());
  if (auto r = add_bounds_bytes(size->bytes); !r) return r;

  // Moves the record out before the pop. From here on the reference named group is dead, and only
  // closed and box may be used.
  OpenGroup closed = std::move(open_groups_.back());
  open_groups_.pop_back();
  // A group that received content has already left this count, because push_command sets it to
  // zero when it marks the open groups.
  if (!closed.has_content) --totals_.pending_group_bounds;
  if (box) std::get<BeginGroup>(commands_[closed.opening_index].kind).bounds_mil = NumberList(box->begin(), box->end());
  // push_command widens only the innermost group, so a parent learns of its children's extent
  // here, when each one closes.
  if (!open_groups_.empty()) open_groups_.back().bounds.unite(closed.bounds);
  // The reservations are released before the closing command is pushed. Otherwise that command
  // would be counted twice, once as reserved and once as new, and could be refused in the very
  // room kept for it.
  totals_.reserved_utf16_units -= closed.reserved_utf16_units;
  totals_.reserved_canonical_bytes -= closed.reserved_canonical_bytes;
  --totals_.reserved_commands;
  return push_command(PaintCommand{EndGroup{std::move(closed.occurrence_id)}, {}},
                      PaintCost{1, 0, closed.reserved_utf16_units, 0}, 0);
}

SourceRenderResult<void> PaintSink::push_drawing_command(PaintCommand command, PaintCost cost) {
  // Positions 0 and 1 of the variant are BeginGroup and EndGroup. Storing one directly would leave
  // the open group stack and the reservations out of step with the command list.
  if (command.kind.index() <= 1) return invalid_source("group commands require their owning operation");
  return push_command(std::move(command), cost, 0);
}

// Adds up the extension entries of every table a command carries: its own, its source's, and those
// of its stroke, brush or font. Each table is validated with a fresh budget; the limit on the
// document's total is applied by push_command.
SourceRenderResult<std::uint64_t> PaintSink::command_extension_entries(const PaintCommand& command,
                                                                       std::uint64_t index) const {
  std::uint64_t total = 0;
  const auto at = [&](const PaintExtensions& extensions, std::string_view path) -> SourceRenderResult<void> {
    if (extensions.empty()) return {};
    pv::PaintValidationBudget budget;
    auto entries = pv::validate_paint_extensions(extensions, "/extensions", budget);
    if (!entries) {
      pv::PaintValidationError error = entries.error();
      // The validator was told the table sits at "/extensions", which is 11 characters long. That
      // part is cut off and the real location put in its place: "/extensions/a" in a stroke
      // becomes "/stroke/extensions/a", and command_path then adds the command's index. The
      // minimum keeps substr from throwing on a shorter path.
      std::string relative(path);
      relative += std::string_view(error.path).substr(std::min<std::size_t>(error.path.size(), 11));
      error.path = pv::command_path(index, relative);
      error.command_index = index;
      return validation(std::move(error));
    }
    if (total > UINT64_MAX - *entries) return sink_limit("extension_entry_limit");
    total += *entries;
    return {};
  };
  if (auto r = at(command.extensions, "/extensions"); !r) return platform::forward_error(r);
  const SharedPaintSource* source = command_source(command);
  if (source != nullptr && *source) {
    if (auto r = at((*source)->extensions, "/source/extensions"); !r) return platform::forward_error(r);
  }
  // Generic because polygons use a different paint variant from ellipses and rounded rectangles.
  // The requires test picks out the fills that have a brush, and other fills add no entries.
  const auto paint_at = [&](const auto& paint) -> SourceRenderResult<void> {
    if (const auto* stroke = std::get_if<StrokePaint>(&paint)) return at(stroke->stroke.extensions, "/paint/stroke/extensions");
    return std::visit(
        [&](const auto& fill) -> SourceRenderResult<void> {
          if constexpr (requires { fill.brush; }) {
            return at(brush_extensions(fill.brush), "/paint/brush/extensions");
          } else {
            return {};
          }
        },
        paint);
  };
  SourceRenderResult<void> r = std::visit(
      [&](const auto& k) -> SourceRenderResult<void> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, DrawLines> || std::is_same_v<K, DrawArc>) {
          return at(k.stroke.extensions, "/stroke/extensions");
        } else if constexpr (std::is_same_v<K, DrawEllipse> || std::is_same_v<K, DrawPolygons> ||
                             std::is_same_v<K, DrawRoundedRectangle>) {
          return paint_at(k.paint);
        } else if constexpr (std::is_same_v<K, DrawText>) {
          if (auto f = at(k.font.extensions, "/font/extensions"); !f) return f;
          return at(brush_extensions(k.brush), "/brush/extensions");
        } else {
          return {};
        }
      },
      command.kind);
  if (!r) return platform::forward_error(r);
  return total;
}

// The registry maps a source key to the index of the first BeginGroup that used it. A later group
// with the same key must agree on locator, record kind and unique id; its role and extensions are
// not compared.
SourceRenderResult<void> PaintSink::check_group_source_identity(const BeginGroup& group) const {
  bool is_new = true;
  if (group.source) {
    const auto found = source_registry_.find(group.source->source_key);
    if (found != source_registry_.end()) {
      is_new = false;
      const auto* first = found->second < commands_.size() ? std::get_if<BeginGroup>(&commands_[found->second].kind)
                                                           : nullptr;
      if (first == nullptr) return invalid_source("source identity opening differs");
      if (!first->source) return invalid_source("source identity link is missing");
      const PaintSource& a = *first->source;
      const PaintSource& b = *group.source;
      if (!(a.locator == b.locator) || a.record_kind != b.record_kind || a.unique_id != b.unique_id) {
        return invalid_source("conflicting stable source semantics");
      }
    }
  }
  // Counts distinct source keys plus group occurrences, including the group being added. With 3
  // keys and 5 groups so far, a group with a new key gives 3 + 1 + 5 + 1 = 10, and one with a
  // known key gives 9.
  const std::uint64_t identities = source_registry_.size() + (group.source && is_new ? 1 : 0) +
                                   totals_.group_occurrences + 1;
  if (identities > pv::kIdentityLimit) return sink_limit("identity_limit");
  return {};
}

void PaintSink::register_group_source(const BeginGroup& group, std::uint64_t index) {
  ++totals_.group_occurrences;
  // try_emplace leaves an existing entry alone, so the index stays that of the first opening.
  // rollback_to_checkpoint depends on this to tell old keys from new ones.
  if (group.source) source_registry_.try_emplace(group.source->source_key, index);
}

SourceRenderResult<void> PaintSink::apply_stack_command(const PaintCommand& command) {
  // The cases are positions in the PaintCommand variant: 2 and 3 push and pop a transform, 4 and 5
  // push and pop a clip. Reordering the variant would silently change what they match. Each case
  // finishes its checks before it changes anything.
  switch (command.kind.index()) {
    case 2: {
      if (transform_stack_.size() >= pv::kStackLimit) return sink_limit("transform_stack_limit");
      const NumberList& t = std::get<PushTransform>(command.kind).transform;
      const auto composed = pv::compose_paint_transform(t, current_transform_);
      if (t.size() != 6 || !composed) return invalid_geometry("invalid generated transform");
      // The earlier transform is saved whole, so a pop restores it exactly and never needs an
      // inverse.
      transform_stack_.push_back(current_transform_);
      current_transform_ = *composed;
      return {};
    }
    case 3: {
      // A pop may undo only pushes made inside the current group. If the group opened at depth 2,
      // a pop at depth 3 is accepted and one at depth 2 is refused.
      const std::size_t saved = open_groups_.empty() ? 0 : open_groups_.back().transform_depth;
      if (transform_stack_.size() <= saved) return invalid_source("transform pop crosses group boundary");
      current_transform_ = transform_stack_.back();
      transform_stack_.pop_back();
      return {};
    }
    case 4: {
      const auto rect = pv::check_rect_mil(std::get<PushClip>(command.kind).rect_mil, "/rect_mil");
      if (!rect) return invalid_geometry("invalid generated clip");
      if (!((*rect)[2] >= (*rect)[0] && (*rect)[3] >= (*rect)[1])) return invalid_geometry("unordered generated clip");
      if (clip_depth_ >= pv::kStackLimit) return sink_limit("clip_stack_limit");
      // Only the depth is kept. Bounds are computed from the command and the transform alone, so a
      // clip does not shrink the extent of later drawings.
      ++clip_depth_;
      return {};
    }
    case 5: {
      const std::uint64_t saved = open_groups_.empty() ? 0 : open_groups_.back().clip_depth;
      if (clip_depth_ <= saved) return invalid_source("clip pop crosses group boundary");
      --clip_depth_;
      return {};
    }
    default: return {};
  }
}

// The single place where commands are appended. It runs every check first and changes the sink
// only afterwards, so a refused command leaves the totals and stacks untouched. The cost must come
// without the points for bounds rectangles, which are added here. The reserved argument is the
// byte count to hold back for a group's closing, and source_size, when given, receives the size of
// the command's source if one was known or measured.
SourceRenderResult<void> PaintSink::push_command(PaintCommand command, PaintCost cost, std::uint64_t reserved,
                                                 std::optional<pv::MeasuredSource>* source_size) {
  if (cost.commands != 1) return invalid_geometry("single command cost differs");
  // Uses the transform in force before this command; a PushTransform takes effect only in
  // apply_stack_command below.
  const auto bounds = pv::paint_command_bounds(command, current_transform_);
  if (!bounds) return invalid_geometry("invalid generated control bounds");
  if (!bounds->empty) {
    // The same charge as in check_cost_with_bounds, made only when the command really has bounds.
    // Once the scene and all open groups have content it is zero, until another group opens.
    const std::uint64_t rectangles = (scene_bounds_.empty ? 1 : 0) + totals_.pending_group_bounds;
    if (rectangles > UINT64_MAX / 4 || cost.geometry_points > UINT64_MAX - rectangles * 4) {
      return sink_limit("geometry_point_limit");
    }
    cost.geometry_points += rectangles * 4;
  }
  const PaintCost& used = totals_.used;
  if (!(commands_.size() < command_room(totals_.reserved_commands))) return sink_limit("command_limit");
  if (!fits(pv::kGeometryPointLimit, used.geometry_points, cost.geometry_points)) {
    return sink_limit("geometry_point_limit");
  }
  if (!fits(pv::kUtf16UnitLimit, totals_.reserved_utf16_units, cost.utf16_units, used.utf16_units)) {
    return sink_limit("utf16_unit_limit");
  }
  if (!fits(pv::kStyleElementLimit, used.style_elements, cost.style_elements)) return sink_limit("style_element_limit");

  const std::size_t kind = command.kind.index();
  pv::SourceSizes source_sizes;
  // Positions 2 to 5 are the transform and clip commands, and 6 upward are drawings. Group
  // commands skip both branches, which is what lets the root open before any group exists and
  // close after its own record is gone.
  if (kind >= 2 && kind <= 5) {
    if (open_groups_.empty()) return invalid_source("command is outside the root");
  } else if (kind >= 6) {
    const SharedPaintSource& own = *command_source(command);
    if (!(own == current_group_source())) return invalid_source("draw source differs from identity boundary");
    if (open_groups_.empty()) return invalid_source("command is outside the root");
    // The source is the boundary's own, measured already when the group has drawn before.
    source_sizes.known = open_groups_.back().boundary_source_size;
  }

  const std::uint64_t index = commands_.size();
  pv::CanonicalSizeCounter counter({pv::PathSegment::member("commands"), pv::PathSegment::element(index)}, 2);
  if (auto r = pv::account_paint_command(command, counter, &source_sizes); !r) return validation(std::move(r.error()));
  // The cost was worked out by the caller and the count comes from the command itself. Requiring
  // them to agree keeps earlier limit checks meaningful and exposes a cost function that has
  // drifted from the command's contents.
  if (counter.utf16_total != cost.utf16_units) return invalid_geometry("generated UTF16 cost differs");
  // Every command after the first takes one more byte to separate it from the one before.
  const std::uint64_t bytes = counter.byte_total + (index > 0 ? 1 : 0);
  const auto entries = command_extension_entries(command, index);
  if (!entries) return platform::forward_error(entries);
  // Tests the sum for wrapping before it is formed. The reserved bytes are included, so a group
  // opens only if its closing fits as well.
  if (bytes > UINT64_MAX - reserved ||
      !fits(pv::kCanonicalByteLimit, totals_.canonical_bytes, totals_.reserved_canonical_bytes, bytes + reserved)) {
    return sink_limit("canonical_byte_limit");
  }
  if (!fits(pv::kExtensionEntryLimit, totals_.extension_entries, *entries)) return sink_limit("extension_entry_limit");
  const auto* group = std::get_if<BeginGroup>(&command.kind);
  if (group != nullptr) {
    if (auto r = check_group_source_identity(*group); !r) return r;
  }
  const bool image = std::holds_alternative<DrawImage>(command.kind);
  const bool pattern = has_pattern_brush(command);
  if (image && totals_.image_occurrences + 1 > pv::kOccurrenceLimit) return sink_limit("image_occurrence_limit");
  if (pattern && totals_.pattern_occurrences + 1 > pv::kOccurrenceLimit) return sink_limit("pattern_occurrence_limit");
  // This has to be the last check, because on success it has already changed the transform or clip
  // state. A failure after it would leave that state changed with no command stored.
  if (auto r = apply_stack_command(command); !r) return r;

  // Every check has passed; from here nothing fails.
  if (group != nullptr) register_group_source(*group, index);
  totals_.canonical_bytes += bytes;
  totals_.reserved_canonical_bytes += reserved;
  totals_.extension_entries += *entries;
  totals_.image_occurrences += image ? 1 : 0;
  totals_.pattern_occurrences += pattern ? 1 : 0;
  if (!bounds->empty) {
    scene_bounds_.unite(*bounds);
    open_groups_.back().bounds.unite(*bounds);
    // Walks outward from the innermost group and stops at the first one already marked. A group is
    // marked together with all those around it, so everything beyond that point is marked too.
    // After the walk no open group is pending, which is why the count can be set to zero.
    for (auto it = open_groups_.rbegin(); it != open_groups_.rend() && !it->has_content; ++it) it->has_content = true;
    totals_.pending_group_bounds = 0;
  }
  totals_.used.geometry_points += cost.geometry_points;
  totals_.used.utf16_units += cost.utf16_units;
  totals_.used.style_elements += cost.style_elements;
  commands_.push_back(std::move(command));
  // Remembers the size for this group, so that its next drawing can reuse it through
  // source_sizes.known.
  if (kind >= 6 && source_sizes.measured) open_groups_.back().boundary_source_size = source_sizes.measured;
  if (source_size != nullptr) *source_size = source_sizes.known ? source_sizes.known : source_sizes.measured;
  return {};
}

// Copies the stacks, bounds and totals, but keeps only a count for the commands. The source
// registry is not saved either; rollback_to_checkpoint works out which entries to drop.
SinkCheckpoint PaintSink::checkpoint() const {
  return SinkCheckpoint{commands_.size(), open_groups_, transform_stack_, current_transform_,
                        clip_depth_,      scene_bounds_, totals_};
}

SourceRenderResult<void> PaintSink::rollback_to_checkpoint(SinkCheckpoint checkpoint) {
  // Every group open at the checkpoint must still be open, recognised by its opening index. This
  // also means that no opening command that survives has had its bounds filled in since. Groups
  // opened later may be open or closed, as they are discarded either way.
  bool same_groups = commands_.size() >= checkpoint.command_count &&
                     open_groups_.size() >= checkpoint.open_groups.size();
  for (std::size_t i = 0; same_groups && i < checkpoint.open_groups.size(); ++i) {
    same_groups = open_groups_[i].opening_index == checkpoint.open_groups[i].opening_index;
  }
  if (!same_groups) return invalid_source("source checkpoint crossed its owning group");
  // This must run before the list is cut, because it reads the keys from the commands being
  // dropped. A key first used before the checkpoint has a lower index and stays registered.
  for (std::size_t i = checkpoint.command_count; i < commands_.size(); ++i) {
    const auto* group = std::get_if<BeginGroup>(&commands_[i].kind);
    if (group == nullptr || !group->source) continue;
    const auto found = source_registry_.find(group->source->source_key);
    if (found != source_registry_.end() && found->second >= checkpoint.command_count) source_registry_.erase(found);
  }
  commands_.resize(checkpoint.command_count);
  open_groups_ = std::move(checkpoint.open_groups);
  transform_stack_ = std::move(checkpoint.transform_stack);
  current_transform_ = checkpoint.current_transform;
  clip_depth_ = checkpoint.clip_depth;
  scene_bounds_ = checkpoint.scene_bounds;
  totals_ = checkpoint.totals;
  return {};
}

// Closes a Source group if it holds anything, and removes it without trace if it is empty. The
// checkpoint must have been taken directly before that group was opened.
SourceRenderResult<void> PaintSink::close_source_leaf(SinkCheckpoint checkpoint) {
  if (open_groups_.empty()) return invalid_source("native source leaf has no owning group");
  const OpenGroup& leaf = open_groups_.back();
  const auto* group = leaf.opening_index < commands_.size() ? std::get_if<BeginGroup>(&commands_[leaf.opening_index].kind)
                                                           : nullptr;
  // Exactly one more group must be open than at the checkpoint, and its opening must be the first
  // command stored after it. Otherwise a rollback could discard commands that do not belong to the
  // leaf.
  if (open_groups_.size() != checkpoint.open_groups.size() + 1 || leaf.opening_index != checkpoint.command_count ||
      group == nullptr || group->role != PaintGroupKind::Source) {
    return invalid_source("native source leaf crossed its owning group");
  }
  if (commands_.size() != leaf.opening_index + 1 || leaf.child_count != 0) return end_group();
  // Only the opening command exists, so going back removes it, releases its reservations and
  // restores the parent's child count; the next child then reuses the same number.
  return rollback_to_checkpoint(std::move(checkpoint));
}

// Turns the sink into the finished document and consumes it. The resources must arrive sorted by
// id; they are checked and charged one by one against the totals the commands have already used.
SourceRenderResult<PaintIrDocument> PaintSink::finish_document(std::vector<PaintResource> resources) && {
  if (!open_groups_.empty() || !transform_stack_.empty() || clip_depth_ != 0 || totals_.reserved_commands != 0 ||
      totals_.reserved_utf16_units != 0 || totals_.reserved_canonical_bytes != 0) {
    return invalid_source("generated paint stacks are unclosed");
  }
  if (commands_.size() <= 1) return invalid_source("generated scene has no spanning root");
  if (!header_) return invalid_source("generated scene header is missing");
  PaintIrDocument document = std::move(*header_);
  // Moving out of an optional leaves it holding a value, so the reset is what makes a later call
  // report a missing header.
  header_.reset();

  constexpr std::uint64_t kResourceCount = 1024;
  // The decoded limit is 128 MiB and the encoded limit 32 MiB, each for all resources together.
  constexpr std::uint64_t kDecodedBytes = 134217728;
  constexpr std::uint64_t kEncodedBytes = 33554432;
  std::uint64_t decoded_sum = 0;
  std::uint64_t encoded_sum = 0;
  std::string_view previous;
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const PaintResource& r = resources[i];
    // Strictly rising order also rules out duplicates, and an empty first id as well, since the
    // comparison starts from an empty view.
    if (!(std::string_view(r.id) > previous)) return invalid_source("generated resource IDs are not sorted and unique");
    previous = r.id;
    const auto length = core::checked_rgba8_byte_len(static_cast<std::uint64_t>(r.width_px),
                                                     static_cast<std::uint64_t>(r.height_px));
    if (!length) return invalid_geometry("invalid generated image dimensions");
    // The sign is tested before the cast, which would turn a negative size into a very large one.
    if (r.decoded_rgba_bytes < 0 || static_cast<std::uint64_t>(r.decoded_rgba_bytes) != *length) {
      return invalid_geometry("generated decoded image size differs");
    }
    if (r.encoded_bytes < 0) return invalid_geometry("negative generated image size");
    const auto decoded = static_cast<std::uint64_t>(r.decoded_rgba_bytes);
    const auto encoded = static_cast<std::uint64_t>(r.encoded_bytes);
    if (decoded_sum > UINT64_MAX - decoded) return sink_limit("resource_decoded_byte_limit");
    if (decoded_sum + decoded > kDecodedBytes || resources.size() > kResourceCount ||
        !fits(kEncodedBytes, encoded_sum, encoded)) {
      return sink_limit("resource_budget");
    }
    pv::CanonicalSizeCounter counter({pv::PathSegment::member("resources"), pv::PathSegment::element(i)}, 2);
    if (auto a = pv::account_paint_resource(r, counter); !a) return validation(std::move(a.error()));
    decoded_sum += decoded;
    encoded_sum += encoded;
    pv::PaintValidationBudget budget;
    const auto entries = pv::validate_paint_extensions(r.extensions, "/extensions", budget);
    if (!entries) {
      pv::PaintValidationError error = entries.error();
      std::string path = "/resources/";
      path += core::json_integer_text(static_cast<std::uint64_t>(i)).view();
      // Puts the resource's position in front of the validator's path: "/extensions/a" in the
      // third resource becomes "/resources/2/extensions/a".
      error.path = path + error.path;
      return validation(std::move(error));
    }
    const std::uint64_t bytes = counter.byte_total + (i > 0 ? 1 : 0);
    const PaintCost& used = totals_.used;
    if (commands_.size() > pv::kCommandLimit) return sink_limit("command_limit");
    if (used.geometry_points > pv::kGeometryPointLimit) return sink_limit("geometry_point_limit");
    // No reserved amount is needed here or for the bytes below, since the check at the top proved
    // that nothing is still reserved.
    if (!fits(pv::kUtf16UnitLimit, used.utf16_units, counter.utf16_total)) return sink_limit("utf16_unit_limit");
    if (used.style_elements > pv::kStyleElementLimit) return sink_limit("style_element_limit");
    if (!fits(pv::kCanonicalByteLimit, totals_.canonical_bytes, bytes)) return sink_limit("canonical_byte_limit");
    if (!fits(pv::kExtensionEntryLimit, totals_.extension_entries, *entries)) return sink_limit("extension_entry_limit");
    totals_.used.utf16_units += counter.utf16_total;
    totals_.canonical_bytes += bytes;
    totals_.extension_entries += *entries;
  }
  const std::optional<pv::Rect> box = scene_bounds_.empty ? std::nullopt : std::optional<pv::Rect>(scene_bounds_.box);
  // The scene's bounds are final only now, so their bytes are charged here. The header was counted
  // while they were still absent.
  const auto size = pv::measure_optional_rect({pv::PathSegment::member("geometry_bounds_mil")}, 1, box);
  if (!size) return validation(size.error());
  if (auto r = add_bounds_bytes(size->bytes); !r) return platform::forward_error(r);
  if (box) document.geometry_bounds_mil = NumberList(box->begin(), box->end());
  document.commands = std::move(commands_);
  // The resources must be in the document before the drawing commands are validated, because the
  // index used there is built from document.resources.
  document.resources = std::move(resources);
  // The sink made the document's structure, identities, sources and bounds itself and held them
  // to their rules as each command was added; each drawing command's own content is proved here,
  // once, against the resources it draws, so that a writer of the finished document need not
  // prove it again.
  if (auto drawn = pv::validate_drawing_commands(document, pv::PaintResourceIndex(document.resources)); !drawn) {
    return validation(std::move(drawn.error()));
  }
  return document;
}

// Offers a used command list for the next sink on the calling thread. The roomier of the two lists
// is kept; clear destroys the commands but leaves the capacity.
void PaintSink::give_back_commands(std::vector<PaintCommand> commands) {
  if (commands.capacity() <= spare_commands.capacity()) return;
  commands.clear();
  spare_commands = std::move(commands);
}

void PaintSink::make_command_room(std::uint64_t commands) {
  // Must be called before set_header, which takes the spare list. A request beyond max_size is
  // ignored, and so is a failed allocation: the room only saves time, and the list can still grow
  // later.
  if (commands <= spare_commands.capacity() || commands > spare_commands.max_size()) return;
  (void)platform::try_allocating([&] { spare_commands.reserve(static_cast<std::size_t>(commands)); });
}

SourceRenderResult<PaintCost> polygons_command_cost(std::uint64_t points, const FilledPaint& paint,
                                                    const PaintSink& sink) {
  // Uses the source of the current group, because push_command accepts a drawing only with that
  // source and only if its declared text cost matches.
  auto style = filled_paint_cost(paint);
  if (!style) return style;
  return draw_polygons_cost(points, *style, sink.current_group_source(), {});
}

}  // namespace norvex::schematic

namespace norvex::schematic {

namespace {

std::unexpected<SourceRenderError> tail_refusal(std::string_view reason) {
  return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{reason}});
}

}  // namespace

// Requires the innermost group to be a Source group whose source is null or of kind Component,
// with no transform or clip from inside it still pushed. A marker moved to the front of the group
// is therefore drawn under the same transform and clip as before.
SourceRenderResult<void> PaintSink::check_junction_tail_owner() const {
  if (open_groups_.empty()) return tail_refusal("component junction tail has no owning group");
  const OpenGroup& owner = open_groups_.back();
  const auto* opening = owner.opening_index < commands_.size()
                            ? std::get_if<paint_ir::BeginGroup>(&commands_[owner.opening_index].kind)
                            : nullptr;
  if (opening == nullptr) return tail_refusal("component junction owner opening differs");
  const bool component_source =
      !opening->source || opening->source->record_kind == paint_ir::PaintRecordKind::Component;
  if (opening->role != paint_ir::PaintGroupKind::Source || !component_source ||
      owner.transform_depth != transform_stack_.size() || owner.clip_depth != clip_depth_) {
    return tail_refusal("component junction owning scope differs");
  }
  return {};
}

// Moves the rounded rectangles at the end of the group in front of its child groups. With the
// opening at 10, children at 11 to 16 and tail_begin 17 of 19 commands, the two markers move to 11
// and 12 and the children to 13 to 18. The totals stay as they are, since the same commands
// remain.
SourceRenderResult<void> PaintSink::move_junction_tail_first(std::uint64_t tail_begin) {
  if (auto owned = check_junction_tail_owner(); !owned) return owned;
  const OpenGroup& owner = open_groups_.back();
  const std::uint64_t m = owner.opening_index + 1;
  const std::uint64_t i = tail_begin;
  const std::uint64_t f = commands_.size();
  if (m > i || i > f) return tail_refusal("component junction tail crossed an active group");
  // The records of open groups hold command indexes that are not adjusted here, so none may point
  // into the range being moved. The owner itself passes, as its opening lies just before that
  // range.
  for (const OpenGroup& group : open_groups_) {
    if (group.opening_index >= m || (group.identity_boundary && *group.identity_boundary >= m)) {
      return tail_refusal("component junction tail crossed an active group");
    }
  }
  const auto& source = std::get<paint_ir::BeginGroup>(commands_[owner.opening_index].kind).source;
  for (std::uint64_t k = i; k < f; ++k) {
    const auto* dot = std::get_if<paint_ir::DrawRoundedRectangle>(&commands_[k].kind);
    if (dot == nullptr) return tail_refusal("component junction tail is not marker Items");
    if (dot->source != source) return tail_refusal("component junction marker Source differs");
  }
  // Between the opening and the tail there may be only complete child groups. Any command directly
  // under the owner is refused, because the move would change its order relative to the markers.
  std::uint64_t depth = 0;
  for (std::uint64_t k = m; k < i; ++k) {
    const auto& kind = commands_[k].kind;
    if (std::holds_alternative<paint_ir::BeginGroup>(kind)) {
      ++depth;
    } else if (std::holds_alternative<paint_ir::EndGroup>(kind)) {
      if (depth == 0) return tail_refusal("component child group range underflow");
      --depth;
    } else if (depth == 0) {
      return tail_refusal("component junction range contains other owner Items");
    }
  }
  if (depth != 0) return tail_refusal("component child group range is incomplete");
  // An empty tail is accepted, but only after the owner and its children have passed the same
  // checks.
  if (f == i) return {};
  const std::uint64_t shift = f - i;
  for (std::uint64_t k = m; k < i; ++k) {
    const auto* group = std::get_if<paint_ir::BeginGroup>(&commands_[k].kind);
    if (group == nullptr || !group->source) continue;
    const auto found = source_registry_.find(group->source->source_key);
    if (found != source_registry_.end() && found->second == k) found->second = k + shift;
  }
  // One rotation: every command is moved once.
  std::rotate(commands_.begin() + static_cast<std::ptrdiff_t>(m), commands_.begin() + static_cast<std::ptrdiff_t>(i),
              commands_.begin() + static_cast<std::ptrdiff_t>(f));
  return {};
}

}  // namespace norvex::schematic
