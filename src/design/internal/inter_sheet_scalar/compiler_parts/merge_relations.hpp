#pragma once

#include <compare>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/errors.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/netlist/union_find.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {

// The joins of the inter-sheet scalar stage. Nets of different sheets become one signal
// either through a sheet entry and a port or through a global name; every join goes into the
// merge closure, and a join by name also records why, as a merge relation, so that the
// flattening and the published products can say which name joined two nets.

inline constexpr std::string_view kScalarPhase = "inter_sheet_scalar";
inline constexpr std::string_view kScalarCountResource = "count";
// The names the stage's generated texts report in their errors.
inline constexpr GeneratedTextNames kScalarTexts{kScalarPhase, kScalarCountResource};

// Why two nets were joined by name.
enum class MergeRelationKind : std::uint8_t {
  PowerRelative = 0,    // power ports (and net labels in GLOBAL) of one name
  HiddenPin = 1,        // hidden pins that carry one net name
  PortRelative = 2,     // ports and off-sheet connectors of one name, in FLAT and GLOBAL
  MultisheetGroup = 3,  // off-sheet connectors on the child sheets of one multisheet symbol
};

struct MergeRelation {
  std::string first;  // identity of the net that absorbed the other
  std::string second;
  std::string evidence;  // the name that joined them, as written on the first net's side
  MergeRelationKind kind = MergeRelationKind::PowerRelative;
  bool operator==(const MergeRelation&) const = default;
};

// The union-find over the physical-local nets of one compile. Nets are found by identity; the
// first net's root always becomes the root of a join (no rank), so the set of a net is named
// by the net that first absorbed it.
// Positions fit 32 bits: the nets of a compile are bounded by compiled_nets.
struct MergeClosure {
  std::vector<std::uint32_t> parents;  // one per net, in net order
  // Net identity to position, viewing the nets' ids; of two nets of one identity, the later.
  FirstIdIndex identities;

  // The root of a position, shortening the path walked to it.
  std::uint32_t root_of(std::uint32_t position) { return netlist::find_root_compressing(parents, position); }
};

// Joins the nets `a` and `b`: true when they were apart, false when they were joined already;
// Invariant when either identity is unknown.
DesignResult<bool> union_physical_nets(MergeClosure& closure, std::string_view a, std::string_view b);

// The inter-sheet scalar stage's generated texts (phase "inter_sheet_scalar"):
// LimitExceeded "generated_string_bytes" above the ceiling on one text, then
// "total_generated_string_bytes" for the total; the total is written only when the text is made.
DesignResult<std::string> concat_generated_string(std::initializer_list<std::string_view> pieces,
                                                  std::uint64_t string_limit, std::uint64_t total_limit,
                                                  std::uint64_t& total);

// The order of a sheet entry among the entries of its symbol: the symbol number and the entry
// number of an identity "sheet_symbol:<n>:entry:<m>", then the tie-break; an identity of
// another form sorts after every well-formed one.
struct SheetEntryOrderKey {
  std::uint64_t symbol = 0;
  std::uint64_t entry = 0;
  std::uint64_t tie = 0;
  auto operator<=>(const SheetEntryOrderKey&) const = default;
};
SheetEntryOrderKey sheet_entry_order_key(std::uint64_t tie, std::string_view occurrence_id);

}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
