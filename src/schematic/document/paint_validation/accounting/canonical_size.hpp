#pragma once

// The exact byte length of a value's canonical JSON text (compact, minimal escapes, ECMAScript
// shortest numbers), with the UTF-16 units of its string values and its nesting depth, counted
// without producing the text. The counter's path is a stack of borrowed names and indices; the
// JSON pointer text is only built when a count fails.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/document/paint_validation/paint_validation_error.hpp"

namespace norvex::schematic::paint_validation {

// One JSON pointer segment: a member name (borrowed from the program or from the value being
// counted, which outlives the count) or an array index.
struct PathSegment {
  std::string_view name;
  std::uint64_t index = 0;
  bool is_index = false;
  static PathSegment member(std::string_view name) { return PathSegment{name, 0, false}; }
  static PathSegment element(std::uint64_t index) { return PathSegment{{}, index, true}; }
};

class CanonicalSizeCounter {
 public:
  // A count starting at the given location of the measured value in the whole document.
  CanonicalSizeCounter(std::initializer_list<PathSegment> path, std::uint64_t depth);
  CanonicalSizeCounter() : CanonicalSizeCounter({}, 0) {}

  std::uint64_t byte_total = 0;
  std::uint64_t utf16_total = 0;
  std::uint64_t depth = 0;

  void push(PathSegment segment) {
    if (path_size_ < kPathRoom) std::construct_at(slot(path_size_), segment);
    ++path_size_;
  }
  void pop() { --path_size_; }
  std::size_t path_size() const { return path_size_; }
  const PathSegment& segment(std::size_t i) const {
    return *std::launder(reinterpret_cast<const PathSegment*>(path_ + i * sizeof(PathSegment)));
  }

  // Inline: a count adds a few bytes for nearly every token it walks, and only a count past its
  // limit makes its failure.
  PaintValidationResult<> add_bytes(std::uint64_t n) {
    if (n > kCanonicalByteLimit || byte_total > kCanonicalByteLimit - n) [[unlikely]] {
      return limit_failure("canonical_byte_limit");
    }
    byte_total += n;
    return {};
  }
  PaintValidationResult<> add_units(std::uint64_t n) {
    if (n > kUtf16UnitLimit || utf16_total > kUtf16UnitLimit - n) [[unlikely]] return limit_failure("utf16_unit_limit");
    utf16_total += n;
    return {};
  }

 private:
  std::unexpected<PaintValidationError> limit_failure(std::string_view reason) const;
  // Depth is at most 64 and every level holds one segment, the start of the path included.
  static constexpr std::size_t kPathRoom = 80;
  PathSegment* slot(std::size_t i) { return reinterpret_cast<PathSegment*>(path_ + i * sizeof(PathSegment)); }

  // Room for the segments, each made as it is pushed: a count is started for every command
  // drawn, and most paths stay a few segments long.
  alignas(PathSegment) unsigned char path_[kPathRoom * sizeof(PathSegment)];
  std::size_t path_size_ = 0;
};

// The state of one object being walked.
struct CanonicalObjectState {
  CanonicalSizeCounter& counter;
  std::uint64_t member_count = 0;
  std::optional<std::string_view> pending_key;
};

// "/" and the segment with "~" written "~0" and "/" written "~1".
std::string json_pointer_segment(std::string_view segment);
// The failure at the counter's current path; the command index when the path starts with
// "commands" and an index.
PaintValidationError accounting_failure(const CanonicalSizeCounter& counter, PaintValidationClass error_class,
                                        std::string_view code, std::string_view reason);

PaintValidationResult<> account_json_string(CanonicalSizeCounter& counter, std::string_view text, bool is_key);
PaintValidationResult<> enter_json_nesting(CanonicalSizeCounter& counter);
inline void leave_json_nesting(CanonicalSizeCounter& counter) { --counter.depth; }
PaintValidationResult<> account_json_number(CanonicalSizeCounter& counter, double value);
PaintValidationResult<> account_json_integer(CanonicalSizeCounter& counter, std::int64_t value);
PaintValidationResult<> account_json_bool(CanonicalSizeCounter& counter, bool value);
PaintValidationResult<> account_json_null(CanonicalSizeCounter& counter);
// Any JSON value, walked with an explicit stack.
PaintValidationResult<> account_json_value(CanonicalSizeCounter& counter, const core::JsonValue& value);
PaintValidationResult<> account_number_array(CanonicalSizeCounter& counter, const paint_ir::NumberList& numbers);
PaintValidationResult<> account_number_array_list(CanonicalSizeCounter& counter, const paint_ir::PointList& arrays);

PaintValidationResult<> begin_json_object(CanonicalObjectState& state);
PaintValidationResult<> end_json_object(CanonicalObjectState& state);
// The member rule: comma, key, colon, then the value under the key's segment. `name` is one of
// the program's member names, plain ASCII with nothing to escape, so its key is its bytes within
// quotation marks; comma, key and colon are added at once, since a count that passes the limit
// at any of them passes it at the colon, where the path is the same.
template <class CountValue>
PaintValidationResult<> account_member(CanonicalObjectState& state, std::string_view name, CountValue&& count_value) {
  CanonicalSizeCounter& c = state.counter;
  if (auto r = c.add_bytes((state.member_count != 0 ? 1 : 0) + name.size() + 3); !r) return r;
  c.push(PathSegment::member(name));
  auto r = count_value(c);
  if (!r) return r;
  c.pop();
  ++state.member_count;
  return {};
}

// What a walk measured added again without walking, when both limits hold it: within them the
// walk would pass and add the same; past either it is left to fail where it fails.
inline bool add_measured_within_limits(CanonicalSizeCounter& c, const MeasuredSource& measured) {
  if (measured.bytes > kCanonicalByteLimit || c.byte_total > kCanonicalByteLimit - measured.bytes ||
      measured.units > kUtf16UnitLimit || c.utf16_total > kUtf16UnitLimit - measured.units) {
    return false;
  }
  c.byte_total += measured.bytes;
  c.utf16_total += measured.units;
  return true;
}

// The counter's totals now, and what was added since totals taken so.
inline MeasuredSource counted_so_far(const CanonicalSizeCounter& c) { return {c.byte_total, c.utf16_total}; }
inline MeasuredSource added_since(const CanonicalSizeCounter& c, const MeasuredSource& before) {
  return {c.byte_total - before.bytes, c.utf16_total - before.units};
}

// The style value of its type this thread counted last, with what it added and the depth it was
// counted at: a page draws nearly every command with one of a few strokes, fonts and brushes, so
// the next value is mostly the same one.
template <class Value>
struct LastCounted {
  bool held = false;
  Value value;
  std::uint64_t depth = 0;
  MeasuredSource added;
};

// `walk` counts `value` into the counter. A value equal to the one counted last at the same depth
// adds what that one added, when both limits hold it, without walking it: equal values have texts
// of one length (a number's text is its ECMAScript text, one for both zeros). Otherwise it is
// walked and, when it passes, kept.
template <class Value, class Walk>
PaintValidationResult<> account_repeated(CanonicalSizeCounter& c, const Value& value, Walk&& walk) {
  thread_local LastCounted<Value> last;
  if (last.held && last.depth == c.depth && last.value == value && add_measured_within_limits(c, last.added)) {
    return {};
  }
  const std::uint64_t depth = c.depth;
  const MeasuredSource before = counted_so_far(c);
  auto walked = walk(c);
  if (walked) {
    last.value = value;
    last.depth = depth;
    last.added = added_since(c, before);
    last.held = true;
  }
  return walked;
}

PaintValidationResult<> account_number_field(CanonicalObjectState& s, std::string_view name, double value);
PaintValidationResult<> account_optional_number_field(CanonicalObjectState& s, std::string_view name,
                                                      const std::optional<double>& value);
PaintValidationResult<> account_integer_field(CanonicalObjectState& s, std::string_view name, std::int64_t value);
PaintValidationResult<> account_optional_integer_field(CanonicalObjectState& s, std::string_view name,
                                                       const std::optional<std::int64_t>& value);
PaintValidationResult<> account_bool_field(CanonicalObjectState& s, std::string_view name, bool value);
PaintValidationResult<> account_string_field(CanonicalObjectState& s, std::string_view name, std::string_view value);
PaintValidationResult<> account_optional_string_field(CanonicalObjectState& s, std::string_view name,
                                                      const std::optional<std::string>& value);
PaintValidationResult<> account_owner_source_key_field(CanonicalObjectState& s, const std::optional<std::string>& key);
PaintValidationResult<> account_number_array_field(CanonicalObjectState& s, std::string_view name,
                                                   const paint_ir::NumberList& value);
PaintValidationResult<> account_optional_number_array_field(CanonicalObjectState& s, std::string_view name,
                                                            const std::optional<paint_ir::NumberList>& value);
// `wire_name` is one of the program's fixed names (a wire name table's, or a fixed value of the
// document), each plain ASCII with nothing to escape.
PaintValidationResult<> account_wire_name_field(CanonicalObjectState& s, std::string_view name,
                                                std::string_view wire_name);
PaintValidationResult<> account_line_cap_field(CanonicalObjectState& s, std::string_view name, paint_ir::LineCap v);
PaintValidationResult<> account_line_join_field(CanonicalObjectState& s, paint_ir::LineJoin v);
PaintValidationResult<> account_dash_style_field(CanonicalObjectState& s, paint_ir::DashStyle v);
PaintValidationResult<> account_dash_units_field(CanonicalObjectState& s);
PaintValidationResult<> account_role_field(CanonicalObjectState& s, paint_ir::PaintSourceRole v);
PaintValidationResult<> account_record_kind_field(CanonicalObjectState& s, paint_ir::PaintRecordKind v);
PaintValidationResult<> account_affine_convention_field(CanonicalObjectState& s);
PaintValidationResult<> account_angle_unit_field(CanonicalObjectState& s);
PaintValidationResult<> account_positive_rotation_field(CanonicalObjectState& s);
PaintValidationResult<> account_pixel_rectangle_order_field(CanonicalObjectState& s);
PaintValidationResult<> account_extensions_field(CanonicalObjectState& s, const paint_ir::PaintExtensions& extensions);
PaintValidationResult<> account_stroke_field(CanonicalObjectState& s, const paint_ir::Stroke& stroke);
PaintValidationResult<> account_brush_field(CanonicalObjectState& s, const paint_ir::Brush& brush);
PaintValidationResult<> account_paint_field(CanonicalObjectState& s, const paint_ir::Paint& paint);
PaintValidationResult<> account_filled_paint_field(CanonicalObjectState& s, const paint_ir::FilledPaint& paint);
// The source of a command being counted. `known` is what the same value added when it was
// counted before at the same depth: it is added again without walking the value, unless the
// count would then pass a limit, where the value is walked to fail where it fails. `measured`
// receives what the value added whenever it was walked.
struct SourceSizes {
  std::optional<MeasuredSource> known;
  std::optional<MeasuredSource> measured;
};
PaintValidationResult<> account_source_field(CanonicalObjectState& s, const paint_ir::SharedPaintSource& source,
                                             SourceSizes* sizes = nullptr);

// The extensions object as a value (a map in key order).
PaintValidationResult<> account_extensions(CanonicalSizeCounter& counter, const paint_ir::PaintExtensions& extensions);

struct MeasuredSize {
  std::uint64_t bytes = 0;
  std::uint64_t utf16_units = 0;
};
// A rectangle of four numbers, or null, measured with a fresh counter at the given place.
PaintValidationResult<MeasuredSize> measure_optional_rect(std::initializer_list<PathSegment> path, std::uint64_t depth,
                                                          const std::optional<Rect>& rect);

}  // namespace norvex::schematic::paint_validation
