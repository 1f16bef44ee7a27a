#pragma once

// The drawing-command document as values: the header, the commands with their styles and
// sources, and the image resources. Takes nothing; gives the types every painter, the paint
// sink, the validators and the writers share. Lists keep the length they were given: that a
// point has two numbers, a rectangle four and a transform six is checked where they are read.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/heap_optional.hpp"
#include "core/json.hpp"
#include "core/sorted_name_map.hpp"
#include "schematic/document/paint_ir/source_locators.hpp"
#include "schematic/document/paint_ir/wire_names.hpp"

namespace norvex::schematic::paint_ir {

inline constexpr std::string_view kPaintIrSchema = "urn:norvex-tembly:schema:sch-paint-ir:a0";
inline constexpr std::string_view kPaintIrRealization = "canonical_storage_snapshot";

// The fixed "coordinate_space" object, member by member, in written order.
struct CoordinateSpaceMember {
  std::string_view name;
  std::string_view value;
};
inline constexpr CoordinateSpaceMember kCoordinateSpace[] = {
    {"unit", "mil"},
    {"x_axis", "right"},
    {"y_axis", "up"},
    {"origin", "norvex_source"},
    {"rectangle_order", "left_bottom_right_top"},
    {"pixel_rectangle_order", "left_top_right_bottom"},
    {"affine_convention", "row_vector_3x2"},
    {"angle_unit", "degree"},
    {"positive_rotation", "counterclockwise"},
};

// Extension members in ascending byte order of their keys; values keep their own member order.
using PaintExtensions = core::SortedNameMap<core::JsonValue>;

using NumberList = std::vector<double>;
using PointList = std::vector<NumberList>;

// ---- Sources

struct PaintSource {
  std::string source_key;
  PaintSourceLocator locator;
  PaintRecordKind record_kind = PaintRecordKind::Line;
  std::optional<std::string> unique_id;
  std::optional<std::int64_t> part_id;
  std::optional<std::int64_t> display_mode;
  PaintSourceRole role = PaintSourceRole::Object;
  PaintExtensions extensions;
  bool operator==(const PaintSource&) const = default;
};

// A command's source, or none, held once for every command that carries it: the commands a
// group draws each carry the group's own source, and the group the source of the record it
// draws, so that they share one value rather than each holding a copy. It reads as an optional
// source does, and two are equal when both hold none or equal sources. What it holds never
// changes; another source is another value.
class SharedPaintSource {
 public:
  using shared_value_type = PaintSource;

  SharedPaintSource() = default;
  SharedPaintSource(std::nullopt_t) {}
  SharedPaintSource(PaintSource source) : held_(std::make_shared<const PaintSource>(std::move(source))) {}
  SharedPaintSource(std::optional<PaintSource> source) {
    if (source) held_ = std::make_shared<const PaintSource>(std::move(*source));
  }

  bool has_value() const { return held_ != nullptr; }
  explicit operator bool() const { return held_ != nullptr; }
  const PaintSource& operator*() const { return *held_; }
  const PaintSource* operator->() const { return held_.get(); }
  // The source as a value of its own, for what keeps it apart from the drawing.
  std::optional<PaintSource> copy() const { return held_ ? std::optional<PaintSource>(*held_) : std::nullopt; }
  void reset() { held_.reset(); }

  friend bool operator==(const SharedPaintSource& a, const SharedPaintSource& b) {
    return a.held_ == b.held_ || (a.held_ && b.held_ && *a.held_ == *b.held_);
  }
  friend bool operator==(const SharedPaintSource& a, std::nullopt_t) { return !a.held_; }

 private:
  std::shared_ptr<const PaintSource> held_;
};

// ---- Styles

struct SolidBrush {
  std::string color;
  PaintExtensions extensions;
  bool operator==(const SolidBrush&) const = default;
};
struct LinearGradientBrush {
  NumberList start_mil;
  NumberList end_mil;
  std::string start_color;
  std::string end_color;
  PaintExtensions extensions;
  bool operator==(const LinearGradientBrush&) const = default;
};
struct PatternBrush {
  std::string export_resource_id;
  std::string source_resource_id;
  NumberList export_from_mil;
  NumberList export_direction_mil;
  NumberList export_size_mil;
  NumberList source_from_mil;
  NumberList source_to_mil;
  NumberList source_size_mil;
  double source_slope_degree = 0;
  double opacity = 0;
  PaintExtensions extensions;
  bool operator==(const PatternBrush&) const = default;
};
// A brush form that few commands fill with, kept on the heap: a brush, and so every command that
// carries one, then takes the room of the solid brush nearly every command draws with rather than
// that of the largest form. It reads as the form it holds, compares by value, and a copy copies it.
template <class Form>
class RareBrush {
 public:
  RareBrush(Form form) { held_.emplace(std::move(form)); }

  const Form& operator*() const { return *held_; }
  const Form* operator->() const { return &*held_; }
  Form& operator*() { return *held_; }
  Form* operator->() { return &*held_; }

  friend bool operator==(const RareBrush&, const RareBrush&) = default;

 private:
  core::HeapOptional<Form> held_;
};
using Brush = std::variant<SolidBrush, RareBrush<LinearGradientBrush>, RareBrush<PatternBrush>>;
// The form a brush holds, whether kept in place or on the heap.
inline const SolidBrush& brush_form(const SolidBrush& brush) { return brush; }
template <class Form>
const Form& brush_form(const RareBrush<Form>& brush) {
  return *brush;
}

struct Stroke {
  std::string color;
  double transformed_width_mil = 0;
  double realized_width_mil = 0;
  double device_pixels_per_mil = 0;
  std::optional<double> minimum_device_width_px;
  bool thickened = false;
  bool antialias = false;
  LineJoin line_join = LineJoin::Miter;
  double miter_limit = 0;
  LineCap start_cap = LineCap::Flat;
  LineCap end_cap = LineCap::Flat;
  LineCap dash_cap = LineCap::Flat;
  DashStyle dash_style = DashStyle::Solid;
  NumberList dash_values;
  double dash_offset = 0;
  PaintExtensions extensions;  // the dash units are fixed: "stroke_width_multiple"
  bool operator==(const Stroke&) const = default;
};

// Whether two strokes, both without extensions, are alike member by member with each number of
// the same bits: what is written of one is written of the other (the texts of -0 and 0 differ).
bool same_plain_stroke(const Stroke& a, const Stroke& b);

struct StrokePaint {
  Stroke stroke;
  bool operator==(const StrokePaint&) const = default;
};
struct FillPaint {
  Brush brush;
  bool operator==(const FillPaint&) const = default;
};
using Paint = std::variant<StrokePaint, FillPaint>;
// The fill of a polygon set carries its fill rule; its stroke form is the plain stroke paint.
struct PolygonFill {
  Brush brush;
  PaintFillRule fill_rule = PaintFillRule::Alternate;
  bool operator==(const PolygonFill&) const = default;
};
using FilledPaint = std::variant<StrokePaint, PolygonFill>;

struct PaintFont {
  std::string family;
  std::optional<std::string> localized_family;
  double size_mil = 0;
  double rotation_degree = 0;
  double line_space_ratio = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  std::optional<double> fixed_device_size_px;
  PaintExtensions extensions;
  bool operator==(const PaintFont&) const = default;
};

// ---- Commands

struct BeginGroup {
  std::string occurrence_id;
  std::string name;
  PaintGroupKind role = PaintGroupKind::Root;
  PaintPass paint_pass = PaintPass::Ordinary;
  std::optional<NumberList> bounds_mil;
  SharedPaintSource source;
  bool operator==(const BeginGroup&) const = default;
};
struct EndGroup {
  std::string occurrence_id;
  bool operator==(const EndGroup&) const = default;
};
struct PushTransform {
  NumberList transform;
  bool operator==(const PushTransform&) const = default;
};
struct PopTransform {
  bool operator==(const PopTransform&) const = default;
};
struct PushClip {
  NumberList rect_mil;
  bool operator==(const PushClip&) const = default;
};
struct PopClip {
  bool operator==(const PopClip&) const = default;
};
struct DrawLines {
  PointList points_mil;
  Stroke stroke;
  SharedPaintSource source;
  bool operator==(const DrawLines&) const = default;
};
struct DrawArc {
  NumberList center_mil;
  double width_mil = 0;
  double height_mil = 0;
  double start_degree = 0;
  double sweep_degree = 0;
  Stroke stroke;
  SharedPaintSource source;
  bool operator==(const DrawArc&) const = default;
};
struct DrawEllipse {
  NumberList center_mil;
  double width_mil = 0;
  double height_mil = 0;
  Paint paint;
  SharedPaintSource source;
  bool operator==(const DrawEllipse&) const = default;
};
struct DrawPolygons {
  std::vector<PointList> figures_mil;
  FilledPaint paint;
  SharedPaintSource source;
  bool operator==(const DrawPolygons&) const = default;
};
struct DrawRoundedRectangle {
  NumberList rect_mil;
  double radius_x_mil = 0;
  double radius_y_mil = 0;
  Paint paint;
  SharedPaintSource source;
  bool operator==(const DrawRoundedRectangle&) const = default;
};
// The extension (true) of a draw_text command that is one laid-out line, or a piece of one, of a
// note or a text frame: it is set at the face's own advances, as wide as the layout made it,
// where every other text is set on the print's raster.
inline constexpr std::string_view kLaidOutTextExtension = "norvex.skelder:laid_out";
struct DrawText {
  NumberList anchor_mil;
  std::string text;
  PaintFont font;
  Brush brush;
  SharedPaintSource source;
  bool operator==(const DrawText&) const = default;
};
struct DrawImage {
  NumberList destination_mil;
  NumberList source_pixel;
  double opacity = 0;
  std::string resource_id;
  SharedPaintSource source;
  bool operator==(const DrawImage&) const = default;
};

using PaintCommandKind = std::variant<BeginGroup, EndGroup, PushTransform, PopTransform, PushClip, PopClip, DrawLines,
                                      DrawArc, DrawEllipse, DrawPolygons, DrawRoundedRectangle, DrawText, DrawImage>;

struct PaintCommand {
  PaintCommandKind kind;
  PaintExtensions extensions;
  bool operator==(const PaintCommand&) const = default;
};

// The source a command carries: a group's or a drawing command's; none for the rest.
const SharedPaintSource* command_source(const PaintCommand& command);
// Whether the command draws (any kind from draw_lines on).
inline bool is_drawing_command(const PaintCommand& command) { return command.kind.index() >= 6; }

// ---- Resources and the document

struct PaintResource {
  std::string id;
  std::vector<PaintResourceUse> uses;
  std::int64_t width_px = 0;
  std::int64_t height_px = 0;
  std::string encoded_sha256;
  std::int64_t encoded_bytes = 0;
  std::int64_t decoded_rgba_bytes = 0;
  std::string data_base64;
  PaintExtensions extensions;
  bool operator==(const PaintResource&) const = default;
};

// One drawn unit; "schema", "realization" and "coordinate_space" are fixed and not stored.
struct PaintIrDocument {
  PaintSourceKind source_kind = PaintSourceKind::Schdoc;
  PaintProfile profile = PaintProfile::Onscreen;
  std::optional<NumberList> viewport_mil;
  std::optional<NumberList> geometry_bounds_mil;
  std::vector<PaintCommand> commands;
  std::vector<PaintResource> resources;
  PaintExtensions extensions;
  bool operator==(const PaintIrDocument&) const = default;
};

}  // namespace norvex::schematic::paint_ir
