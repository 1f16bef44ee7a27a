#pragma once

#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "design/errors.hpp"
#include "design/json_rows.hpp"

namespace norvex::design::internal::compiled_view {

inline constexpr std::string_view kNetLacksNamingFacts = "source-bearing net lacks naming facts";

// A compilation definition as the compiled view holds it: its structural rows without their
// components, pins and naming, and its source. A design source becomes the view's design
// source: components and terminal pins named, the compile context, the net naming of every net
// (a net without naming facts fails the conversion) and the compiled schematic graph of its
// fields, bindings, naming gaps, first page per physical document and schematic issues. A
// system source is copied whole.
compile_errors::GraphContractResult<json_output::CompiledDefinition> view_definition_from_compilation(
    const json_output::CompilationDefinition& definition);

// Every definition in order; the first that cannot be converted ends it with its error.
compile_errors::GraphContractResult<std::vector<json_output::CompiledDefinition>> view_definitions_from_compilation(
    const std::vector<json_output::CompilationDefinition>& definitions);

// Whether definitions a view already holds are those the conversion gives, up to the order of a
// design source's pages; found without copying them.
struct HeldViewMatch {
  using PageOrder = std::pair<std::vector<json_output::PageOccurrence>*, std::vector<json_output::PageOccurrence>>;
  bool same = false;
  // The held page lists the conversion gives in another order, each with that order.
  std::vector<PageOrder> reordered;
  // Puts those pages in the conversion's order, so that the held definitions are exactly the
  // converted ones.
  void take_order();
};

// `held` against the conversion of `definitions`, one held definition per compilation definition
// in order. The walk is the conversion's own and stops at the first difference: a refusal it meets
// before one is the conversion's refusal; after one, view_definitions_from_compilation tells
// whether there is a refusal.
compile_errors::GraphContractResult<HeldViewMatch> match_view_definitions(
    std::span<const json_output::CompilationDefinition> definitions,
    std::span<json_output::CompiledDefinition* const> held);

}  // namespace norvex::design::internal::compiled_view
