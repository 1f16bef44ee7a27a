/*
 * Reads and writes the body of a harness connector and offers checked access to its side, location
 * and font. Sizes and the primary connection position go through a pair of helpers that treat a
 * whole key and its "_Frac" companion as one value with one changed state. Writing begins with the
 * shared graphical fields and then applies the connector's own keys, forcing them for a new record
 * and otherwise disturbing stored ones as little as possible. Entries and the type label take no
 * part in parsing or writing here.
 */
#include "sch/components/harness_connector.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "sch/kind_fields/kind_support.hpp"
#include "sch/kind_fields/field_access.hpp"
#include "sch/record/record_common.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

// Applied to new records alone; a parsed connector keeps the order its fields already have.
constexpr std::array<std::string_view, 23> kHarnessConnectorKeyOrder = {
    "RECORD", "OwnerIndex", "IsNotAccesible", "IndexInSheet", "OwnerPartId", "OwnerPartDisplayMode",
    "GraphicallyLocked", "Location.X", "Location.X_Frac", "Location.Y", "Location.Y_Frac", "XSize", "XSize_Frac",
    "YSize", "YSize_Frac", "LineWidth", "Color", "AreaColor", "PrimaryConnectionPosition",
    "PrimaryConnectionPosition_Frac", "HarnessConnectorSide", "FontID", "UniqueID"};

std::string frac_key(std::string_view key) { return std::string(key) + "_Frac"; }

// A whole unit is 10 mils and 100000 fraction units make one whole, so 12 and 50000 give 120 + 5 =
// 125 mils.
double to_mils(std::int64_t whole, std::int64_t fraction) {
  return static_cast<double>(whole) * 10.0 + static_cast<double>(fraction) / 10000.0;
}

}  // namespace

// Never fails: a part that is missing or not an integer reads as 0. A stored "wide" therefore
// gives 0 with `present` still true, which tells the writer that a key exists.
TrackedFracPair read_frac_pair_field(const RawFields& fields, std::string_view key) {
  const std::string companion = frac_key(key);
  TrackedFracPair pair;
  pair.whole = stored_integer(fields, key).value_or(0);
  pair.fraction = stored_integer(fields, companion).value_or(0);
  pair.whole_as_read = pair.whole;
  pair.fraction_as_read = pair.fraction;
  pair.present = fields.contains(key) || fields.contains(companion);
  return pair;
}

// Zero is stored as an absent key. A zero part is removed only when the pair is forced or changed,
// so an unreadable stored text that was read as 0 survives an unrelated edit. Nonzero parts are
// set again even when unchanged.
void write_frac_pair_field(RawFields& fields, std::string_view key, const TrackedFracPair& value, bool force) {
  const bool changed = value.changed();
  if (!force && !changed && !value.present) return;
  // Needs a named string: the loop below holds a view of it, which would dangle if it were built
  // inside the list.
  const std::string companion = frac_key(key);
  for (const auto& [name, part] : {std::pair<std::string_view, std::int64_t>{key, value.whole},
                                   {companion, value.fraction}}) {
    if (part != 0) {
      fields.set(name, std::to_string(part));
    } else if (force || changed) {
      fields.remove(name);
    }
  }
}

// Line width and side are refused outside 0 through 3, while sizes and positions are read
// leniently.
SchResult<HarnessConnector> parse_harness_connector(const RawFields& input) {
  const RawFields fields = trimmed_fields(input);
  HarnessConnector record;
  record.unique_id = read_text_field(fields, "UniqueID");
  auto graphical = parse_graphical_fields(fields, false);
  if (!graphical) return platform::forward_error(graphical);
  record.graphical = std::move(*graphical);
  record.graphical.common.kept_fields = input;
  // Must follow the move into `graphical`, which would overwrite an id set earlier.
  if (record.unique_id.present) record.graphical.common.set_unique_id(record.unique_id.value);

  record.line_width = read_i64_field(fields, "LineWidth");
  if (auto ok = check_through("LineWidth", record.line_width.value, 3); !ok) return platform::forward_error(ok);
  record.side = read_i64_field(fields, "HarnessConnectorSide");
  if (auto ok = check_through("HarnessConnectorSide", record.side.value, 3); !ok) {
    return platform::forward_error(ok);
  }
  record.x_size = read_frac_pair_field(fields, "XSize");
  record.y_size = read_frac_pair_field(fields, "YSize");
  record.primary_connection_position = read_frac_pair_field(fields, "PrimaryConnectionPosition");
  const auto font = read_i16_field(fields, "FontID", 1);
  record.font_id = TrackedInteger{font.value, font.value_as_read, font.present};
  return record;
}

SchResult<RawFields> write_harness_connector(const HarnessConnector& record) {
  // The fields are public and may have been assigned since parsing, so the ranges are checked
  // again before any output is built.
  if (auto ok = check_through("LineWidth", record.line_width.value, 3); !ok) return platform::forward_error(ok);
  if (auto ok = check_through("HarnessConnectorSide", record.side.value, 3); !ok) {
    return platform::forward_error(ok);
  }
  const bool force = !record.graphical.from_record;
  auto written = write_graphical_fields(record.graphical, 215);
  if (!written) return platform::forward_error(written);
  RawFields out = std::move(*written);

  write_frac_pair_field(out, "XSize", record.x_size, force);
  write_frac_pair_field(out, "YSize", record.y_size, force);
  write_integer_field(out, "LineWidth", record.line_width, force);
  write_frac_pair_field(out, "PrimaryConnectionPosition", record.primary_connection_position, force);
  write_integer_field(out, "HarnessConnectorSide", record.side, force);
  // Not forced for a new record: the key is written only when the font differs from its as-read
  // value. An absent FontID reads back as 1.
  if (changed(record.font_id)) {
    if (auto ok = write_i16_field(out, "FontID", record.font_id.value, record.font_id.value_as_read, false); !ok) {
      return platform::forward_error(ok);
    }
  }
  const TrackedText stored_id = unique_id_as_stored(record.unique_id, record.graphical.common.kept_fields);
  // An id that was stored only under its UTF-8 key must not gain a plain UniqueID beside it, so
  // the plain one is dropped before the twin is written.
  if (stored_id.utf8_present && !stored_id.plain_present) out.remove("UniqueID");
  // The text comes from the common fields, not from `unique_id`, which supplies just the value as
  // read. To change the id, change it in `graphical.common`.
  write_utf8_twin(out, "UniqueID", record.graphical.common.unique_id.value_or(""), record.unique_id.value_as_read,
                  force);
  if (!force) return out;
  return reorder_fields(out, kHarnessConnectorKeyOrder);
}

HarnessConnectorSide harness_connector_side(const HarnessConnector& record) {
  // The cast has a named result only for 0 through 3. Parsing ensures that, but a later assignment
  // to `side` does not.
  check_invariant(record.side.value >= 0 && record.side.value <= 3, "stored harness connector side is validated");
  return static_cast<HarnessConnectorSide>(record.side.value);
}

std::pair<double, double> harness_connector_location_mils(const HarnessConnector& record) {
  const SchPoint& location = record.graphical.location;
  const double x = to_mils(location.x.whole, location.x.fraction);
  const double y = to_mils(location.y.whole, location.y.fraction);
  check_invariant(std::isfinite(x) && std::isfinite(y), "stored coordinate is finite");
  return {x, y};
}

// Negative ids are accepted within the signed 16-bit range: -5 is set, 40000 is refused.
SchResult<void> set_harness_connector_font_id(HarnessConnector& record, std::int64_t font_id) {
  return set_font_id(record.font_id, "FontID", font_id);
}

}  // namespace norvex::sch
