#pragma once

// The one failure value of every check of a drawing-command document, the readers of points,
// rectangles and transforms those checks share, analytic bounds, and the budget counters of a
// validation. Takes the document values; gives errors whose path is a JSON pointer relative to
// the object under test until a caller makes it absolute.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "schematic/document/paint_ir/paint_ir.hpp"

namespace norvex::schematic::paint_validation {

enum class PaintValidationClass : std::uint8_t { Viewport, Point, Geometry, Color, Resource, Structure, Limit, Document };

inline constexpr std::string_view kCodeInvariant = "invariant";
inline constexpr std::string_view kCodeCollectionLimit = "collection_limit";
inline constexpr std::string_view kCodeValidation = "validation";

struct PaintValidationError {
  std::optional<std::uint64_t> command_index;
  std::string path;
  std::string_view code;
  std::string_view reason;
  PaintValidationClass error_class = PaintValidationClass::Geometry;
  bool operator==(const PaintValidationError&) const = default;
};

template <class T = void>
using PaintValidationResult = std::expected<T, PaintValidationError>;

// `first | step | step ...`: each step, a callable giving a result, runs only while every earlier
// one succeeded; the first failure is the result.
template <class Step>
  requires std::is_invocable_r_v<PaintValidationResult<>, Step>
PaintValidationResult<> operator|(PaintValidationResult<> first, Step&& step) {
  if (!first) return first;
  return std::forward<Step>(step)();
}

inline std::unexpected<PaintValidationError> invariant(std::string path, std::string_view reason,
                                                       PaintValidationClass error_class) {
  return std::unexpected(PaintValidationError{std::nullopt, std::move(path), kCodeInvariant, reason, error_class});
}
// A limit failure: empty path, the limit's name as reason.
inline std::unexpected<PaintValidationError> limit_failure(std::string_view limit) {
  return std::unexpected(PaintValidationError{std::nullopt, {}, kCodeCollectionLimit, limit, PaintValidationClass::Limit});
}
// "/commands/<index>" followed by a path relative to that command.
std::string command_path(std::uint64_t index, std::string_view relative);

using Rect = std::array<double, 4>;       // left, bottom, right, top
using Affine = std::array<double, 6>;     // a, b, c, d, e, f
inline constexpr Affine kIdentityAffine = {1, 0, 0, 1, 0, 0};

struct Point {
  double x = 0;
  double y = 0;
};

// The two coordinates of a point: "point requires two coordinates", "nonfinite analytic value".
PaintValidationResult<Point> check_point_mil(const paint_ir::NumberList& coordinates, std::string_view path);
// Four finite numbers, in any order: "rectangle requires four coordinates", "nonfinite analytic value".
PaintValidationResult<Rect> check_rect_mil(const paint_ir::NumberList& coordinates, std::string_view path);
// check_rect_mil and then the edge order, strict (right > left, top > bottom) or not:
// "rectangle ordering is invalid".
PaintValidationResult<Rect> check_ordered_rect_mil(const paint_ir::NumberList& coordinates, bool strict,
                                                   std::string_view path);
// `local` first, `outer` after it; every input and result finite.
PaintValidationResult<Affine> compose_paint_transform(const paint_ir::NumberList& local, const Affine& outer);

// An axis-aligned box or nothing.
struct AnalyticBounds {
  bool empty = true;
  Rect box{};
  void add(double x, double y);
  void unite(const AnalyticBounds& other);
};

// What a source's value adds to a canonical count: its bytes and the UTF-16 units of its
// strings.
struct MeasuredSource {
  std::uint64_t bytes = 0;
  std::uint64_t units = 0;
};

// The transformed point added to the bounds; both pairs finite, else "/point".
PaintValidationResult<> include_transformed_point(AnalyticBounds& bounds, double x, double y, const Affine& transform);

// A stated bounds rectangle against the computed one: present boxes within 5e-8 of the computed
// values, absent ones only for empty bounds.
PaintValidationResult<> check_supplied_bounds(const std::optional<paint_ir::NumberList>& supplied,
                                              const AnalyticBounds& computed, std::string_view path);

// The counters a document validation keeps, each checked against its fixed limit.
struct PaintValidationBudget {
  std::uint64_t geometry_points = 0;
  std::uint64_t style_elements = 0;
  std::uint64_t image_occurrences = 0;
  std::uint64_t pattern_occurrences = 0;
  std::uint64_t extension_entries = 0;

  PaintValidationResult<> add_geometry_points(std::uint64_t n);
  PaintValidationResult<> add_style_elements(std::uint64_t n);
  PaintValidationResult<> add_image_occurrence();
  PaintValidationResult<> add_pattern_occurrence();
  PaintValidationResult<> add_extension_entries(std::uint64_t n);
};

inline constexpr std::uint64_t kCommandLimit = 50000;
inline constexpr std::uint64_t kGeometryPointLimit = 500000;
inline constexpr std::uint64_t kUtf16UnitLimit = 4000000;
inline constexpr std::uint64_t kStyleElementLimit = 100000;
inline constexpr std::uint64_t kCanonicalByteLimit = 134217728;
inline constexpr std::uint64_t kExtensionEntryLimit = 10000;
inline constexpr std::uint64_t kJsonNestingLimit = 64;
inline constexpr std::uint64_t kIdentityLimit = 10000;
inline constexpr std::uint64_t kStackLimit = 512;
inline constexpr std::uint64_t kOccurrenceLimit = 4096;
inline constexpr std::int64_t kMaxSafeInteger = 9007199254740991;

}  // namespace norvex::schematic::paint_validation
