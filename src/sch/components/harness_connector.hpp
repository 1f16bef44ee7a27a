#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "sch/components/harness_entry.hpp"
#include "sch/components/text_item_record.hpp"
#include "sch/kind_fields/graphical_common.hpp"
#include "sch/fields/tracked_field.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// A size or position stored as a whole key and its "_Frac" companion.
struct TrackedFracPair {
  std::int64_t whole = 0;
  std::int64_t fraction = 0;
  std::int64_t whole_as_read = 0;
  std::int64_t fraction_as_read = 0;
  bool present = false;

  bool changed() const { return whole != whole_as_read || fraction != fraction_as_read; }
};

// The edge of a harness connector that holds its primary connection point.
enum class HarnessConnectorSide : std::uint8_t { Left = 0, Right = 1, Top = 2, Bottom = 3 };

// The body of a harness connector (RECORD 215). Its entries and type label are records of their
// own that the connector owns in the document; a parsed connector holds neither.
struct HarnessConnector {
  GraphicalCommon graphical;
  std::optional<TextItemRecord> harness_type;
  TrackedText unique_id;  // the UniqueID as read, with its presence flags
  std::vector<HarnessEntry> entries;
  TrackedInteger line_width;
  TrackedInteger side;
  TrackedInteger font_id;
  TrackedFracPair x_size;
  TrackedFracPair y_size;
  TrackedFracPair primary_connection_position;
};

SchResult<HarnessConnector> parse_harness_connector(const RawFields& fields);
SchResult<RawFields> write_harness_connector(const HarnessConnector& record);

TrackedFracPair read_frac_pair_field(const RawFields& fields, std::string_view key);
void write_frac_pair_field(RawFields& fields, std::string_view key, const TrackedFracPair& value, bool force);

HarnessConnectorSide harness_connector_side(const HarnessConnector& record);
// Location in mils: whole × 10 + fraction / 10000.
std::pair<double, double> harness_connector_location_mils(const HarnessConnector& record);
// Sets the FontID when it fits 16 bits; otherwise fails and leaves the record unchanged.
SchResult<void> set_harness_connector_font_id(HarnessConnector& record, std::int64_t font_id);

}  // namespace norvex::sch
