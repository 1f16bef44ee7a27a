#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"

namespace norvex::design::internal::local_aggregate {

// The members of a bus: a label, power port, port or sheet entry named with a bus range such as
// D[0..7] stands for the scalar nets D0 to D7, and each member is put onto a net of the
// document with the records that later stages read of it.

// What one carrier hands to the expansion of each of its members.
struct BusMemberRequest {
  const AggregateItem* carrier = nullptr;
  std::string_view prefix;   // the carrier's name before "["
  std::string_view link_id;  // the identity of the bus the carrier belongs to
  std::string_view source_sheet;
  std::uint64_t position = 0;  // the carrier's position in the document's items
  std::int64_t rank = 0;
};

// Which net receives a member.
struct BusMemberSelector {
  enum class Kind : std::uint8_t { Create, Existing, FindOrCreate };
  Kind kind = Kind::FindOrCreate;
  std::uint64_t net = 0;  // Existing
  // The name the member goes under when another label of its bus names its position (that
  // label's member name, already charged); otherwise the carrier's own member name.
  std::optional<std::string> name;
  // A find-or-create counts against total_bus_member_expansions unless its caller has.
  bool counted = true;

  static BusMemberSelector find_or_create() { return {}; }
  static BusMemberSelector existing(std::uint64_t net) { return {Kind::Existing, net, std::nullopt, false}; }
};

// The prefix immediately followed by the member number in decimal, charged as a generated text;
// Contract "failed to format bus member" when it cannot be written.
DesignResult<std::string> format_bus_member_name(AggregateCompileState& state, std::string_view prefix,
                                                 std::uint64_t index);

// Whether `candidate` is to replace the naming record a net holds (none: always): the greater
// rank, then the member name first in natural order; a tie keeps the current record.
DesignResult<bool> prefer_net_name_source(const local_scalar::NetNameSource& candidate,
                                          const std::optional<local_scalar::NetNameSource>& current);

// Puts member `index` (the member number) of the carrier, at `ordinal` in its range, onto the net
// the selector names: its name, naming record, aliases, port member names and endpoints.
// Returns the net's position.
DesignResult<std::uint64_t> expand_bus_member(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                              const BusMemberRequest& request, std::uint64_t index,
                                              std::uint64_t ordinal, const BusMemberSelector& selector);

// The range of a label chosen as its bus's dominant label; Contract "prepared physical bus
// label has no literal range" when its name is none.
DesignResult<BusRange> literal_bus_range_of_label(std::uint64_t bus_member_limit, const AggregateSource& source,
                                                  std::uint64_t item);

// The bus a carrier net carries, as one label describes it; its name and range text charged.
DesignResult<local_scalar::BusConnection> build_bus_connection(AggregateCompileState& state,
                                                               const AggregateItem& item, std::uint64_t position,
                                                               std::string_view prefix, std::string_view range_text,
                                                               std::string_view link_id,
                                                               std::string_view source_sheet, std::int64_t rank);

// Adds an alias to a net (nothing when it is the net's name or listed already).
DesignResult<void> add_alias(LocalNet& net, std::string_view alias);

}  // namespace norvex::design::internal::local_aggregate
