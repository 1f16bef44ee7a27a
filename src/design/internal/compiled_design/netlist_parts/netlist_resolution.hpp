#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "design/internal/budget.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/internal/naming/name_order.hpp"
#include "core/seeded_hash.hpp"
#include "platform/fallible_alloc.hpp"

namespace norvex::design::internal::compiled_design::netlist_parts {

// How the designators written on terminals and endpoints (a logical designator, a physical one,
// one with a part suffix such as U1A) become the components' display designators in the
// netlist, and how a terminal finds its component. Where a designator alone does not decide,
// the page a terminal lies on with the component's source id or the terminal's occurrence key
// does. Texts are borrowed from the compiled design; only part aliases are owned here.

inline constexpr std::string_view kNetlistPhase = "compiled_design_netlist";

// An index entry that must be unambiguous: entered again with another value it keeps its key
// and loses its value, so that a lookup finds nothing.
using UniqueValue = std::optional<std::string_view>;
void enter_unique(UniqueValue& entry, std::string_view value);

// A page and a text; the text is compared exactly or, in the case-blind keys, as
// compare_ignore_case compares.
struct PageTextKey {
  std::string_view page;
  std::string_view text;
};
struct PageTextHash {
  bool ignore_case = false;
  std::size_t operator()(const PageTextKey& key) const;
};
struct PageTextEqual {
  bool ignore_case = false;
  bool operator()(const PageTextKey& a, const PageTextKey& b) const;
};
using PageTextIndex = std::unordered_map<PageTextKey, UniqueValue, PageTextHash, PageTextEqual>;
// A page text index whose texts compare without regard to case.
PageTextIndex case_blind_page_text_index();

struct PageNumberKey {
  std::string_view page;
  std::uint64_t number = 0;
  bool operator==(const PageNumberKey&) const = default;
};
struct PageNumberHash {
  std::size_t operator()(const PageNumberKey& key) const;
};

// Enters `key` with `value` under the conflict rule; AllocationFailed {index name, 1} when the
// index cannot grow.
template <class Index, class Key>
DesignResult<void> record_unique_occurrence(Index& index, const Key& key, std::string_view value,
                                            std::string_view index_name) {
  if (!platform::try_allocating([&] {
    const auto [it, added] = index.try_emplace(key, value);
    if (!added) enter_unique(it->second, value);
  })) {
    return std::unexpected(allocation_failed(kNetlistPhase, index_name, 1));
  }
  return {};
}

using NameSet = std::unordered_set<std::string_view, core::StringHash, std::equal_to<>>;
using ResolverMap = std::unordered_map<std::string_view, UniqueValue, naming::IgnoreCaseHash,
                                       naming::IgnoreCaseEqual>;

struct NetlistResolutionContext {
  ResolverMap primary;
  ResolverMap secondary;
  PageTextIndex designator_occurrence_uid_index = case_blind_page_text_index();
  std::unordered_map<PageNumberKey, UniqueValue, PageNumberHash> designator_occurrence_pin_index;
  NameSet designator_physical_document_index;
  NameSet designator_display_index;
  PageTextIndex component_identity_index;
  PageTextIndex component_occurrence_uid_index = case_blind_page_text_index();
  std::unordered_map<std::string_view, std::string_view, core::StringHash, std::equal_to<>> source_page_index;
  // The part aliases the resolver maps hold as keys; a deque keeps each text where it was made.
  std::deque<std::string> owned_aliases;
};

// The ceilings and the shared total part aliases are charged to.
using AliasBudget = StageBudget;

enum class ResolverTarget { Primary, Secondary };

// Enters the component's names (and, for a component of several parts, each name with each part
// suffix) into the target map with the component's display designator.
DesignResult<void> register_designator_aliases(NetlistResolutionContext& context, const CompiledComponentRow& component,
                                               std::initializer_list<std::string_view> names, ResolverTarget target,
                                               AliasBudget& budget);

// The letters of part t: A to Z, then AA, AB, ... (bijective base 26).
std::string part_suffix(std::uint64_t part);

// The physical document an identity begins with (the text before ":physical_net:"), when that
// is a known document.
std::optional<std::string_view> physical_document_of_identity(const NetlistResolutionContext& context,
                                                              std::string_view identity);

// The display designator a written designator stands for, or the designator itself.
std::string_view resolve_plain_designator(const NetlistResolutionContext& context, std::string_view designator);
std::string_view resolve_occurrence_designator(const NetlistResolutionContext& context, std::string_view designator,
                                               std::string_view page, std::string_view source_uid,
                                               std::uint64_t occurrence_key);
std::string_view resolve_terminal_designator(const NetlistResolutionContext& context,
                                             const CompiledNetTerminal& terminal);
// The component of a terminal, empty when none is found.
std::string_view resolve_terminal_component_id(const NetlistResolutionContext& context,
                                               const CompiledNetTerminal& terminal, std::string_view designator);

// The page of a known physical document with its source sheet's file name.
DesignResult<std::optional<NetlistSourcePage>> lookup_source_page_file(const NetlistResolutionContext& context,
                                                                       std::string_view physical_document_id);

}  // namespace norvex::design::internal::compiled_design::netlist_parts
