/*
 * Finds rows of a compilation by id and checks the small shapes that several invariants share.
 * CompilationIndex keeps one map of the definitions and, by the same positions, the row maps of
 * each definition; indexed_definition pairs a definition with its maps, and the find functions
 * work on that pair. The maps yield positions, which are then used on the compilation's own rows,
 * so the rows must not be reordered or removed while an index is in use. A failed lookup comes
 * back as a relationship failure.
 */
#include "design/internal/compilation/compilation_lookups.hpp"

#include <variant>

#include "core/checked_reserve.hpp"
#include "core/overloaded.hpp"
#include "design/compilation.hpp"
#include "design/internal/compile_errors/contract_failures.hpp"
#include "design/internal/compiled_view/validation/source_key_checks.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compilation {
namespace {

namespace jo = json_output;
using compile_errors::relationship_failure;

template <class Rows>
FirstIdIndex ids_of(const Rows& rows) {
  return FirstIdIndex(rows, [](const auto& row) -> const std::string& { return row.id; });
}

}  // namespace

// Builds the entries in definition order, so entry n belongs to definition n. The caller supplies
// the maps for instances, terminals and nets; the page map is always made here, from the
// schematic, and stays empty without one.
void CompilationIndex::index_rows(const auto& indexes_of) {
  core::reserve_bounded(rows_, compilation_.definitions.size());
  for (std::size_t position = 0; position < compilation_.definitions.size(); ++position) {
    const jo::CompilationDefinition& d = compilation_.definitions[position];
    const auto& [instances, terminals, nets] = indexes_of(position);
    DefinitionRowIndex rows{instances, terminals, nets, {}};
    if (d.schematic) rows.pages = ids_of(d.schematic->pages);
    rows_.push_back(std::move(rows));
  }
}

// Fills own_ completely before index_rows asks for its entries, so no later growth of own_ can
// move a map that has been handed out by reference.
void CompilationIndex::index_own_rows() {
  core::reserve_bounded(own_, compilation_.definitions.size());
  for (const jo::CompilationDefinition& d : compilation_.definitions) {
    own_.push_back(OwnIndexes{ids_of(d.instances), ids_of(d.terminals), ids_of(d.nets)});
  }
  index_rows([&](std::size_t position) -> const OwnIndexes& { return own_[position]; });
}

CompilationIndex::CompilationIndex(const CompilationC0& compilation)
    : compilation_(compilation), definitions_(ids_of(compilation.definitions)) {
  index_own_rows();
}

namespace {

// Whether each definition of the view's structural graph has as many instances, terminals and
// nets as the compilation's definition at its position.
bool same_row_counts(const CompilationC0& compilation, const compiled_graph::StructuralGraphC0& graph) {
  // Must come before the loop, which uses one position on both lists.
  if (graph.definitions.size() != compilation.definitions.size()) return false;
  for (std::size_t position = 0; position < compilation.definitions.size(); ++position) {
    const jo::CompilationDefinition& d = compilation.definitions[position];
    const compiled_graph::StructuralDefinition& g = graph.definitions[position];
    if (g.instances.size() != d.instances.size() || g.terminals.size() != d.terminals.size() ||
        g.nets.size() != d.nets.size()) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Takes the row maps of the admitted view instead of building them again when the row counts
// match, and otherwise builds its own. Only counts are compared, not ids, so the view has to be
// the one derived from this compilation, with its rows in the same order.
CompilationIndex::CompilationIndex(const CompilationC0& compilation, const ValidatedCompiledView& admitted)
    : compilation_(compilation), definitions_(ids_of(compilation.definitions)) {
  if (!same_row_counts(compilation, admitted.structural_graph.graph())) {
    index_own_rows();
    return;
  }
  index_rows([&](std::size_t position) -> const compiled_graph::StructuralDefinitionIndex& {
    return admitted.rows(position);
  });
}

IndexedDefinition indexed_definition(const CompilationIndex& index, std::size_t position) {
  return IndexedDefinition{index.compilation().definitions[position], index.rows(position)};
}

// Walks down from the root, one composite instance per step. With root A and path [x, y], x in A
// refers to B and y in B refers to C, so the answer is the position of C; an empty path gives the
// root. The path's length bounds the walk, even if definitions refer to each other in a circle.
GraphContractResult<std::size_t> resolve_definition_at_instance_path(const CompilationIndex& index,
                                                                     std::span<const std::string> instance_path) {
  auto current = index.definitions().find(index.compilation().root_definition_ref);
  if (!current) return relationship_failure("root definition unavailable");
  for (const std::string& id : instance_path) {
    const auto& d = index.compilation().definitions[*current];
    const auto instance = index.rows(*current).instances.find(id);
    // A physical instance has no definition to descend into, so it fails just as an unknown id
    // does.
    if (!instance || !d.instances[*instance].definition_ref) return relationship_failure("composite instance path unavailable");
    current = index.definitions().find(*d.instances[*instance].definition_ref);
    if (!current) return relationship_failure("child definition unavailable");
  }
  return *current;
}

// The pointer returned leads into the compilation's own row, so it holds only as long as that row
// stays in place. The other find functions answer in the same way.
GraphContractResult<const jo::CompilationInstance*> find_physical_instance(const IndexedDefinition& d,
                                                                           std::string_view id) {
  const auto found = d.rows.instances.find(id);
  if (!found) return relationship_failure("physical instance unavailable");
  const jo::CompilationInstance& instance = d.definition.instances[*found];
  if (instance.definition_ref) return relationship_failure("physical target is composite");
  return &instance;
}

GraphContractResult<const jo::CompilationTerminal*> find_terminal(const IndexedDefinition& d, std::string_view id) {
  const auto found = d.rows.terminals.find(id);
  if (!found) return relationship_failure("terminal unavailable");
  return &d.definition.terminals[*found];
}

GraphContractResult<const jo::CompilationNet*> find_net(const IndexedDefinition& d, std::string_view id) {
  const auto found = d.rows.nets.find(id);
  if (!found) return relationship_failure("net unavailable");
  return &d.definition.nets[*found];
}

GraphContractResult<const jo::SchematicPage*> find_realized_page(const IndexedDefinition& d, std::string_view id) {
  // Tested before the lookup because the last line dereferences the schematic.
  if (!d.definition.schematic) return relationship_failure("realized page unavailable");
  const auto found = d.rows.pages.find(id);
  if (!found) return relationship_failure("realized page unavailable");
  return &d.definition.schematic->pages[*found];
}

// Only an exact binding refers to an instance, which must exist and be physical. The other three
// refer to nothing and must give a reason instead.
GraphContractResult<void> check_instance_binding(const IndexedDefinition& d, const jo::InstanceBinding& binding) {
  return std::visit(core::Overloaded{
                        [&](const jo::ExactInstance& b) -> GraphContractResult<void> {
                          auto found = find_physical_instance(d, b.instance_ref);
                          if (!found) return platform::forward_error(found);
                          return {};
                        },
                        [](const jo::Unresolved& b) { return require_nonempty_text(b.reason, "empty unresolved reason"); },
                        [](const jo::Ambiguous& b) { return require_nonempty_text(b.reason, "empty ambiguous reason"); },
                        [](const jo::NotApplicable& b) {
                          return require_nonempty_text(b.reason, "empty not-applicable reason");
                        }},
                    binding);
}

// Runs twice over the issues: reasons and keys are checked for all of them before the kinds are
// compared. A malformed last issue is thus reported ahead of a first issue whose key merely
// belongs to the other kind of definition.
GraphContractResult<void> check_local_issues(bool system_definition, std::span<const jo::LocalIssue> issues) {
  for (const jo::LocalIssue& issue : issues) {
    if (issue.reason.empty()) return relationship_failure("empty local issue reason");
    if (issue.source_key) {
      if (auto r = compiled_view::validate_compiled_source_key(*issue.source_key); !r) return r;
    }
  }
  for (const jo::LocalIssue& issue : issues) {
    // An issue without a source key has no kind to contradict and passes.
    if (issue.source_key &&
        std::holds_alternative<jo::SchematicSourceKey>(*issue.source_key) == system_definition) {
      return relationship_failure("issue source kind contradicts owning definition");
    }
  }
  return {};
}

GraphContractResult<void> require_nonempty_text(std::string_view text, std::string_view message) {
  if (text.empty()) return relationship_failure(message);
  return {};
}

// A null pointer in a successful result means the evidence is not exact, which is no failure.
// Callers must therefore test the result first and the pointer second. A non-null pointer leads
// into the evidence given.
GraphContractResult<const jo::SchematicSourceKey*> check_realized_source_evidence(
    const jo::ObservedSourceBinding& evidence) {
  using Result = GraphContractResult<const jo::SchematicSourceKey*>;
  return std::visit(core::Overloaded{
                        [](const jo::ObservedExact& e) -> Result {
                          if (auto r = compiled_view::validate_schematic_source_key(e.source_key); !r) {
                            return platform::forward_error(r);
                          }
                          return &e.source_key;
                        },
                        [](const jo::ObservedUnavailable& e) -> Result {
                          if (e.document_path.empty()) return relationship_failure("empty source document");
                          if (e.reason.empty()) return relationship_failure("empty unavailable source reason");
                          return nullptr;
                        },
                        [](const jo::ObservedAmbiguous& e) -> Result {
                          if (e.document_path.empty()) return relationship_failure("empty source document");
                          if (e.reason.empty()) return relationship_failure("empty ambiguous source reason");
                          return nullptr;
                        }},
                    evidence);
}

jo::SchematicObjectKind evidence_record_kind(const jo::ObservedSourceBinding& evidence) {
  return std::visit(core::Overloaded{[](const jo::ObservedExact& e) {
                                       // The record kind of exact evidence lies in its key's
                                       // locator, and one generic visitor reads it from whichever
                                       // locator is held.
                                       return std::visit([](const auto& l) { return l.record_kind; }, e.source_key.locator);
                                     },
                                     [](const jo::ObservedMiss& e) { return e.record_kind; }},
                    evidence);
}

// The reference leads into the evidence, so the evidence must outlive its use.
const std::string& evidence_document_path(const jo::ObservedSourceBinding& evidence) {
  return std::visit(core::Overloaded{[](const jo::ObservedExact& e) -> const std::string& { return e.source_key.document_path; },
                                     [](const jo::ObservedMiss& e) -> const std::string& { return e.document_path; }},
                    evidence);
}

// False for an absent source as well as for a System one; a caller that must tell those apart has
// to test the source itself, as check_definition does.
bool has_design_source(const jo::CompilationDefinition& d) {
  return d.source && std::holds_alternative<jo::CompilationDesignSource>(*d.source);
}

}  // namespace norvex::design::internal::compilation
