#pragma once

// The drawing primitives every pin symbol is made of, in one local frame turned and mirrored
// with the pin: polylines, triangles, arcs and the disc. Each builds one command, checks the
// budget and goes either straight into the sink or into the pin's deferred list, which the
// component painter flushes into a source group of its own after the pin's group.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/paint_sink/accounting/paint_cost.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

// The inner symbols of one pin, kept for the component painter: drawn after the pin's group
// closes, in a group of their own.
class DeferredPinCommands {
 public:
  static constexpr std::size_t kMaxCommands = 131072;

  const paint_ir::SharedPaintSource& source() const { return source_; }
  void set_source(paint_ir::SharedPaintSource source) { source_ = std::move(source); }
  bool empty() const { return commands_.empty(); }
  std::size_t size() const { return commands_.size(); }
  std::size_t capacity() const { return commands_.capacity(); }
  const PaintCost& total() const { return total_; }
  const std::vector<std::pair<paint_ir::PaintCommand, PaintCost>>& commands() const { return commands_; }

  // The capacity after the next growth: doubling from 4; Limit "native_pin_inner_allocation"
  // past the bound.
  SourceRenderResult<std::size_t> next_capacity() const;
  // Appends the command; the total and the growth are checked first.
  SourceRenderResult<void> append(paint_ir::PaintCommand command, const PaintCost& cost);

 private:
  paint_ir::SharedPaintSource source_;
  std::vector<std::pair<paint_ir::PaintCommand, PaintCost>> commands_;
  PaintCost total_;
};

// Where a primitive's command goes: the sink, or the deferred list (checked against the sink).
struct SymbolDestination {
  PaintSink* sink = nullptr;
  DeferredPinCommands* deferred = nullptr;
};

// A device-space box, single precision.
struct SymbolExtent {
  bool present = false;
  float min_x = 0;
  float min_y = 0;
  float max_x = 0;
  float max_y = 0;
  void widen(float x, float y);
  void widen(const SymbolExtent& other);
};

struct SymbolFrame {
  std::uint8_t quadrant = 0;
  const SourceView* view = nullptr;
  Slot slot = 0;
  SymbolDestination destination;
  std::uint32_t color = 0;
  std::uint32_t fill_color = 0;
  std::int64_t pen_width = 0;
  NativeIntPoint origin;
  double x_factor = 1;
  double y_factor = 1;
  SymbolExtent extent;
};

// The symbol stroke: the native pen stroke of the frame's colour and pen width, a negative
// width refused first.
SourceRenderResult<paint_ir::Stroke> symbol_stroke(const SymbolFrame& frame);

SourceRenderResult<void> emit_symbol_lines(SymbolFrame& frame, std::span<const NativeIntPoint> points);
// A filled triangle uses the fill colour; an outlined one the stroke.
SourceRenderResult<void> emit_symbol_triangle(SymbolFrame& frame, const std::array<NativeIntPoint, 3>& points,
                                              bool filled);
// Nothing when the first radius is below 1.
SourceRenderResult<void> emit_symbol_arc(SymbolFrame& frame, NativeIntPoint centre, std::int32_t radius_x,
                                         std::int32_t radius_y, double start_degrees, double end_degrees);
// The filled disc of radius 3 units at the origin, then its outline.
SourceRenderResult<void> emit_symbol_disc(SymbolFrame& frame);

SourceRenderResult<void> check_symbol_budget(const SymbolDestination& destination, const PaintCost& cost);
SourceRenderResult<void> push_symbol_command(const SymbolDestination& destination, paint_ir::PaintCommand command,
                                             const PaintCost& cost);

// The list's commands in a source group of the list's source; an empty list opens no group.
SourceRenderResult<void> flush_deferred_pin_commands(DeferredPinCommands& list, PaintSink& sink);

}  // namespace norvex::schematic
