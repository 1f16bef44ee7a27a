#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"
#include "design/internal/local_aggregate/harness_definition/resolution.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::local_aggregate {

inline constexpr std::string_view kContextPhase = "connected_harness_context";

// The running totals the context continues and hands back.
struct AggregateCounters {
  std::uint64_t geometric_candidate_tests = 0;
  std::uint64_t name_resolution_candidate_tests = 0;
  std::uint64_t total_cross_references = 0;
  std::uint64_t total_generated_string_bytes = 0;
};

// One connected drawing of signal harness lines with what touches it.
struct HarnessComponent {
  std::vector<std::uint64_t> harnesses;   // ascending positions in `signal_harnesses`
  std::vector<std::uint64_t> connectors;  // whose attach point touches a line, in connector order
  std::vector<std::uint64_t> interfaces;  // ports and sheet entries touching a line, in item order
  // The least non-empty harness type (natural order) of its connectors and interfaces, and of
  // its connectors alone; views into the source. None on a masked component.
  std::optional<std::string_view> harness_type;
  std::optional<std::string_view> connector_harness_type;
  // The first definition of the harness type, ignoring case.
  const ResolvedHarnessDefinition* definition = nullptr;
  // Every line runs through a compile mask.
  bool masked = false;
};

struct EntryConnection {
  std::vector<std::uint64_t> components;  // touched by the entry's point, first touch first
  bool masked = false;
};

// How an item's name reads as an interface: with a NUL character, as a range "X[a..b]" whose
// bounds are not negative numbers, or as anything else.
enum class InterfaceAdmission : std::uint8_t { Invalid = 0, Range = 1, NotRange = 2 };

struct ConnectedHarnessContext {
  std::vector<HarnessComponent> components;
  std::vector<std::vector<EntryConnection>> connector_entry_connections;  // per connector, per entry
  std::vector<std::vector<std::uint64_t>> interface_components;           // per item
  std::vector<InterfaceAdmission> interface_admissions;                   // per item
  AggregateCounters counters;
};

// The signal harness drawings of a sheet joined into components, with the connectors, entries
// and interfaces that touch them and the harness type and definition each component carries.
// Continues the given counters (the caller passes 0 geometric tests) under the limits; the
// context borrows the source and the definitions.
DesignResult<ConnectedHarnessContext> build_connected_harness_context(
    const AggregateSource& source, const std::vector<ResolvedHarnessDefinition>& definitions,
    const project::DesignLimits& limits, const AggregateCounters& counters);

InterfaceAdmission classify_interface_name(std::string_view name);

// The name that orders first in natural order, the earlier of equals; an empty candidate
// changes nothing. A comparison of names beyond ASCII charges both names' UTF-16 bytes as
// generated text.
DesignResult<std::optional<std::string_view>> choose_alpha_numeric_min_name(std::optional<std::string_view> best,
                                                                            std::string_view candidate,
                                                                            const project::DesignLimits& limits,
                                                                            AggregateCounters& counters);

}  // namespace norvex::design::internal::local_aggregate
