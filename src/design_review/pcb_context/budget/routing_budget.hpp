#pragma once

// What every projection of one routing-context build shares: the budget that every row, list
// entry and text of the build is charged to, the check each board record passes before it is
// read, the joining key of names with the index built on it, and the push of a warning. A
// failure is a text: the fixed message, or the text of the error it wraps.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/budgets.hpp"
#include "design_review/documents/routing_context.hpp"
#include "pcb/records/text_codec.hpp"

namespace norvex::design_review::pcb_context {

using ContextError = std::string;
template <class T>
using ContextResult = std::expected<T, ContextError>;

inline constexpr std::string_view kArrayElementsExceeded = "PCB context array elements exceed caller limit";
inline constexpr std::string_view kStringsExceeded = "PCB context strings exceed caller limit";
inline constexpr std::string_view kRecordExceedsInput = "PCB source record exceeds caller input byte limit";
inline constexpr std::string_view kRecordFieldsExceeded = "PCB source record fields exceed caller projection limit";
inline constexpr std::string_view kFieldBytesExceeded = "PCB source field bytes exceed caller string limit";
inline constexpr std::string_view kCollectionExceeded = "PCB source collection exceeds caller projection limit";

// Both counters only grow, saturating; the rules, projected last, see what the nets, pairs and
// classes have used.
class RoutingContextBudget {
 public:
  explicit RoutingContextBudget(const design::ContractLimits& limits) : limits_(limits) {}

  const design::ContractLimits& limits() const { return limits_; }
  std::uint64_t array_elements_used() const { return array_elements_used_; }
  std::uint64_t string_bytes_used() const { return string_bytes_used_; }

  ContextResult<void> charge_element();
  // The bytes stay counted when the charge fails: the build is over by then.
  ContextResult<void> charge_text(std::uint64_t bytes);

 private:
  design::ContractLimits limits_;
  std::uint64_t array_elements_used_ = 0;
  std::uint64_t string_bytes_used_ = 0;
};

ContextResult<std::string> copy_budgeted_text(RoutingContextBudget& budget, std::string_view text);
ContextResult<std::string> take_budgeted_text(RoutingContextBudget& budget, std::string text);
// Absent for the empty text, which costs nothing.
ContextResult<std::optional<std::string>> admit_optional_text(RoutingContextBudget& budget, std::string text);

// Refuses a record text longer than max_input_bytes, with more fields than max_object_members,
// or with a key or value longer than max_string_bytes (the count tested first within a field).
// Charges nothing.
ContextResult<void> check_pcb_source_record(const design::ContractLimits& limits, std::string_view text);

// The text without White_Space and U+001C to U+001F around it, fully case-folded (no Turkic
// mappings): GND, " gnd " and Gnd share one key, and so do Straße and STRASSE.
std::string join_key(std::string_view text);

// From the join key of each row's name to the positions of the rows with that key, ascending;
// rows whose key is empty are left out.
using NameIndex = std::map<std::string, std::vector<std::size_t>, std::less<>>;
template <class Rows, class NameOf>
NameIndex index_rows_by_name(const Rows& rows, NameOf name_of) {
  NameIndex index;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string key = join_key(name_of(rows[i]));
    if (!key.empty()) index[std::move(key)].push_back(i);
  }
  return index;
}
// The rows of a name's key; empty when no row has it.
std::span<const std::size_t> rows_named(const NameIndex& index, std::string_view name);

// Appends a warning; an empty identity is recorded as absent.
struct DiagnosticSource {
  std::string_view collection;
  std::uint64_t index = 0;
  std::string_view identity;
};
ContextResult<void> push_routing_diagnostic(std::vector<documents::RoutingContextDiagnostic>& diagnostics,
                                            RoutingContextBudget& budget, std::string_view code, std::string message,
                                            const DiagnosticSource& source);

// The value of the first pair whose key equals `key` ignoring ASCII case; empty when none.
std::string_view find_pair_value_ignore_case(const pcb::PropertyPairs& pairs, std::string_view key);

// The member names M0, M1, ... of a class record up to the first missing number, each charged.
ContextResult<std::vector<std::string>> project_stored_members(std::string_view record_text,
                                                               RoutingContextBudget& budget);

}  // namespace norvex::design_review::pcb_context
