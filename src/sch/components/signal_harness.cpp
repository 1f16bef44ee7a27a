/*
 * Reads and writes the polyline record of a signal harness and gives its points in mils. Parsing
 * takes a copy of the vertex list, and writing compares the current list with that copy to decide
 * whether the stored points may stay untouched. Writing first produces the shared graphical
 * fields, then applies the harness values on top of them. For a record that was not parsed, all
 * values are forced and the keys are rearranged at the end.
 */
#include "sch/components/signal_harness.hpp"

#include <array>
#include <cmath>

#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "sch/kind_fields/kind_support.hpp"
#include "sch/kind_fields/field_access.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

// Used for new records only. Keys not named here, such as the vertex coordinates, come after
// these.
constexpr std::array<std::string_view, 12> kLeadingKeys = {
    "RECORD", "OwnerIndex", "IsNotAccesible", "IndexInSheet", "OwnerPartId", "OwnerPartDisplayMode",
    "GraphicallyLocked", "LineWidth", "Color", "UnderlineColor", "LocationCount", "ExtraLocationCount"};
// Listed last in a new signal harness, each followed by its twin.
constexpr std::array<std::string_view, 3> kSignalHarnessTrailingKeys = {"UniqueID", "AssignedInterface",
                                                           "AssignedInterfaceSignal"};

// Lower-cases the key before looking for the prefix, so that "%UTF8%UniqueID" loses its first six
// characters and matches in the same way as "UniqueID".
bool is_signal_harness_trailing_key(std::string_view key) {
  std::string lower = core::ascii_lower(key);
  if (lower.starts_with("%utf8%")) lower.erase(0, 6);
  for (std::string_view trailing : kSignalHarnessTrailingKeys) {
    if (lower == core::ascii_lower(trailing)) return true;
  }
  return false;
}

// Builds the order in two passes over the reordered fields: first everything except the trailing
// keys, then each trailing key followed by its twin. A key that is not present is skipped, and one
// that is present keeps its stored spelling.
RawFields order_new_signal_harness(const RawFields& fields) {
  const RawFields first = reorder_fields(fields, kLeadingKeys);
  RawFields out;
  for (const auto& [key, value] : first.fields()) {
    if (!is_signal_harness_trailing_key(key)) out.set(key, value);
  }
  for (std::string_view key : kSignalHarnessTrailingKeys) {
    for (const FieldKey& spelling : {FieldKey{key}, twin_field_key(key)}) {
      if (const auto stored = first.stored_key(spelling)) out.set(*stored, *first.get(spelling));
    }
  }
  return out;
}

}  // namespace

SchResult<SignalHarness> parse_signal_harness(const RawFields& input) {
  const RawFields fields = trimmed_fields(input);
  SignalHarness record;
  auto vertices = parse_vertex_list(fields);
  if (!vertices) return platform::forward_error(vertices);
  record.vertices = std::move(*vertices);
  record.line_width = read_i64_field(fields, "LineWidth");
  if (auto ok = check_through("LineWidth", record.line_width.value, 3); !ok) return platform::forward_error(ok);
  record.unique_id = read_text_field(fields, "UniqueID");
  record.assigned_interface = read_text_field(fields, "AssignedInterface");
  record.assigned_interface_signal = read_text_field(fields, "AssignedInterfaceSignal");
  auto graphical = parse_graphical_fields(fields, true);
  if (!graphical) return platform::forward_error(graphical);
  record.graphical = std::move(*graphical);
  // Keeps the untrimmed input, although the values were read from the trimmed copy. It has to come
  // after the move into graphical, which replaces the common part as a whole.
  record.graphical.common.kept_fields = input;
  if (record.unique_id.present) record.graphical.common.set_unique_id(record.unique_id.value);
  // The reference for the comparison in write_signal_harness; later edits belong in vertices, not
  // here.
  record.vertices_as_read = record.vertices;
  record.color = read_u32_field(fields, "Color");
  record.underline_color = read_u32_field(fields, "UnderlineColor");
  return record;
}

SchResult<RawFields> write_signal_harness(const SignalHarness& record) {
  if (auto ok = check_through("LineWidth", record.line_width.value, 3); !ok) return platform::forward_error(ok);
  // The size is tested before any field is written; a list exactly at the limit passes.
  if (record.vertices.size() > kMaxCanonicalVertexTotal) {
    return std::unexpected(geometry_error("LocationCount", "combined vertex count must be 0..=32817"));
  }
  const bool force = !record.graphical.from_record;
  auto written = write_graphical_fields(record.graphical, 218);
  if (!written) return platform::forward_error(written);
  RawFields out = std::move(*written);
  // A harness line is placed by its vertices alone, so location keys from the shared graphical
  // fields are taken out.
  for (std::string_view key : {"Location.X", "Location.X_Frac", "Location.Y", "Location.Y_Frac"}) out.remove(key);

  write_integer_field(out, "LineWidth", record.line_width, force);
  if (auto ok = write_u32_field(out, "Color", record.color, force); !ok) return platform::forward_error(ok);
  if (auto ok = write_u32_field(out, "UnderlineColor", record.underline_color, force); !ok) {
    return platform::forward_error(ok);
  }
  // An unchanged list of a stored record stays exactly as stored.
  const bool vertices_changed = record.vertices != record.vertices_as_read;
  // The empty branch is intended: it leaves the stored vertex keys alone. A new record goes to
  // write_vertex_list even when its list is empty or equal to the copy.
  if (!force && !vertices_changed) {
  } else if (auto ok = write_vertex_list(record.graphical.from_record, record.graphical.upper_case_keys, out,
                                  record.vertices, record.vertices_as_read.size(), vertices_changed, false);
      !ok) {
    return platform::forward_error(ok);
  }
  const TrackedText stored_id = unique_id_as_stored(record.unique_id, record.graphical.common.kept_fields);
  // When the identifier was stored under its twin only, a plain key that is in the output by now
  // is dropped, so the record does not gain a key it never had.
  if (stored_id.utf8_present && !stored_id.plain_present) out.remove("UniqueID");
  // The current identifier comes from the common part, while unique_id supplies the value as read.
  // To change the identifier, set it on graphical.common.
  write_utf8_twin(out, "UniqueID", record.graphical.common.unique_id.value_or(""), record.unique_id.value_as_read,
                  force);
  write_utf8_twin(out, "AssignedInterface", record.assigned_interface.value,
                  record.assigned_interface.value_as_read, force);
  write_utf8_twin(out, "AssignedInterfaceSignal", record.assigned_interface_signal.value,
                  record.assigned_interface_signal.value_as_read, force);
  // A parsed record keeps its key order; rearranging it would change records that were not edited.
  if (!force) return out;
  return order_new_signal_harness(out);
}

std::vector<std::pair<double, double>> signal_harness_vertices_mils(const SignalHarness& record) {
  std::vector<std::pair<double, double>> points;
  core::reserve_bounded(points, record.vertices.size());
  for (const SchPoint& vertex : record.vertices) {
    const double x = coord_to_mils(vertex.x);
    const double y = coord_to_mils(vertex.y);
    // The function has no way to report an error, so a non-finite coordinate counts as a broken
    // invariant.
    check_invariant(std::isfinite(x) && std::isfinite(y), "stored coordinate is finite");
    points.emplace_back(x, y);
  }
  return points;
}

}  // namespace norvex::sch
