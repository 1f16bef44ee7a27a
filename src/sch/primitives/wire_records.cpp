#include "sch/primitives/wire_records.hpp"

#include <fmt/format.h>

#include "platform/invariant.hpp"

#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/forward_error.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/primitives/described_fields.hpp"

namespace norvex::sch {

namespace {


constexpr std::array<std::string_view, 7> kBusEntryKeys = {"UniqueID", "Location.X", "Location.Y", "Corner.X",
                                                           "Corner.Y", "LineWidth",  "Color"};
using BusEntry = described::Of<BusEntryRecord>;
constexpr auto kBusEntryFields = std::to_array<described::Field<BusEntryRecord>>({
    BusEntry::point("Corner", &BusEntryRecord::corner, &BusEntryRecord::corner_x_present,
                    &BusEntryRecord::corner_y_present),
    BusEntry::line_width(&BusEntryRecord::line_width, &BusEntryRecord::line_width_present),
});
constexpr std::array<std::string_view, 7> kBusKeys = {"LineWidth",         "Color",    "UnderlineColor",
                                                      kVerticesEntry,      "UniqueID", "AssignedInterface",
                                                      "AssignedInterfaceSignal"};
constexpr std::array<std::string_view, 7> kWireKeys = {"LineWidth",         "Color",         "UnderlineColor",
                                                       "UniqueID",          "AssignedInterface",
                                                       "AssignedInterfaceSignal", kVerticesEntry};

// Without stored counts the vertices are the numbered X{i}/Y{i} keys up to the first gap,
// each part taken as a full 64-bit value.
SchResult<VertexList> scan_numbered_vertices(const RawFields& fields) {
  VertexList vertices;
  for (std::size_t i = 1;; ++i) {
    const std::string x_key = fmt::format("X{}", i);
    const std::string y_key = fmt::format("Y{}", i);
    if (!fields.contains(x_key) && !fields.contains(y_key)) break;
    if (i > kMaxCanonicalVertexTotal) {
      return std::unexpected(invalid_geometry_value("LocationCount", "combined vertex count must be 0..=32817"));
    }
    vertices.push_back(SchPoint{{read_integer_or_zero(fields, x_key), read_integer_or_zero(fields, x_key + "_Frac")},
                                {read_integer_or_zero(fields, y_key), read_integer_or_zero(fields, y_key + "_Frac")}});
  }
  return vertices;
}

// The path of trimmed fields: the counted vertices when a count is stored, else the numbered ones.
SchResult<VertexList> read_path(const RawFields& fields) {
  const bool counted =
      read_integer_or_zero(fields, "LocationCount") != 0 || read_integer_or_zero(fields, "ExtraLocationCount") != 0;
  return counted ? parse_vertex_list(fields) : scan_numbered_vertices(fields);
}

// What a writer needs of the path read from `fields`: whether it is `vertices`, and its length.
struct PathAsRead {
  bool same = false;
  std::size_t size = 0;
};

// The same as reading the path and comparing it, for a path stored with counts the reader takes,
// without building the path read; none for any other path, which is read whole.
std::optional<PathAsRead> compare_counted_path(const RawFields& fields, const VertexList& vertices) {
  const std::int64_t plain = read_integer_or_zero(fields, "LocationCount");
  const std::int64_t extra = read_integer_or_zero(fields, "ExtraLocationCount");
  constexpr std::int64_t kMaxCount = 32767;
  if ((plain == 0 && extra == 0) || plain < 0 || plain > kMaxCount || extra < 0 || extra > kMaxCount ||
      plain + extra > static_cast<std::int64_t>(kMaxCanonicalVertexTotal)) {
    return std::nullopt;
  }
  const auto size = static_cast<std::size_t>(plain + extra);
  if (size != vertices.size()) return PathAsRead{false, size};
  for (std::size_t i = 1; i <= size; ++i) {
    if (read_vertex(plain, fields, i) != vertices[i - 1]) return PathAsRead{false, size};
  }
  return PathAsRead{true, size};
}

// Whether the path of `fields` reads the vertex key of these parts, by the rules of read_path.
bool path_reads(const RawFields& fields, const VertexKeyParts& parts) {
  const std::int64_t plain = read_integer_or_zero(fields, "LocationCount");
  const std::int64_t extra = read_integer_or_zero(fields, "ExtraLocationCount");
  if (plain != 0 || extra != 0) {
    // Counts out of their range refuse the record; a path of such a record reads nothing.
    if (plain < 0 || extra < 0 || plain + extra > static_cast<std::int64_t>(kMaxCanonicalVertexTotal)) return false;
    const auto index = static_cast<std::int64_t>(parts.index);
    return index <= plain + extra && parts.extra == (index > plain);
  }
  if (parts.extra) return false;
  for (std::size_t i = 1; i <= parts.index; ++i) {
    if (!fields.contains(fmt::format("X{}", i)) && !fields.contains(fmt::format("Y{}", i))) return false;
  }
  return true;
}

}  // namespace

bool unreadable_vertex_field(const RawFields& fields, std::string_view key, std::string_view value, bool counted_only) {
  const auto parts = vertex_key_parts(key);
  if (!parts) return false;
  // A counted path reads each part within 32 bits, the numbered one as a full 64-bit value: only
  // a text that neither reads is held against the rules of the path, which cost a look at its
  // counts.
  const bool reads_numbered = parse_trimmed_i64(value).has_value();
  if (reads_numbered && coord_text_reads(value)) return false;
  const bool counted =
      read_integer_or_zero(fields, "LocationCount") != 0 || read_integer_or_zero(fields, "ExtraLocationCount") != 0;
  if (!counted && (counted_only || reads_numbered)) return false;
  return path_reads(fields, *parts);
}

std::optional<std::string> unreadable_path_key(const RawFields& fields) {
  // Paths that read whole, nearly all, cost one look at each key.
  for (const auto& [key, value] : fields.fields()) {
    if (unreadable_vertex_field(fields, key, value, false)) return std::string(key);
  }
  return std::nullopt;
}

std::optional<std::string> uncounted_path_key(const RawFields& fields) {
  const std::int64_t plain = read_integer_or_zero(fields, "LocationCount");
  const std::int64_t extra = read_integer_or_zero(fields, "ExtraLocationCount");
  if ((plain == 0 && extra == 0) || plain < 0 || extra < 0 ||
      plain + extra > static_cast<std::int64_t>(kMaxCanonicalVertexTotal)) {
    return std::nullopt;
  }
  // A key of a counted vertex spelled as the other kind (X2 where vertex 2 is an extra one) is
  // a stray the path never reads, not a vertex left out.
  const auto total = static_cast<std::size_t>(plain + extra);
  for (const auto& [key, value] : fields.fields()) {
    const auto parts = vertex_key_parts(key);
    if (parts && parts->index > total) return std::string(key);
  }
  return std::nullopt;
}

SchResult<BusEntryRecord> parse_bus_entry_record(RawFields fields) {
  auto record = read_graphical_kind<BusEntryRecord>(trim_field_values(std::move(fields)), false);
  if (!record) return record;
  BusEntryRecord& r = *record;
  const RawFields& working = r.graphical.stored_fields();
  fill_outline_colors(r.graphical);
  if (auto read = described::read_fields<BusEntryRecord>(working, r, kBusEntryFields); !read) {
    return platform::forward_error(read);
  }
  return record;
}

SchResult<RawFields> write_bus_entry_record(const BusEntryRecord& r) {
  const GraphicalCommon& g = r.graphical;
  const WriteContext ctx = g.write_context();
  auto out = write_graphical_fields(g, 37);
  if (!out) return out;
  if (auto ok = described::write_fields<BusEntryRecord>(ctx, *out, r, kBusEntryFields); !ok) {
    return platform::forward_error(ok);
  }
  if (!g.from_record) out->remove("AreaColor");
  return order_record_fields(g.from_record, std::move(*out), kBusEntryKeys);
}

SchResult<WireData> parse_wire_data(RawFields fields) {
  auto record = read_graphical_kind<WireData>(std::move(fields), true);
  if (!record) return record;
  WireData& r = *record;
  const RawFields& working = r.graphical.stored_fields();
  r.graphical.upper_case_keys = !working.contains("LocationCount") && !working.contains("LineWidth");

  auto vertices = read_path(working);
  if (!vertices) return platform::forward_error(vertices);
  r.vertices = std::move(*vertices);

  auto width = parse_line_width(working);
  if (!width) return platform::forward_error(width);
  r.line_width = static_cast<std::int8_t>(width->width);
  r.line_width_present = width->present;
  r.underline_color = r.underline_color_as_read = read_color_field(working, "UnderlineColor").value_or(0);
  r.interface_assignment_fields.assign_unless(
      WireInterfaceAssignment{read_text_field(working, "AssignedInterface"), read_text_field(working, "AssignedInterfaceSignal")},
      [](const WireInterfaceAssignment& a) { return is_unset(a.assigned_interface) && is_unset(a.assigned_interface_signal); });
  fill_outline_colors(r.graphical);
  return record;
}

SchResult<RawFields> write_wire_data(const WireData& r, std::uint8_t record_number) {
  if (record_number != 26 && record_number != 27 && record_number != 111) {
    // Callers pass only the numbers of the kinds that carry a path.
    platform::invariant_failure("wire data is only used by Wire, Bus, and HarnessBundle");
  }
  const GraphicalCommon& g = r.graphical;
  const WriteContext ctx = g.write_context();
  auto out = write_graphical_fields(g, record_number);
  if (!out) return out;
  for (std::string_view key : {"Location.X", "Location.Y", "Location.X_Frac", "Location.Y_Frac"}) out->remove(key);

  // The path as read, read again from the fields it was read from (an authored record has none);
  // the fields the reader was given are these, trimmed. A counted path is compared as it is read.
  // Fields known to need no trimming are used as they are, without a copy.
  std::optional<RawFields> trimmed;
  const RawFields& stored =
      g.stored_fields().trim_settled() ? g.stored_fields() : trimmed.emplace(trim_field_values(g.stored_fields()));
  std::optional<PathAsRead> as_read = compare_counted_path(stored, r.vertices);
  if (!as_read) {
    auto path = read_path(stored);
    if (!path) return platform::forward_error(path);
    as_read = PathAsRead{r.vertices == *path, path->size()};
  }
  const bool changed = !as_read->same;
  if (!g.from_record || changed) {
    if (auto ok = write_vertex_list(g.from_record, g.upper_case_keys, *out, r.vertices, as_read->size, changed, false);
        !ok) {
      return platform::forward_error(ok);
    }
  }
  write_changed_integer_field(ctx, *out, "LineWidth", "LINEWIDTH", r.line_width);
  if (!g.from_record || r.underline_color != r.underline_color_as_read) {
    if (r.underline_color != 0) {
      set_integer_field(g.from_record, g.upper_case_keys, *out, "UnderlineColor", "UNDERLINECOLOR",
                        static_cast<std::int64_t>(r.underline_color), r.underline_color != r.underline_color_as_read);
    } else {
      out->remove("UnderlineColor");
    }
  }
  for (const auto& [key, upper, text] :
       {std::tuple{"AssignedInterface", "ASSIGNEDINTERFACE", &r.interface_assignment().assigned_interface},
        std::tuple{"AssignedInterfaceSignal", "ASSIGNEDINTERFACESIGNAL",
                   &r.interface_assignment().assigned_interface_signal}}) {
    write_utf8_twin(*out, g.upper_case_keys ? upper : key, text->value, text->value_as_read, !g.from_record);
  }
  if (!g.from_record) out->remove("AreaColor");
  return order_record_fields(g.from_record, std::move(*out), record_number == 26 ? std::span<const std::string_view>(kBusKeys)
                                                                       : std::span<const std::string_view>(kWireKeys));
}

}  // namespace norvex::sch
