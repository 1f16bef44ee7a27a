/*
 * Compares and orders contact identities and owners, and decides whether a point lies on a segment
 * or strictly inside it. Equality and ordering choose the fields to read by tag or kind, and both
 * sides must choose alike for sorted and duplicate-free lists to agree. The segment tests treat
 * vertical and horizontal segments apart from oblique ones and take a tolerance, where 0 means an
 * exact test. Coordinate differences wrap in 32 bits as native ones do, and a difference or
 * distance with no representable absolute value is an error, not a miss.
 */
#include "schematic/source_contacts/connection.hpp"

#include <cmath>
#include <tuple>

#include "schematic/native_shape_frame/native_coordinates.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_contacts {

// Fields that a tag does not use are ignored: two identities with tag 0 and the same slot are
// equal even if their end or coordinates differ. A field added here must also go into the ordering
// below.
bool operator==(const ContactIdentity& a, const ContactIdentity& b) {
  if (a.tag != b.tag || a.slot != b.slot) return false;
  if (a.tag == 2 || a.tag == 6) return a.end == b.end;
  if (a.tag == 7) return a.end == b.end && a.second == b.second && a.x == b.x && a.y == b.y;
  return true;
}

std::strong_ordering operator<=>(const ContactIdentity& a, const ContactIdentity& b) {
  if (auto c = a.tag <=> b.tag; c != 0) return c;
  if (auto c = a.slot <=> b.slot; c != 0) return c;
  if (a.tag == 2 || a.tag == 6) return a.end <=> b.end;
  // The end is compared last for this tag, after second, x and y, which fixes the sort order
  // without changing which identities are equal.
  if (a.tag == 7) return std::tie(a.second, a.x, a.y, a.end) <=> std::tie(b.second, b.x, b.y, b.end);
  return std::strong_ordering::equal;
}

// The smaller identity goes first and gives the pair its kind, so pair(a, b) and pair(b, a) make
// the same owner.
ContactOwner ContactOwner::pair(const ContactIdentity& a, const ContactIdentity& b) {
  const bool a_first = (a <=> b) != std::strong_ordering::greater;
  const ContactIdentity& lo = a_first ? a : b;
  const ContactIdentity& hi = a_first ? b : a;
  return ContactOwner{lo.tag, 0, lo, hi};
}

// The kind decides which fields carry the identity: both members for a pair, the first for an
// isolated end, nothing for none, and the slot otherwise. The ordering below takes the same
// branches.
bool same_contact_owner(const ContactOwner& a, const ContactOwner& b) {
  if (a.kind != b.kind) return false;
  if (a.is_pair()) return a.first == b.first && a.second == b.second;
  if (a.kind == ContactOwner::kIsolated) return a.first == b.first;
  if (a.kind == ContactOwner::kNone) return true;
  return a.slot == b.slot;
}

std::strong_ordering operator<=>(const ContactOwner& a, const ContactOwner& b) {
  if (auto c = a.kind <=> b.kind; c != 0) return c;
  if (a.is_pair()) {
    if (auto c = a.first <=> b.first; c != 0) return c;
    return a.second <=> b.second;
  }
  if (a.kind == ContactOwner::kIsolated) return a.first <=> b.first;
  if (a.kind == ContactOwner::kNone) return std::strong_ordering::equal;
  return a.slot <=> b.slot;
}

namespace {

SourceRenderError geometry_error(std::string_view reason) {
  return SourceRenderError{SourceRenderError::InvalidGeometry{reason}};
}

// |a - b| of two contact units, the difference wrapping in 32 bits.
SourceRenderResult<std::uint64_t> abs_difference(std::int64_t a, std::int64_t b) {
  const std::int32_t d = wrapping_sub_i32(a, b);
  // INT32_MIN has no positive 32-bit counterpart. For example, 2147483647 minus -1 wraps to
  // exactly this value.
  if (d == INT32_MIN) return std::unexpected(geometry_error("native coordinate difference overflows Abs"));
  return static_cast<std::uint64_t>(d < 0 ? -static_cast<std::int64_t>(d) : d);
}

// Distance to the endless line first, then the segment's extent on each axis. For the point (3,5)
// and the segment (0,0) to (10,10), dy is -10 and dx is 10, the cross product is 20, the length
// about 14.14 and the distance about 1.41. The callers handle vertical and horizontal segments
// before this, so for 32-bit coordinates the length is not zero.
SourceRenderResult<bool> oblique(std::int64_t px, std::int64_t py, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                                 std::int64_t y2, double threshold, std::uint64_t margin) {
  const std::int64_t dy = wrapping_sub_i32(y1, y2);
  const std::int64_t dx = wrapping_sub_i32(x2, x1);
  // The products are formed in 128 bits so that the range check below sees the true value before
  // it is narrowed.
  const __int128 cross = static_cast<__int128>(px - x1) * dy + static_cast<__int128>(py - y1) * dx;
  const __int128 magnitude = cross < 0 ? -cross : cross;
  if (magnitude > static_cast<__int128>(INT64_MAX)) {
    return std::unexpected(geometry_error("native line distance overflows Abs"));
  }
  const double length = std::sqrt(static_cast<double>(dy) * static_cast<double>(dy) +
                                  static_cast<double>(dx) * static_cast<double>(dx));
  const double distance = static_cast<double>(static_cast<std::int64_t>(magnitude)) / length;
  if (distance > threshold) return false;
  // Being near the line is not enough, as the line runs on past both ends. With margin 0 a point
  // outside the extent is a plain miss, and no difference is taken that could fail.
  auto axis = [margin](std::int64_t p, std::int64_t lo, std::int64_t hi) -> SourceRenderResult<bool> {
    if (p < lo) {
      if (margin == 0) return false;
      auto d = abs_difference(p, lo);
      if (!d) return platform::forward_error(d);
      return *d <= margin;
    }
    if (p > hi) {
      if (margin == 0) return false;
      auto d = abs_difference(p, hi);
      if (!d) return platform::forward_error(d);
      return *d <= margin;
    }
    return true;
  };
  auto on_x = axis(px, std::min(x1, x2), std::max(x1, x2));
  if (!on_x || !*on_x) return on_x;
  return axis(py, std::min(y1, y2), std::max(y1, y2));
}

// Along one axis from lo to hi with the tolerance past each bound.
SourceRenderResult<bool> within_extent(std::int64_t p, std::int64_t lo, std::int64_t hi, std::uint64_t tolerance) {
  if (p < lo) {
    auto d = abs_difference(p, lo);
    if (!d) return platform::forward_error(d);
    return *d <= tolerance;
  }
  if (p <= hi) return true;
  auto d = abs_difference(p, hi);
  if (!d) return platform::forward_error(d);
  return *d <= tolerance;
}

}  // namespace

// With a tolerance, a segment whose ends differ by no more than it on one axis counts as parallel
// to the other axis, at the coordinate of its first end. At tolerance 4, (0,0) to (3,100) is
// treated as the vertical x = 0, and the point (-4,50) lies on it.
SourceRenderResult<bool> native_point_on_segment(std::int64_t px, std::int64_t py, std::int64_t x1, std::int64_t y1,
                                                 std::int64_t x2, std::int64_t y2, std::uint64_t tolerance) {
  if (tolerance == 0) {
    if (x1 == x2) return px == x1 && std::min(y1, y2) <= py && py <= std::max(y1, y2);
    if (y1 == y2) return py == y1 && std::min(x1, x2) <= px && px <= std::max(x1, x2);
    return oblique(px, py, x1, y1, x2, y2, 0.0, 0);
  }
  auto dx = abs_difference(x1, x2);
  if (!dx) return platform::forward_error(dx);
  if (*dx <= tolerance) {
    auto across = abs_difference(px, x1);
    if (!across) return platform::forward_error(across);
    if (*across > tolerance) return false;
    return within_extent(py, std::min(y1, y2), std::max(y1, y2), tolerance);
  }
  auto dy = abs_difference(y1, y2);
  if (!dy) return platform::forward_error(dy);
  if (*dy <= tolerance) {
    auto across = abs_difference(py, y1);
    if (!across) return platform::forward_error(across);
    if (*across > tolerance) return false;
    return within_extent(px, std::min(x1, x2), std::max(x1, x2), tolerance);
  }
  // The tolerance is allowed on both axes at once, so the distance limit is the diagonal of that
  // square, rounded up: 10 gives 14.14 and then 15.
  const double threshold = std::ceil(static_cast<double>(tolerance) * 1.4142135623730951);
  return oblique(px, py, x1, y1, x2, y2, threshold, tolerance);
}

// A point on the segment is inside unless it is at an end, which with a tolerance means close to
// that end on both axes. At tolerance 5 on (0,0) to (100,0), the point (4,0) is on the segment but
// not inside, and (6,0) is inside.
SourceRenderResult<bool> native_point_inside_segment(ContactPoint p, ContactPoint a, ContactPoint b,
                                                     std::uint32_t tolerance) {
  auto on = native_point_on_segment(p.x, p.y, a.x, a.y, b.x, b.y, tolerance);
  if (!on || !*on) return on;
  if (tolerance == 0) return p != a && p != b;
  auto near = [&](ContactPoint end) -> SourceRenderResult<bool> {
    auto ex = abs_difference(p.x, end.x);
    if (!ex) return platform::forward_error(ex);
    auto ey = abs_difference(p.y, end.y);
    if (!ey) return platform::forward_error(ey);
    return *ex <= tolerance && *ey <= tolerance;
  };
  auto near_a = near(a);
  if (!near_a) return near_a;
  if (*near_a) return false;
  auto near_b = near(b);
  if (!near_b) return near_b;
  return !*near_b;
}

}  // namespace norvex::schematic::source_contacts
