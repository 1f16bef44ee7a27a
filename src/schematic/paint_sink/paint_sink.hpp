#pragma once

// The one object through which every painter builds a drawing-command document. Takes the
// header and then, in drawing order, groups and commands with their costs; gives the finished
// document. Along the way it keeps one spanning root, properly nested groups with their final
// bounds, transforms and clips popped inside the group that pushed them, drawing sources equal
// to their identity boundary, one meaning per source key, and every fixed budget, counting in
// advance what the open groups need to close. A failed operation leaves the sink as it was.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/forward_error.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/paint_sink/accounting/paint_cost.hpp"
#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/document/paint_validation/paint_validation_error.hpp"

namespace norvex::schematic {

struct OpenGroup {
  paint_validation::AnalyticBounds bounds;
  std::optional<std::uint64_t> identity_boundary;
  // What the boundary's source adds to a command's canonical count, once it is measured: every
  // command drawn in the group carries that same source.
  std::optional<paint_validation::MeasuredSource> boundary_source_size;
  std::string occurrence_id;
  std::uint64_t child_count = 0;
  std::uint64_t reserved_utf16_units = 0;
  std::uint64_t reserved_canonical_bytes = 0;
  std::uint64_t opening_index = 0;
  std::size_t transform_depth = 0;
  std::uint64_t clip_depth = 0;
  bool has_content = false;
};

// The running totals of a sink, copied whole by a checkpoint.
struct PaintSinkTotals {
  PaintCost used;  // its command count unused: the command list's length serves
  std::uint64_t reserved_commands = 0;
  std::uint64_t reserved_utf16_units = 0;
  std::uint64_t reserved_canonical_bytes = 0;
  std::uint64_t pending_group_bounds = 0;
  std::uint64_t canonical_bytes = 0;
  std::uint64_t extension_entries = 0;
  std::uint64_t group_occurrences = 0;
  std::uint64_t image_occurrences = 0;
  std::uint64_t pattern_occurrences = 0;
};

// The state a sink returns to: the open groups and stacks and the totals, never the commands.
struct SinkCheckpoint {
  std::uint64_t command_count = 0;
  std::vector<OpenGroup> open_groups;
  std::vector<paint_validation::Affine> transform_stack;
  paint_validation::Affine current_transform = paint_validation::kIdentityAffine;
  std::uint64_t clip_depth = 0;
  paint_validation::AnalyticBounds scene_bounds;
  PaintSinkTotals totals;
};

class PaintSink {
 public:
  static SourceRenderResult<PaintSink> set_header(paint_ir::PaintIrDocument header);

  SourceRenderResult<void> begin_group(paint_ir::PaintGroupKind kind, paint_ir::PaintPass pass,
                                       paint_ir::SharedPaintSource source);
  SourceRenderResult<void> end_group();
  // With `source_size`, what the command's source added to its canonical count when that was
  // measured.
  SourceRenderResult<void> push_command(paint_ir::PaintCommand command, PaintCost cost, std::uint64_t reserved_bytes,
                                        std::optional<paint_validation::MeasuredSource>* source_size = nullptr);
  SourceRenderResult<void> push_drawing_command(paint_ir::PaintCommand command, PaintCost cost);
  // How every painter draws one command of canonical cost `cost`: the cost, with the bounds
  // points the command would add, is checked against every budget, and only then is the command
  // made and appended, so nothing is built or mapped for a page already over a budget. `make`
  // gives the command, or a result holding it or the error that stops the drawing. Fails with
  // the first of the check's, `make`'s and the append's errors, the sink left as it was.
  template <class Make>
  SourceRenderResult<void> emit(const PaintCost& cost, Make&& make);

  // The source of the innermost identity boundary; none outside one.
  const paint_ir::SharedPaintSource& current_group_source() const;
  SourceRenderResult<void> check_cost(const PaintCost& cost) const;
  // Adds the bounds points a drawing command with bounds would cause to `cost`, then checks it.
  SourceRenderResult<void> check_cost_with_bounds(PaintCost& cost) const;
  SourceRenderResult<void> check_cost_with_optional_bounds(PaintCost& cost, bool with_bounds) const;

  // A component's own junction dots are drawn after its children but belong in front of them.
  // The innermost open group must be a component's source group at the current transform and
  // clip depths; the commands from `tail_begin` on are moved, in one rotation, in front of
  // everything the group holds. They must all be rounded rectangles of the group's source and
  // what they pass over whole child groups; the source registry follows the moved openings.
  SourceRenderResult<void> check_junction_tail_owner() const;
  SourceRenderResult<void> move_junction_tail_first(std::uint64_t tail_begin);

  SinkCheckpoint checkpoint() const;
  SourceRenderResult<void> close_source_leaf(SinkCheckpoint checkpoint);
  SourceRenderResult<void> rollback_to_checkpoint(SinkCheckpoint checkpoint);

  SourceRenderResult<paint_ir::PaintIrDocument> finish_document(std::vector<paint_ir::PaintResource> resources) &&;
  // A finished document's commands, once nothing reads them: their list is emptied and kept, if
  // it is the largest yet given back on this thread, for the next sink made on it to fill.
  static void give_back_commands(std::vector<paint_ir::PaintCommand> commands);
  // Room for `commands` commands in the list the next sink made on this thread starts from,
  // where it has less. Room never written takes no memory, so a page within it fills its list
  // without ever moving it to a larger one. A refused allocation leaves the list as it was.
  static void make_command_room(std::uint64_t commands);

  // Read-only counters.
  std::uint64_t command_count() const { return commands_.size(); }
  const PaintSinkTotals& totals() const { return totals_; }
  const std::vector<paint_ir::PaintCommand>& commands() const { return commands_; }
  std::size_t open_group_count() const { return open_groups_.size(); }

 private:
  PaintSink() = default;
  SourceRenderResult<void> apply_stack_command(const paint_ir::PaintCommand& command);
  SourceRenderResult<void> check_group_source_identity(const paint_ir::BeginGroup& group) const;
  void register_group_source(const paint_ir::BeginGroup& group, std::uint64_t index);
  SourceRenderResult<std::uint64_t> command_extension_entries(const paint_ir::PaintCommand& command,
                                                              std::uint64_t index) const;
  SourceRenderResult<void> add_bounds_bytes(std::uint64_t size);

  std::vector<paint_ir::PaintCommand> commands_;
  std::vector<OpenGroup> open_groups_;
  std::vector<paint_validation::Affine> transform_stack_;
  paint_validation::Affine current_transform_ = paint_validation::kIdentityAffine;
  std::uint64_t clip_depth_ = 0;
  std::optional<paint_ir::PaintIrDocument> header_;
  paint_validation::AnalyticBounds scene_bounds_;
  std::unordered_map<std::string, std::uint64_t> source_registry_;
  PaintSinkTotals totals_;
};

template <class Make>
SourceRenderResult<void> PaintSink::emit(const PaintCost& cost, Make&& make) {
  PaintCost charged = cost;
  if (auto fits = check_cost_with_bounds(charged); !fits) return fits;
  if constexpr (std::is_same_v<std::invoke_result_t<Make&>, paint_ir::PaintCommand>) {
    return push_drawing_command(make(), cost);
  } else {
    auto command = make();
    if (!command) return platform::forward_error(command);
    return push_drawing_command(std::move(*command), cost);
  }
}

// The cost of one draw_polygons drawn in the sink's current group, without extensions.
SourceRenderResult<PaintCost> polygons_command_cost(std::uint64_t points, const paint_ir::FilledPaint& paint,
                                                    const PaintSink& sink);

}  // namespace norvex::schematic
