/*
 * Two parallel switches over the record variant, one giving the kind and field texts and the other
 * reading the matching member, so a new carrier needs a case in both.
 */
#include "design/internal/prepared_source_trace/naming_carriers.hpp"

#include "sch/components/harness_entry.hpp"
#include "sch/components/sheet_entry_record.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/port_records.hpp"

namespace norvex::design::internal::prepared_source_trace {

using sch::SchRecordVariant;

// The builder matches the kind against accepted_kinds and looks the field up as a key in the
// serialized record, so a spelling changed here alone turns the items that use it into gaps.
std::optional<NamingCarrier> naming_carrier(SchRecordVariant variant) {
  switch (variant) {
    case SchRecordVariant::SheetEntry: return NamingCarrier{"sheet_entry", "Name"};
    case SchRecordVariant::PowerPort: return NamingCarrier{"power_port", "Text"};
    case SchRecordVariant::Port: return NamingCarrier{"port", "Name"};
    case SchRecordVariant::NetLabel: return NamingCarrier{"net_label", "Text"};
    case SchRecordVariant::HarnessEntry: return NamingCarrier{"harness_entry", "Name"};
    default: return std::nullopt;
  }
}

std::string_view carrier_value(const sch::SchRecord& record) {
  switch (record.variant()) {
    // The case has already matched the variant, so get_if is dereferenced without a null check.
    case SchRecordVariant::SheetEntry: return record.get_if<SchRecordVariant::SheetEntry>()->name.value.view();
    case SchRecordVariant::PowerPort: return record.get_if<SchRecordVariant::PowerPort>()->text.value.view();
    case SchRecordVariant::Port: return record.get_if<SchRecordVariant::Port>()->name.value.view();
    case SchRecordVariant::NetLabel: return record.get_if<SchRecordVariant::NetLabel>()->text.value.view();
    case SchRecordVariant::HarnessEntry: return record.get_if<SchRecordVariant::HarnessEntry>()->name.value.view();
    // A carrier with an empty name gives the same result; only naming_carrier tells the two apart.
    default: return {};
  }
}

}  // namespace norvex::design::internal::prepared_source_trace
