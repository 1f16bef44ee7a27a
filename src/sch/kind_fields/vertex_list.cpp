#include "sch/kind_fields/vertex_list.hpp"

#include <fmt/format.h>

#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "sch/record/record_common.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {

namespace {

constexpr std::int64_t kMaxStoredCount = 32767;

SchResult<std::int64_t> read_vertex_count(const RawFields& fields, std::string_view key) {
  const std::int64_t count = read_integer_or_zero(fields, key);
  if (count < 0 || count > kMaxStoredCount) {
    return std::unexpected(invalid_geometry_value(key, "vertex count must be 0..=32767"));
  }
  return count;
}

// X3, EY12: short enough to stay within the string itself, so that reading a path allocates
// nothing for its keys.
std::string vertex_key(bool extra, char axis, std::size_t index) {
  char text[4 + std::numeric_limits<std::size_t>::digits10];
  char* end = text;
  if (extra) *end++ = 'E';
  *end++ = axis;
  end = std::to_chars(end, text + sizeof text, index).ptr;
  return std::string(text, end);
}

bool part_invalid(const RawFields& fields, const std::string& key, bool whole) {
  const auto text = fields.get(key);
  if (!text) return false;
  const auto parsed = parse_trimmed_i64(*text);
  if (!parsed) return true;
  return whole ? (*parsed < -32768 || *parsed > 32767) : (*parsed < INT32_MIN || *parsed > INT32_MAX);
}

}  // namespace

namespace {

// The keys of the vertices most paths have, X1 to Y50 with their fractions, put together once.
class PlainVertexKeys {
 public:
  PlainVertexKeys() {
    core::reserve_bounded(texts_, kPlainVertexKeys * 4);
    for (std::size_t index = 1; index <= kPlainVertexKeys; ++index) {
      for (char axis : {'X', 'Y'}) {
        texts_.push_back(vertex_key(false, axis, index));
        texts_.push_back(texts_.back() + "_Frac");
      }
    }
    // The texts are all in place before any view of them is taken.
    core::reserve_bounded(keys_, texts_.size());
    for (const std::string& text : texts_) keys_.emplace_back(text);
  }
  PlainVertexKeys(const PlainVertexKeys&) = delete;
  PlainVertexKeys& operator=(const PlainVertexKeys&) = delete;

  // X, X_Frac, Y, Y_Frac of vertex `index` (1 to kPlainVertexKeys).
  const PresetKey* of(std::size_t index) const { return keys_.data() + (index - 1) * 4; }

 private:
  std::vector<std::string> texts_;
  std::vector<PresetKey> keys_;
};

}  // namespace

SchPoint read_vertex(std::int64_t location_count, const RawFields& fields, std::size_t index) {
  const bool extra = static_cast<std::int64_t>(index) > location_count;
  if (!extra && index >= 1 && index <= kPlainVertexKeys) {
    static const PlainVertexKeys plain_keys;
    const PresetKey* keys = plain_keys.of(index);
    const CoordRead x = read_coord_keys(fields, keys[0], keys[1]);
    const CoordRead y = read_coord_keys(fields, keys[2], keys[3]);
    return SchPoint{{x.whole, x.fraction}, {y.whole, y.fraction}};
  }
  const CoordRead x = read_coord_field(fields, vertex_key(extra, 'X', index), "");
  const CoordRead y = read_coord_field(fields, vertex_key(extra, 'Y', index), "");
  return SchPoint{{x.whole, x.fraction}, {y.whole, y.fraction}};
}

std::optional<VertexKeyParts> vertex_key_parts(std::string_view key) {
  VertexKeyParts parts;
  std::size_t i = 0;
  if (i < key.size() && (key[i] == 'E' || key[i] == 'e')) {
    parts.extra = true;
    ++i;
  }
  if (i >= key.size()) return std::nullopt;
  const char axis = static_cast<char>(key[i] | 0x20);
  if (axis != 'x' && axis != 'y') return std::nullopt;
  parts.y = axis == 'y';
  ++i;
  if (i >= key.size() || key[i] < '1' || key[i] > '9') return std::nullopt;
  for (; i < key.size() && key[i] >= '0' && key[i] <= '9'; ++i) {
    parts.index = parts.index * 10 + static_cast<std::size_t>(key[i] - '0');
    if (parts.index > kMaxCanonicalVertexTotal) return std::nullopt;
  }
  if (i == key.size()) return parts;
  if (!core::ascii_equal_ignore_case(key.substr(i), "_Frac")) return std::nullopt;
  parts.fraction = true;
  return parts;
}

SchResult<VertexList> parse_vertex_list(const RawFields& fields) {
  auto plain = read_vertex_count(fields, "LocationCount");
  if (!plain) return platform::forward_error(plain);
  auto extra = read_vertex_count(fields, "ExtraLocationCount");
  if (!extra) return platform::forward_error(extra);
  const std::int64_t total = *plain + *extra;
  if (total > static_cast<std::int64_t>(kMaxCanonicalVertexTotal)) {
    return std::unexpected(invalid_geometry_value("LocationCount", "combined vertex count must be 0..=32817"));
  }
  // Every vertex reads each of its keys as read_vertex does; keys are unique within a record, so
  // one pass over the fields that hands each vertex key to its vertex reads the same as looking
  // up four keys per vertex, without the lookups.
  VertexList vertices(static_cast<std::size_t>(total));
  for (const auto& [key, value] : fields.fields()) {
    const auto parts = vertex_key_parts(key);
    if (!parts || parts->index > vertices.size()) continue;
    // Vertices up to LocationCount are under X and Y, those after it under EX and EY.
    if (parts->extra != (static_cast<std::int64_t>(parts->index) > *plain)) continue;
    SchCoord& coord = parts->y ? vertices[parts->index - 1].y : vertices[parts->index - 1].x;
    if (parts->fraction) {
      coord.fraction = coord_fraction_of(value);
    } else {
      coord.whole = coord_whole_of(value);
    }
  }
  return vertices;
}

bool vertex_has_invalid_parts(const RawFields& fields, std::size_t index) {
  const bool extra = index > kPlainVertexKeys;
  for (char axis : {'X', 'Y'}) {
    const std::string whole = vertex_key(extra, axis, index);
    if (part_invalid(fields, whole, true) || part_invalid(fields, whole + "_Frac", false)) return true;
  }
  return false;
}

SchResult<void> write_vertex_list(bool from_record, bool upper_case_keys, RawFields& out, const VertexList& vertices,
                                  std::size_t count_as_read, bool counts_changed, bool drop_zero_wholes) {
  const std::size_t n = vertices.size();
  if (n > kMaxCanonicalVertexTotal) {
    return std::unexpected(invalid_geometry_value("LocationCount", "combined vertex count must be 0..=32817"));
  }
  for (std::size_t i = 1; i <= n; ++i) {
    const SchPoint& p = vertices[i - 1];
    // The keys are put together only for a vertex that does not fit.
    if (fits_i16(p.x.whole) && fits_i32(p.x.fraction) && fits_i16(p.y.whole) && fits_i32(p.y.fraction)) continue;
    const bool extra = i > kPlainVertexKeys;
    if (auto ok = validate_coord_wire_parts(vertex_key(extra, 'X', i), p.x.whole, p.x.fraction); !ok) return ok;
    if (auto ok = validate_coord_wire_parts(vertex_key(extra, 'Y', i), p.y.whole, p.y.fraction); !ok) return ok;
  }

  if (n > 0) {
    set_integer_field(from_record, upper_case_keys, out, "LocationCount", "LOCATIONCOUNT",
                      static_cast<std::int64_t>(std::min(n, kPlainVertexKeys)), counts_changed);
    if (n > kPlainVertexKeys) {
      set_integer_field(from_record, upper_case_keys, out, "ExtraLocationCount", "EXTRALOCATIONCOUNT",
                        static_cast<std::int64_t>(n - kPlainVertexKeys), true);
    }
  } else if (counts_changed) {
    out.remove("LocationCount");
  }
  if (n <= kPlainVertexKeys) out.remove("ExtraLocationCount");

  // Field removals are cheap in bulk (the map compacts lazily), so shrinking a long path
  // stays linear in the number of keys.
  for (std::size_t i = 1; i <= n; ++i) {
    const bool extra = i > kPlainVertexKeys;
    const SchPoint& p = vertices[i - 1];
    for (const auto& [axis, coord] : {std::pair{'X', p.x}, std::pair{'Y', p.y}}) {
      const std::string whole_key = vertex_key(extra, axis, i);
      if (drop_zero_wholes && coord.whole == 0) {
        out.remove(whole_key);
      } else {
        out.set(whole_key, IntegerText(coord.whole));
      }
      const std::string fraction_key = whole_key + "_Frac";
      if (coord.fraction == 0) {
        out.remove(fraction_key);
      } else if (out.contains(fraction_key) || !upper_case_keys) {
        out.set(fraction_key, IntegerText(coord.fraction));
      } else {
        out.set(core::ascii_upper(fraction_key), IntegerText(coord.fraction));
      }
    }
  }
  for (std::size_t i = n + 1; i <= count_as_read; ++i) {
    const bool extra = i > kPlainVertexKeys;
    for (char axis : {'X', 'Y'}) {
      const std::string whole_key = vertex_key(extra, axis, i);
      out.remove(whole_key);
      out.remove(whole_key + "_Frac");
    }
  }
  return {};
}

std::vector<std::pair<double, double>> path_vertices_mils(const VertexList& vertices) {
  std::vector<std::pair<double, double>> out;
  core::reserve_bounded(out, vertices.size());
  for (const SchPoint& p : vertices) out.emplace_back(coord_to_mils(p.x), coord_to_mils(p.y));
  return out;
}

}  // namespace norvex::sch
