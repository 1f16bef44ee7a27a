#pragma once

#include <optional>
#include <string_view>

#include "sch/typed_record/sch_record.hpp"

namespace norvex::design::internal::prepared_source_trace {

// The records that give nets their names, by the name of their kind and the field that holds
// the name; none for any other record.
struct NamingCarrier {
  std::string_view record_kind;
  std::string_view field;
};

std::optional<NamingCarrier> naming_carrier(sch::SchRecordVariant variant);

// The decoded text of the carrier's name field; empty for a record that is no carrier.
std::string_view carrier_value(const sch::SchRecord& record);

}  // namespace norvex::design::internal::prepared_source_trace
