/*
 * Checks inter-sheet connections in stages, each relying on the ones before it. Plain counts and
 * string lengths are tested first, then documents are indexed by identity, and that index supports
 * the symbol checks and the estimate of geometric work. The set of placed documents and the
 * parents of each child follow, and the two matching passes run last. Those passes share one
 * diagnostic collector, one name-test counter and one generated-byte budget, so what the first
 * uses is gone for the second. An error at any stage ends the run and replaces the whole result,
 * including diagnostics already collected.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/inter_sheet_scalar/validation/interface_validation.hpp"

#include <map>
#include <set>

#include "core/checked_arithmetic.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/inter_sheet_scalar/validation/interface_matching.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_scalar::validation {
namespace {

// Used where the rows contradict each other or a precondition is broken, as opposed to a limit
// being exceeded.
DesignError validation_invariant(std::string_view reason) {
  return invariant_failed(kValidationPhase, std::string(reason));
}

DesignResult<void> add(std::uint64_t& total, std::uint64_t amount) {
  return add_checked(total, amount, kValidationPhase, kValidationCount);
}

// The product is handed back only when it did not wrap; a wrapped value would look small and slip
// under the limit it is later compared with.
DesignResult<std::uint64_t> product(std::uint64_t a, std::uint64_t b) {
  std::uint64_t p = 0;
  if (core::mul_wraps(a, b, &p)) {
    return std::unexpected(arithmetic_overflow(kValidationPhase, kValidationCount, kCheckedAdd));
  }
  return p;
}

// The limit is inclusive: with a limit of 100, a count of 100 passes and 101 fails.
DesignResult<void> check_count(std::uint64_t count, std::uint64_t limit, std::string_view resource) {
  if (count > limit) return std::unexpected(limit_exceeded(kValidationPhase, resource, count, limit));
  return {};
}

// Each port counts as one endpoint plus one for each outline point, and each sheet entry counts as
// one. A port with 4 outline points and a symbol with 6 entries give 1 + 4 + 6 = 11. Masked
// symbols count here too, unlike in the geometry budget.
DesignResult<void> check_interface_endpoint_budget(const InterfaceValidationInput& input, std::uint64_t limit) {
  std::uint64_t total = 0;
  for (const InterfaceDocument& document : input.documents) {
    for (const InterfacePort& port : document.ports) {
      if (auto r = add(total, 1); !r) return r;
      if (auto r = add(total, port.outline_points.size()); !r) return r;
    }
  }
  for (const InterfaceSheetSymbol& symbol : input.sheet_symbols) {
    if (auto r = add(total, symbol.entries.size()); !r) return r;
  }
  return check_count(total, limit, "interface_endpoints");
}

// The string limit applies to each string on its own, measured in bytes, not to their sum. The
// child references of the symbols, by contrast, are summed over the whole input and compared once
// at the end, so an overlong string is reported before too many references.
DesignResult<void> check_interface_input_strings(const InterfaceValidationInput& input, std::uint64_t references,
                                                 std::uint64_t string_limit) {
  const auto check = [&](std::string_view text) {
    return check_count(text.size(), string_limit, "interface_input_string_bytes");
  };
  for (const InterfaceDocument& document : input.documents) {
    if (auto r = check(document.identity); !r) return r;
    for (const InterfacePort& port : document.ports) {
      if (auto r = check(port.name); !r) return r;
      // An absent source identity is accepted and costs nothing.
      if (port.source_identity) {
        if (auto r = check(*port.source_identity); !r) return r;
      }
    }
  }
  std::uint64_t children = 0;
  for (const InterfaceSheetSymbol& symbol : input.sheet_symbols) {
    if (auto r = check(symbol.identity); !r) return r;
    if (auto r = check(symbol.owner); !r) return r;
    for (const std::string& child : symbol.children) {
      if (auto r = check(child); !r) return r;
    }
    for (const InterfaceSheetEntry& entry : symbol.entries) {
      if (auto r = check(entry.name); !r) return r;
      if (entry.source_identity) {
        if (auto r = check(*entry.source_identity); !r) return r;
      }
    }
  }
  for (const InterfaceSheetSymbol& symbol : input.sheet_symbols) {
    if (auto r = add(children, symbol.children.size()); !r) return r;
  }
  return check_count(children, references, "total_cross_references");
}

// The index holds pointers into input.documents, so the input must outlive it and its document
// list must not change meanwhile. A repeated identity is an error, because keeping either document
// would hide the other from lookups by owner.
DesignResult<InterfaceDocumentIndex> index_interface_documents(const InterfaceValidationInput& input) {
  return with_allocation_site(kValidationPhase, [&](AllocationSite& site) -> DesignResult<InterfaceDocumentIndex> {
    site.mark("interface_document_index", input.documents.size());
    InterfaceDocumentIndex index;
    for (const InterfaceDocument& document : input.documents) {
      if (!index.try_emplace(document.identity, &document).second) {
        return std::unexpected(validation_invariant("duplicate logical interface document identity"));
      }
    }
    return index;
  });
}

// Establishes two facts that later steps use without testing them again: symbol identities are
// unique, and each symbol's owner is a key of the document index.
DesignResult<void> check_interface_sheet_symbols(const InterfaceValidationInput& input,
                                                 const InterfaceDocumentIndex& documents) {
  return with_allocation_site(kValidationPhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("interface_symbol_index", input.sheet_symbols.size());
    std::set<std::string_view> seen;
    for (const InterfaceSheetSymbol& symbol : input.sheet_symbols) {
      if (!seen.insert(symbol.identity).second) {
        return std::unexpected(validation_invariant("duplicate logical interface SheetSymbol identity"));
      }
      if (!documents.contains(symbol.owner)) {
        return std::unexpected(validation_invariant("interface SheetSymbol owner document is missing"));
      }
    }
    return {};
  });
}

// Bounds the geometric work from sizes alone, before any matching. A port costs one test for
// itself and one for each outline point, times the masks of its document; a port with 4 outline
// points in a document with 3 masks adds (1 + 4) * 3 = 15. An unmasked symbol with 6 entries on
// that document adds 6 * 3 = 18. Documents without masks add nothing.
DesignResult<void> check_interface_geometry_budget(const InterfaceValidationInput& input,
                                                   const InterfaceDocumentIndex& documents, std::uint64_t limit) {
  std::uint64_t total = 0;
  for (const InterfaceDocument& document : input.documents) {
    for (const InterfacePort& port : document.ports) {
      std::uint64_t points = 1;
      if (auto r = add(points, port.outline_points.size()); !r) return r;
      auto tests = product(points, document.masks.size());
      if (!tests) return platform::forward_error(tests);
      if (auto r = add(total, *tests); !r) return r;
    }
  }
  for (const InterfaceSheetSymbol& symbol : input.sheet_symbols) {
    if (symbol.masked) continue;
    // The lookup with at() throws for a missing owner, so check_interface_sheet_symbols must have
    // succeeded first.
    auto tests = product(symbol.entries.size(), documents.at(symbol.owner)->masks.size());
    if (!tests) return platform::forward_error(tests);
    if (auto r = add(total, *tests); !r) return r;
  }
  return check_count(total, limit, "geometric_candidate_tests");
}

// Counts the members that port names stand for, both ends included. DATA[0..7] gives 7 - 0 + 1 =
// 8, and bounds of 7 and 0 also give 8, since the smaller is subtracted from the larger. Names
// that are no bus are skipped, and a plain form counts as 1.
DesignResult<std::uint64_t> count_interface_bus_members(const InterfaceValidationInput& input,
                                                        const project::DesignLimits& limits) {
  std::uint64_t total = 0;
  for (const InterfaceDocument& document : input.documents) {
    for (const InterfacePort& port : document.ports) {
      const InterfaceBusName form = parse_interface_bus_name(port.name);
      if (form.form == InterfaceBusName::Form::None) continue;
      // The bounds are widened to 64 bits before subtracting, because the distance between two
      // 32-bit values can exceed the 32-bit signed range. The widest possible range gives
      // 4294967296 members, which still fits.
      const std::uint64_t count =
          form.form == InterfaceBusName::Form::Plain
              ? 1
              : static_cast<std::uint64_t>(std::int64_t{form.hi} > form.lo ? std::int64_t{form.hi} - form.lo
                                                                           : std::int64_t{form.lo} - form.hi) +
                    1;
      // The single expression is tested before it joins the total, so one oversized range is
      // reported under its own limit. The total is tested after each addition, which stops the
      // scan at the first port that goes over.
      if (auto r = check_count(count, limits.bus_members_per_expression, "bus_members_per_expression"); !r) {
        return platform::forward_error(r);
      }
      if (auto r = add(total, count); !r) return platform::forward_error(r);
      if (auto r = check_count(total, limits.total_bus_member_expansions, "total_bus_member_expansions"); !r) {
        return platform::forward_error(r);
      }
    }
  }
  return total;
}

// Turns physical rows into a map from child document to the logical symbols that place it. Rows
// may repeat a symbol, so each pair of symbol and child is kept once: rows (S, A), (S, A), (S, B)
// give A -> [S] and B -> [S]. Lists follow row order. A child whose rows are all skipped gets no
// key, so no list in the map is empty.
DesignResult<RetainedParents> index_retained_parent_symbols(const physical_hierarchy::PhysicalRows& physical,
                                                            const InterfaceValidationInput& input,
                                                            const LogicalDocumentSet& physical_documents) {
  return with_allocation_site(kValidationPhase, [&](AllocationSite& site) -> DesignResult<RetainedParents> {
    site.mark("retained_parent_symbols", physical.sheet_symbols.size());
    RetainedParents parents;
    std::map<std::string_view, const InterfaceSheetSymbol*> symbols;
    // Here emplace would silently keep the first of two equal identities;
    // check_interface_sheet_symbols has already ruled that case out.
    for (const InterfaceSheetSymbol& symbol : input.sheet_symbols) symbols.emplace(symbol.identity, &symbol);
    std::set<std::pair<std::string_view, std::string_view>> taken;
    for (const physical_hierarchy::PhysicalSheetSymbol& row : physical.sheet_symbols) {
      const auto found = symbols.find(row.logical_sheet_symbol_id);
      // This test comes before the masked test, so a row with an unknown symbol is an error and is
      // never just skipped.
      if (found == symbols.end()) {
        return std::unexpected(validation_invariant("retained physical SheetSymbol has no logical interface input"));
      }
      const InterfaceSheetSymbol* symbol = found->second;
      // A masked symbol, or one whose owner document is not placed, cannot serve as a parent.
      if (symbol->masked || !physical_documents.contains(symbol->owner)) continue;
      const std::string_view child = physical_hierarchy::child_logical_id(row);
      if (!taken.emplace(symbol->identity, child).second) continue;
      parents[child].push_back(symbol);
    }
    return parents;
  });
}

}  // namespace

DesignResult<InterfaceValidationResult> validate_inter_sheet_interface(const physical_hierarchy::PhysicalRows& physical,
                                                                       const InterfaceValidationInput& input,
                                                                       EffectiveNetScope scope,
                                                                       const project::DesignLimits& given) {
  auto validated = project::validate_design_limits(given);
  if (!validated) return platform::forward_error(validated);
  // From here on the validated limits are used, not the ones given. The reference points into
  // validated, which lives until the function returns.
  const project::DesignLimits& limits = *validated;
  if (scope == EffectiveNetScope::Automatic) {
    return std::unexpected(validation_invariant("effective net identifier scope is unresolved"));
  }
  // Under a scope where ports and sheet entries do not meet there is nothing to compare, so an
  // empty result counts as success. Invalid limits and an Automatic scope still fail, as they are
  // tested earlier, but the input itself is not examined.
  if (!ports_meet_sheet_entries(scope)) return InterfaceValidationResult{};
  if (auto r = check_count(input.documents.size(), limits.schematic_documents, "schematic_documents"); !r) {
    return platform::forward_error(r);
  }
  if (auto r = check_count(input.sheet_symbols.size(), limits.sheet_symbols, "sheet_symbols"); !r) {
    return platform::forward_error(r);
  }
  if (auto r = check_count(physical.documents.size(), limits.physical_documents, "physical_documents"); !r) {
    return platform::forward_error(r);
  }
  if (auto r = check_count(physical.sheet_symbols.size(), limits.physical_sheet_symbols, "physical_sheet_symbols");
      !r) {
    return platform::forward_error(r);
  }
  // These counts run before the indexes are built, so oversized input is turned away before memory
  // is spent on it.
  if (auto r = check_interface_endpoint_budget(input, limits.endpoints); !r)
    return platform::forward_error(r);
  if (auto r = check_interface_input_strings(input, limits.total_cross_references, limits.generated_string_bytes); !r) {
    return platform::forward_error(r);
  }
  auto documents = index_interface_documents(input);
  if (!documents) return platform::forward_error(documents);
  if (auto r = check_interface_sheet_symbols(input, *documents); !r) return platform::forward_error(r);
  if (auto r = check_interface_geometry_budget(input, *documents, limits.geometric_candidate_tests); !r) {
    return platform::forward_error(r);
  }
  // Several physical documents may share one logical document; the set reduces them to a single
  // identity.
  LogicalDocumentSet physical_documents;
  if (!platform::try_allocating([&] {
    for (const physical_hierarchy::PhysicalDocument& document : physical.documents) {
      physical_documents.insert(document.logical_document_id);
    }
  })) {
    return std::unexpected(
        allocation_failed(kValidationPhase, "physical_logical_documents", physical.documents.size()));
  }
  InterfaceValidationResult result;
  auto bus_members = count_interface_bus_members(input, limits);
  if (!bus_members) return platform::forward_error(bus_members);
  result.bus_member_expansions = *bus_members;
  auto retained = index_retained_parent_symbols(physical, input, physical_documents);
  if (!retained) return platform::forward_error(retained);

  // The counters must be created once and passed to both calls, since a fresh one for the second
  // pass would double what the limits allow.
  DiagnosticCollector collector{.diagnostics = {}, .limits = limits, .diagnostic_bytes = 0};
  RunningCount budget = generated_bytes_budget(limits.total_generated_string_bytes);
  RunningCount tests = interface_name_tests(limits.name_resolution_candidate_tests);
  if (auto r = match_sheet_entries_to_ports(input, *documents, physical_documents, limits, tests, collector, budget);
      !r) {
    return platform::forward_error(r);
  }
  if (auto r = match_ports_to_sheet_entries(input, *retained, limits, tests, collector, budget); !r) {
    return platform::forward_error(r);
  }
  // The totals are read only after both passes, so they cover the two together.
  result.diagnostics = std::move(collector.diagnostics);
  result.name_resolution_tests = tests.used;
  result.generated_bytes = budget.used;
  result.diagnostic_bytes = collector.diagnostic_bytes;
  return result;
}

// When the mode maps to no scope, the resolution is returned with an empty scope and a default
// validation, which means that no matching ran. The limits are validated on that path too, so bad
// limits fail whatever the mode; on the other path validate_inter_sheet_interface does it.
DesignResult<EffectiveNetScopeResolution> resolve_effective_net_scope(const physical_hierarchy::PhysicalRows& physical,
                                                                      const InterfaceValidationInput& input,
                                                                      std::uint64_t mode,
                                                                      const project::DesignLimits& limits) {
  const std::optional<EffectiveNetScope> scope = effective_net_scope_of(mode);
  EffectiveNetScopeResolution resolution{.scope = scope, .validation = {}};
  if (!scope) {
    auto validated = project::validate_design_limits(limits);
    if (!validated) return platform::forward_error(validated);
    return resolution;
  }
  auto validation = validate_inter_sheet_interface(physical, input, *scope, limits);
  if (!validation) return platform::forward_error(validation);
  resolution.validation = std::move(*validation);
  return resolution;
}

}  // namespace norvex::design::internal::inter_sheet_scalar::validation
