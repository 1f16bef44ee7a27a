#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/special_members.hpp"
#include "design/internal/local_aggregate/geometry/geometry.hpp"
#include "design/internal/local_aggregate/harness_definition/support/definition_records.hpp"
#include "design/internal/local_scalar/sources.hpp"

namespace norvex::sch {
struct RecordCommon;
}

namespace norvex::design::internal::local_aggregate {

// One schematic document as the bus and harness stages see it: its drawn lines, bus entries,
// compile masks, harness connectors with the definitions they state, its ports and the named
// items that can carry a bus or harness name. The stages after the extraction only read it.

inline constexpr std::string_view kExtractPhase = "local_aggregate_extract";

using local_scalar::CompileMaskRect;

struct AggregateBusEntry {
  std::string uid;  // empty when the record has none
  ConnectivityPoint location;
  ConnectivityPoint corner;
};

struct AggregateConnectorEntry {
  std::string name;  // never empty
  std::string harness_type;
  std::string uid;
  ConnectivityPoint point;
};

struct AggregateConnector {
  std::string uid;
  std::string harness_type;
  std::vector<AggregateConnectorEntry> entries;  // unmasked named entries, in record order
  ConnectivityPoint point;                       // where the connector's harness leaves it
};

struct AggregateSourcePort {
  std::string name;  // possibly empty
  std::string uid;
  std::uint64_t ordinal = 0;
};

enum class AggregateItemKind : std::uint8_t { NetLabel = 0, PowerPort = 1, Port = 2, SheetEntry = 3 };

// The identities of a named item, owned.
struct AggregateItemIdentities {
  std::string element_id;
  std::string object_id;
  std::string parent;
  std::string authored_parent;
  std::string parent_document_name;
  std::string source_occurrence_id;
};

struct AggregateItem : AggregateItemIdentities {
  std::string name;  // never empty
  std::string harness_type;
  std::vector<ConnectivityPoint> points;  // never empty
  AggregateItemKind kind = AggregateItemKind::NetLabel;
};

struct AggregateSource {
  std::string sheet;
  std::vector<AggregateLine> wires;
  std::vector<AggregateLine> buses;
  std::vector<AggregateBusEntry> bus_entries;
  std::vector<AggregateLine> signal_harnesses;
  std::vector<CompileMaskRect> compile_masks;
  std::vector<AggregateConnector> connectors;
  std::vector<AggregateSourcePort> ports;
  std::vector<AggregateItem> items;
  std::vector<HarnessDefinition> harness_definitions;
  std::uint64_t sheet_unit_class = 0;

  // Defined once in aggregate_source.cpp: the source is destroyed, copied and moved in many sources.
  AggregateSource() = default;
  NORVEX_DECLARE_COPY_MOVE(AggregateSource);
};

// A record's UniqueID, absent when it stores none.
std::optional<std::string_view> stored_uid(const sch::RecordCommon& common);
// The same, empty when absent.
std::string_view stored_uid_or_empty(const sch::RecordCommon& common);

// Whether a point lies strictly inside any of the masks.
bool masked_by_any(const std::vector<CompileMaskRect>& masks, const ConnectivityPoint& point);

}  // namespace norvex::design::internal::local_aggregate
