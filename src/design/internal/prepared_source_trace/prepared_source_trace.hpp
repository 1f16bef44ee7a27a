#pragma once

#include <string>
#include <vector>

#include "core/shared_text.hpp"

namespace norvex::design::internal::prepared_source_trace {

// Where the authored names of a compiled design's nets come from: every name field of a port,
// sheet entry, harness entry, net label or power port that the compile used, with each place
// it took part, and a gap wherever a use could not be tied to exactly one authored field.

// One structural net of the prepared design: its identity, the identities of its terminals in
// byte order and its compiled name.
struct NetTraceRow {
  std::string net_ref;
  std::vector<std::string> terminal_refs;
  std::string name;
  bool operator==(const NetTraceRow&) const = default;
};

// One place an authored field took part: the net, the page of the compiled item (empty when it
// lies on none), the value it had there and whether the compile removed the item. The places of
// one net hold one copy of its identity, and those of an item's page the item's copy of it.
struct CarrierContext {
  core::SharedText net_ref;
  core::SharedText physical_document_key;
  std::string effective_value;
  bool removed = false;
  bool operator==(const CarrierContext&) const = default;
};

struct TracedCarrierField {
  std::string document_path;  // the source's identity; the canonical path once file-prepared
  std::string record_kind;    // "port", "sheet_entry", "harness_entry", "net_label" or "power_port"
  std::string unique_id;
  std::string owner_unique_id;  // empty when the record has no owner or the owner has no UniqueID
  std::string field;            // "Name" or "Text"
  std::string raw_value;
  std::vector<CarrierContext> contexts;
  bool operator==(const TracedCarrierField&) const = default;
};

struct TracedNamingGap {
  std::string net_id;
  std::string logical_document_id;  // empty when none was found
  std::string item_kind;
  std::string item_unique_id;
  std::string reason;
  bool operator==(const TracedNamingGap&) const = default;
};

struct PreparedSourceTrace {
  std::vector<NetTraceRow> net_rows;
  std::vector<TracedCarrierField> carrier_fields;
  std::vector<std::string> gap_texts;
  std::vector<TracedNamingGap> naming_gaps;
  bool operator==(const PreparedSourceTrace&) const = default;
};

}  // namespace norvex::design::internal::prepared_source_trace
