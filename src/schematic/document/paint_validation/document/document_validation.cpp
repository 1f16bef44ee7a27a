/*
 * Checks a paint document by walking its commands once in written order and stopping at the first
 * rule that fails. A State carries the transforms, the clip depth, the open groups, the identities
 * seen and the budget from one command to the next. validate_command changes that state for group,
 * transform and clip commands; a drawing goes through draw_rules, and its bounds then join those
 * of the group around it. At a group's end its bounds join its parent's, and the outermost group's
 * become the document's. validate_drawing_commands applies draw_rules alone.
 */
#include "schematic/document/paint_validation/document/document_validation.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "core/json_number.hpp"
#include "core/unicode_text.hpp"
#include "schematic/document/paint_validation/document/geometry_bounds.hpp"
#include "schematic/document/paint_validation/identity/source_identity.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::paint_validation {

namespace {

using namespace paint_ir;

// One group that is still open. `opening` and `boundary` point into the document's commands, so
// the document must stay unmoved and unchanged while the walk runs.
struct Frame {
  AnalyticBounds content;
  const BeginGroup* opening = nullptr;
  std::uint64_t opening_index = 0;
  std::uint64_t child_counter = 0;
  // The transform and clip depths when the group opened. Pops inside the group may not go below
  // them, and its end must find them unchanged.
  std::size_t transform_depth = 0;
  std::uint64_t clip_depth = 0;
  const SharedPaintSource* boundary = nullptr;  // null pointer: no boundary
};

struct State {
  Affine transform = kIdentityAffine;
  // Holds the transforms to go back to, not the current one, so its size is the number of pushes
  // still open.
  std::vector<Affine> transform_stack;
  std::uint64_t clip_depth = 0;
  std::vector<Frame> frames;
  AnalyticBounds document_bounds;
  std::unordered_set<std::string> occurrences;
  SourceValidationState sources;
  PaintValidationBudget budget;
};

std::unexpected<PaintValidationError> doc_structure(std::string path, std::string_view reason) {
  return invariant(std::move(path), reason, PaintValidationClass::Structure);
}
std::unexpected<PaintValidationError> doc_geometry(std::string path, std::string_view reason) {
  return invariant(std::move(path), reason, PaintValidationClass::Geometry);
}
// Gives a failure another class but keeps its reason and path, so that a bad point is reported as
// Point whatever class the check gave it. A passed value is dropped.
template <class T>
PaintValidationResult<> as_class(const PaintValidationResult<T>& result, PaintValidationClass error_class) {
  if (result) return {};
  PaintValidationError error = result.error();
  error.error_class = error_class;
  return std::unexpected(std::move(error));
}

// DerivedSource is the one kind allowed in two passes, Ordinary and TransparentBack. Root is
// allowed in Ordinary only.
bool allowed_role_pass(PaintGroupKind role, PaintPass pass) {
  switch (pass) {
    case PaintPass::Ordinary:
      return role == PaintGroupKind::Root || role == PaintGroupKind::Document || role == PaintGroupKind::DocumentItems ||
             role == PaintGroupKind::Source || role == PaintGroupKind::DerivedSource ||
             role == PaintGroupKind::Synthetic || role == PaintGroupKind::EditorArtwork;
    case PaintPass::Background: return role == PaintGroupKind::Background;
    case PaintPass::TransparentBack:
      return role == PaintGroupKind::DerivedSource || role == PaintGroupKind::TransparentBack;
  }
  return false;
}

// A group of these kinds sets the source that drawings inside it must carry. The other kinds pass
// on what the group around them set, and may hold no source of their own.
bool is_identity_boundary(PaintGroupKind role) {
  return role == PaintGroupKind::Source || role == PaintGroupKind::DerivedSource || role == PaintGroupKind::Synthetic;
}

bool has_non_white_space(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (!core::is_unicode_white_space(core::next_code_point(text, pos))) return true;
  }
  return false;
}

// Finiteness is tested on its own because infinity would pass the comparison with zero.
PaintValidationResult<> positive(double value, std::string path) {
  if (std::isfinite(value) && value > 0) return {};
  return doc_geometry(std::move(path), "value must be finite and positive");
}

PaintValidationResult<> begin_group(State& s, const BeginGroup& g, std::uint64_t index) {
  // Identities follow the nesting: the root is group:0, its second direct child group:0.1, and the
  // first child of that one group:0.1.0. The parent's counter never goes back, so numbers aren't
  // reused after a child ends.
  std::string expected = "group:0";
  if (!s.frames.empty()) {
    Frame& parent = s.frames.back();
    expected = parent.opening->occurrence_id;
    expected += '.';
    expected += core::json_integer_text(parent.child_counter).view();
    ++parent.child_counter;
  }
  // After the root has closed, another outermost group would again be expected to be group:0. The
  // failed insert is what refuses it, so identities must stay in the set when their groups end.
  if (g.occurrence_id != expected || !s.occurrences.insert(g.occurrence_id).second) {
    return doc_structure("/occurrence_id", "invalid structural occurrence identity");
  }
  if (s.sources.keys.size() + s.occurrences.size() > kIdentityLimit) return limit_failure("identity_limit");
  // The second half ties the root role to an empty stack both ways: the outermost group must be
  // the root, and no nested group may be one.
  if (!allowed_role_pass(g.role, g.paint_pass) || ((g.role == PaintGroupKind::Root) != s.frames.empty())) {
    return doc_structure("/role", "invalid group role/pass or root role");
  }
  if (!is_identity_boundary(g.role) && g.source) return doc_structure("/source", "structural group source must be null");
  std::string name = "root";
  // Other names have four parts, group kind, pass, record kind and source role, so a group without
  // a source ends in none/none.
  if (g.role != PaintGroupKind::Root) {
    name = group_kind_wire_name(g.role);
    name += '/';
    name += paint_pass_wire_name(g.paint_pass);
    name += '/';
    name += g.source ? record_kind_wire_name(g.source->record_kind) : "none";
    name += '/';
    name += g.source ? group_role_wire_name(g.source->role) : "none";
  }
  if (g.name != name) return doc_structure("/name", "group name is not source-derived");
  if (g.bounds_mil) {
    if (auto r = check_ordered_rect_mil(*g.bounds_mil, false, "/bounds_mil"); !r) return platform::forward_error(r);
    if (auto r = s.budget.add_geometry_points(4); !r) return r;
  }
  if (s.frames.size() >= kStackLimit) return limit_failure("group_stack_limit");
  Frame frame;
  frame.opening = &g;
  frame.opening_index = index;
  frame.transform_depth = s.transform_stack.size();
  frame.clip_depth = s.clip_depth;
  // A boundary group without a source still takes the place of the outer one, so drawings inside
  // it must carry no source either.
  if (is_identity_boundary(g.role)) {
    frame.boundary = &g.source;
  } else if (!s.frames.empty()) {
    frame.boundary = s.frames.back().boundary;
  }
  s.frames.push_back(frame);
  return {};
}

PaintValidationResult<> end_group(State& s, const EndGroup& g) {
  if (s.frames.empty()) return doc_structure("", "group stack underflow");
  // A copy, because pop_back destroys the frame while it is still needed below.
  const Frame frame = s.frames.back();
  s.frames.pop_back();
  if (frame.opening->occurrence_id != g.occurrence_id || frame.transform_depth != s.transform_stack.size() ||
      frame.clip_depth != s.clip_depth) {
    return doc_structure("", "group span or state depths are unbalanced");
  }
  if (auto r = check_supplied_bounds(frame.opening->bounds_mil, frame.content, "/bounds_mil"); !r) {
    // The bounds were written on the opening command, so the failure names that one. With the
    // index set here, of_command leaves the path alone.
    r.error().command_index = frame.opening_index;
    r.error().path = command_path(frame.opening_index, "/bounds_mil");
    return r;
  }
  // Handing the bounds up at each end makes an outer group cover what was drawn inside it at any
  // depth.
  if (s.frames.empty()) {
    s.document_bounds = frame.content;
  } else {
    s.frames.back().content.unite(frame.content);
  }
  return {};
}

// Checks the values a drawing holds by itself. It uses nothing of the state but the budget, which
// is why validate_drawing_commands can call it with a fresh State and no groups. Other command
// kinds pass unchecked.
PaintValidationResult<> draw_rules(State& s, const PaintCommand& command, const PaintResourceIndex& resources) {
  auto& budget = s.budget;
  return std::visit(
      [&](const auto& k) -> PaintValidationResult<> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, DrawLines>) {
          if (k.points_mil.size() < 2) return doc_geometry("/points_mil", "line requires two points");
          if (auto r = budget.add_geometry_points(k.points_mil.size()); !r) return r;
          for (const NumberList& p : k.points_mil) {
            if (auto r = as_class(check_point_mil(p, "/points_mil"), PaintValidationClass::Point); !r) return r;
          }
          return validate_stroke(k.stroke, budget);
        } else if constexpr (std::is_same_v<K, DrawArc> || std::is_same_v<K, DrawEllipse>) {
          if (auto r = as_class(check_point_mil(k.center_mil, "/center_mil"), PaintValidationClass::Point); !r) return r;
          if (auto r = positive(k.width_mil, "/width_mil"); !r) return r;
          if (auto r = positive(k.height_mil, "/height_mil"); !r) return r;
          if constexpr (std::is_same_v<K, DrawArc>) {
            // The start is half open, so 360 has to be given as 0, while a full turn of 360 either
            // way is allowed as sweep. The negated test also refuses NaN, for which these
            // comparisons are false.
            if (!(k.start_degree >= 0 && k.start_degree < 360 && std::fabs(k.sweep_degree) <= 360)) {
              return doc_geometry("", "arc angles are not canonical");
            }
          }
          if (auto r = budget.add_geometry_points(1); !r) return r;
          if constexpr (std::is_same_v<K, DrawArc>) {
            return validate_stroke(k.stroke, budget);
          } else {
            return validate_paint(k.paint, resources, budget);
          }
        } else if constexpr (std::is_same_v<K, DrawPolygons>) {
          for (const PointList& figure : k.figures_mil) {
            if (figure.size() < 3) return doc_geometry("/figures_mil", "polygon figure requires three points");
            if (auto r = budget.add_geometry_points(figure.size()); !r) return r;
            // Sizes are checked for the whole figure before the next loop reads p[0] and p[1]. A
            // wrong size anywhere in the figure is thus reported ahead of a nonfinite value.
            for (const NumberList& p : figure) {
              if (p.size() != 2) {
                return invariant("/figures_mil", "point requires two coordinates", PaintValidationClass::Point);
              }
            }
            for (const NumberList& p : figure) {
              if (!std::isfinite(p[0]) || !std::isfinite(p[1])) {
                return invariant("/figures_mil", "nonfinite analytic value", PaintValidationClass::Point);
              }
            }
            // A figure may not end on its first point once it has three distinct points. (0,0),
            // (1,0), (1,1), (0,0) is refused, while (0,0), (1,0), (0,0) has two and passes.
            // Stopping at the third keeps the `distinct` list short.
            if (figure.front() == figure.back()) {
              std::vector<const NumberList*> distinct;
              for (const NumberList& p : figure) {
                if (std::none_of(distinct.begin(), distinct.end(), [&](const NumberList* d) { return *d == p; })) {
                  distinct.push_back(&p);
                  if (distinct.size() > 2) return doc_geometry("/figures_mil", "polygon repeats its first point");
                }
              }
            }
          }
          return validate_filled_paint(k.paint, resources, budget);
        } else if constexpr (std::is_same_v<K, DrawRoundedRectangle>) {
          const auto rect = check_ordered_rect_mil(k.rect_mil, false, "/rect_mil");
          if (!rect) return platform::forward_error(rect);
          const auto [l, b, r, t] = *rect;
          if (!rounded_radius_fits(k.radius_x_mil, l, r)) return doc_geometry("/radius_x_mil", "invalid rounded radius");
          if (!rounded_radius_fits(k.radius_y_mil, b, t)) return doc_geometry("/radius_y_mil", "invalid rounded radius");
          if (auto res = budget.add_geometry_points(4); !res) return res;
          return validate_paint(k.paint, resources, budget);
        } else if constexpr (std::is_same_v<K, DrawText>) {
          if (auto r = as_class(check_point_mil(k.anchor_mil, "/anchor_mil"), PaintValidationClass::Point); !r) return r;
          if (auto r = budget.add_geometry_points(1); !r) return r;
          const PaintFont& f = k.font;
          if (!has_non_white_space(f.family)) {
            return doc_geometry("/font/family", "font family contains no non-whitespace scalar");
          }
          if (f.localized_family && !has_non_white_space(*f.localized_family)) {
            return doc_geometry("/font/localized_family", "localized family contains no non-whitespace scalar");
          }
          if (auto r = positive(f.size_mil, "/font/size_mil"); !r) return r;
          if (!(f.line_space_ratio >= 0 && f.line_space_ratio < 1)) {
            return doc_geometry("/font/line_space_ratio", "font line-space ratio is outside [0,1)");
          }
          if (f.fixed_device_size_px) {
            if (auto r = positive(*f.fixed_device_size_px, "/font/fixed_device_size_px"); !r) return r;
          }
          if (auto r = budget.add_style_elements(1); !r) return r;
          if (auto r = validate_paint_extensions(f.extensions, "/font/extensions", budget); !r) {
            return platform::forward_error(r);
          }
          return validate_brush(k.brush, resources, budget);
        } else if constexpr (std::is_same_v<K, DrawImage>) {
          if (auto r = check_ordered_rect_mil(k.destination_mil, true, "/destination_mil"); !r) {
            return platform::forward_error(r);
          }
          const auto crop = check_ordered_rect_mil(k.source_pixel, true, "/source_pixel");
          if (!crop) return platform::forward_error(crop);
          const PaintResourceIndex::Entry* resource = resources.find(k.resource_id);
          if (resource == nullptr) {
            return invariant("/resource_id", "image resource does not resolve", PaintValidationClass::Resource);
          }
          const auto [left, top, right, bottom] = *crop;
          // For a 640 by 480 image, a crop of 0, 0, 640, 480 just fits and a right edge of 641 is
          // refused. The resource has to be found first, as its size sets the limits.
          if (!(left >= 0 && top >= 0 && right <= static_cast<double>(resource->width_px) &&
                bottom <= static_cast<double>(resource->height_px))) {
            return invariant("/source_pixel", "image crop exceeds resource", PaintValidationClass::Resource);
          }
          if (auto r = check_opacity(k.opacity, "/opacity"); !r) return r;
          if (auto r = budget.add_geometry_points(8); !r) return r;
          return budget.add_image_occurrence();
        } else {
          return {};
        }
      },
      command.kind);
}

PaintValidationResult<> validate_command(State& s, const PaintCommand& command, std::uint64_t index,
                                         const PaintResourceIndex& resources) {
  if (auto r = validate_paint_extensions(command.extensions, "/extensions", s.budget); !r) {
    return platform::forward_error(r);
  }
  const SharedPaintSource* source = command_source(command);
  if (source != nullptr && *source) {
    if (auto r = validate_command_source(s.sources, **source, index, s.occurrences.size(), s.budget); !r) return r;
  }
  // These numbers are positions in the kind variant, so a change in the order of its alternatives
  // has to be carried over here and to the first and last command test in
  // validate_paint_ir_document.
  switch (command.kind.index()) {
    case 0: return begin_group(s, std::get<BeginGroup>(command.kind), index);
    case 1: return end_group(s, std::get<EndGroup>(command.kind));
    case 2: {
      if (s.transform_stack.size() >= kStackLimit) return limit_failure("transform_stack_limit");
      const NumberList& t = std::get<PushTransform>(command.kind).transform;
      if (t.size() != 6) return doc_geometry("/transform", "affine requires six coordinates");
      if (std::any_of(t.begin(), t.end(), [](double v) { return !std::isfinite(v); })) {
        return doc_geometry("/transform", "nonfinite analytic value");
      }
      const auto composed = compose_paint_transform(t, s.transform);
      if (!composed) return platform::forward_error(composed);
      // The old transform is saved only once the composition has succeeded, and the pop restores
      // this exact value instead of computing an inverse.
      s.transform_stack.push_back(s.transform);
      s.transform = *composed;
      return {};
    }
    case 3: {
      // The floor is the depth the innermost group opened at. If it opened with two saved
      // transforms, a pop needs at least three.
      const std::size_t saved = s.frames.empty() ? 0 : s.frames.back().transform_depth;
      if (s.transform_stack.size() <= saved) return doc_structure("", "transform pop crosses group boundary");
      s.transform = s.transform_stack.back();
      s.transform_stack.pop_back();
      return {};
    }
    case 4: {
      const auto rect = check_ordered_rect_mil(std::get<PushClip>(command.kind).rect_mil, false, "/rect_mil");
      if (!rect) return platform::forward_error(rect);
      if (s.clip_depth >= kStackLimit) return limit_failure("clip_stack_limit");
      // Clips are counted and their rectangles are not kept, so the bounds of later drawings
      // aren't cut down to them.
      ++s.clip_depth;
      return s.budget.add_geometry_points(4);
    }
    case 5: {
      const std::uint64_t saved = s.frames.empty() ? 0 : s.frames.back().clip_depth;
      if (s.clip_depth <= saved) return doc_structure("", "clip pop crosses group boundary");
      --s.clip_depth;
      return {};
    }
    default: break;
  }
  // A drawing command: its source is its innermost identity boundary's.
  const SharedPaintSource& own = *source;
  // Sources are compared by value. Outside all groups, or where the boundary has no source, the
  // drawing must have none; otherwise it must carry an equal one.
  bool matches = true;
  if (s.frames.empty()) {
    matches = !own;
  } else {
    const SharedPaintSource* boundary = s.frames.back().boundary;
    if (own) {
      matches = boundary != nullptr && *boundary && **boundary == *own;
    } else {
      matches = boundary == nullptr || !*boundary;
    }
  }
  if (!matches) {
    return invariant("/source", "draw source differs from its identity boundary", PaintValidationClass::Document);
  }
  // The rules run before the bounds are computed, so paint_command_bounds works on values whose
  // shape has been checked.
  if (auto r = draw_rules(s, command, resources); !r) return r;
  const auto bounds = paint_command_bounds(command, s.transform);
  if (!bounds) return platform::forward_error(bounds);
  // Tested ahead of frames.back(), which needs an open group. A drawing without a source gets this
  // far after the root has closed.
  if (s.frames.empty()) return doc_structure("", "draw is outside the outer root");
  s.frames.back().content.unite(*bounds);
  return {};
}

// A command's failure, its path made absolute unless it names its command already.
PaintValidationResult<> of_command(PaintValidationResult<> failure, std::size_t index) {
  if (!failure.error().command_index) {
    failure.error().command_index = index;
    failure.error().path = command_path(index, failure.error().path);
  }
  return failure;
}

}  // namespace

// Allows a radius up to half the side, plus a little for rounding. On a side from 0 to 100 half is
// 50 and the allowance on the doubled excess is the fixed 0.0015625: 50.0007 gives 0.0014 and
// passes, 50.001 gives 0.002 and fails. The part that grows with the coordinates takes over once
// their absolute values add up to more than about 26214.
bool rounded_radius_fits(double radius, double low, double high) {
  const double h = (high - low) * 0.5;
  // Written as a negation so that NaN is refused along with negative values.
  if (!(radius >= 0)) return false;
  if (radius <= h) return true;
  constexpr double kTwoPowMinus24 = 5.9604644775390625e-08;
  return (radius - h) * 2 <=
         std::max(std::fabs(high) * kTwoPowMinus24 + std::fabs(low) * kTwoPowMinus24, 0.001562500039472071);
}

PaintValidationResult<> validate_paint_ir_document(const PaintIrDocument& document,
                                                   const PaintResourceIndex& resources) {
  const auto& commands = document.commands;
  // The size test comes first because front() and back() need a command to read. Whether the two
  // belong to the same group is left to the walk.
  if (commands.size() < 2 || commands.front().kind.index() != 0 || commands.back().kind.index() != 1) {
    return doc_structure("/commands", "document requires a spanning outer root");
  }
  State s;
  if (document.viewport_mil) s.budget.geometry_points += 4;
  if (document.geometry_bounds_mil) s.budget.geometry_points += 4;
  if (auto r = validate_paint_extensions(document.extensions, "/extensions", s.budget); !r) {
    return platform::forward_error(r);
  }
  for (std::size_t i = 0; i < document.resources.size(); ++i) {
    std::string path = "/resources/";
    path += core::json_integer_text(static_cast<std::uint64_t>(i)).view();
    path += "/extensions";
    if (auto r = validate_paint_extensions(document.resources[i].extensions, path, s.budget); !r) {
      return platform::forward_error(r);
    }
  }
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (auto r = validate_command(s, commands[i], i, resources); !r) return of_command(std::move(r), i);
  }
  // Leftover groups, transforms or clips don't fail at this line; the finding is handed on
  // together with the document bounds, which are filled in when the outermost group ends.
  const bool closed = s.frames.empty() && s.transform_stack.empty() && s.clip_depth == 0;
  return validate_paint_sources(s.sources, closed, s.occurrences.size(), document.geometry_bounds_mil,
                                s.document_bounds);
}

// Runs draw_rules over the drawings alone, with one budget for all of them. Group nesting,
// sources, transforms and supplied bounds are not looked at, so a pass here says nothing about
// those.
PaintValidationResult<> validate_drawing_commands(const PaintIrDocument& document,
                                                  const PaintResourceIndex& resources) {
  State s;
  for (std::size_t i = 0; i < document.commands.size(); ++i) {
    const PaintCommand& command = document.commands[i];
    if (!is_drawing_command(command)) continue;
    if (auto r = draw_rules(s, command, resources); !r) return of_command(std::move(r), i);
  }
  return {};
}

}  // namespace norvex::schematic::paint_validation
