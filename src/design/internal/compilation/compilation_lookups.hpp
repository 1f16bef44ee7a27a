#pragma once

// The look-ups and small checks the compilation's validation shares: definitions reached along
// an instance path, instances, terminals, nets and realized pages by id (first in list order,
// answered through indexes built once per validation), bindings, local issues and source
// evidence.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/compilation.hpp"
#include "design/errors.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/last_copy_memo.hpp"
#include "core/shared_text.hpp"
#include "design/json_rows.hpp"

namespace norvex::design::internal::compilation {

using compile_errors::GraphContractResult;

struct ValidatedCompiledView;

// First positions by id of one definition's rows and of its realized schematic's pages. The
// instances', terminals' and nets' indexes may be another index's, which must outlive this one.
// The drawn bodies and contacts are indexed by the check that walks them.
struct DefinitionRowIndex {
  const FirstIdIndex& instances;
  const FirstIdIndex& terminals;
  const FirstIdIndex& nets;
  FirstIdIndex pages;
};

class CompilationIndex {
 public:
  explicit CompilationIndex(const CompilationC0& compilation);
  // The same index, but for the instances, terminals and nets of each definition the compiled
  // view derived from this compilation has already indexed: its structural graph holds the
  // definitions' rows in their order, converted one for one, so the first position of each of
  // their ids is the same. Those are taken from `admitted`, which must outlive the index, unless
  // its rows are not as many as the compilation's.
  CompilationIndex(const CompilationC0& compilation, const ValidatedCompiledView& admitted);
  // The rows' indexes may be the index's own, which its rows point at: a copy would point at
  // the original's.
  CompilationIndex(const CompilationIndex&) = delete;
  CompilationIndex& operator=(const CompilationIndex&) = delete;
  CompilationIndex(CompilationIndex&&) = default;

  const CompilationC0& compilation() const { return compilation_; }
  const FirstIdIndex& definitions() const { return definitions_; }
  const DefinitionRowIndex& rows(std::size_t definition) const { return rows_[definition]; }

 private:
  struct OwnIndexes {
    FirstIdIndex instances, terminals, nets;
  };
  // The rows' indexes, the instances', terminals' and nets' those `indexes_of` gives for each
  // definition's position.
  void index_rows(const auto& indexes_of);
  // The same with the instances', terminals' and nets' indexes made, in `own_`.
  void index_own_rows();

  const CompilationC0& compilation_;
  FirstIdIndex definitions_;
  std::vector<OwnIndexes> own_;
  std::vector<DefinitionRowIndex> rows_;
};

// A definition with the index of its rows.
struct IndexedDefinition {
  const json_output::CompilationDefinition& definition;
  const DefinitionRowIndex& rows;
};

IndexedDefinition indexed_definition(const CompilationIndex& index, std::size_t position);

// The root, then for each id the first instance of that id (which must be composite) and the
// first definition of its definition_ref.
GraphContractResult<std::size_t> resolve_definition_at_instance_path(const CompilationIndex& index,
                                                                     std::span<const std::string> instance_path);

GraphContractResult<const json_output::CompilationInstance*> find_physical_instance(const IndexedDefinition& d,
                                                                                    std::string_view id);
// find_physical_instance for ids that come in runs of one shared copy: the instance is found
// once for its run.
class PhysicalInstanceMemo {
 public:
  GraphContractResult<const json_output::CompilationInstance*> find(const IndexedDefinition& d, const core::SharedText& id) {
    const json_output::CompilationInstance* found = instances_.of_copy(id, [&](std::string_view text) {
      const auto instance = find_physical_instance(d, text);
      return instance ? *instance : nullptr;
    });
    if (found == nullptr) return find_physical_instance(d, id);
    return found;
  }

 private:
  LastCopyMemo<const json_output::CompilationInstance*> instances_;
};

GraphContractResult<const json_output::CompilationTerminal*> find_terminal(const IndexedDefinition& d,
                                                                           std::string_view id);
GraphContractResult<const json_output::CompilationNet*> find_net(const IndexedDefinition& d, std::string_view id);
GraphContractResult<const json_output::SchematicPage*> find_realized_page(const IndexedDefinition& d,
                                                                          std::string_view id);

GraphContractResult<void> check_instance_binding(const IndexedDefinition& d, const json_output::InstanceBinding& binding);
GraphContractResult<void> check_local_issues(bool system_definition, std::span<const json_output::LocalIssue> issues);
GraphContractResult<void> require_nonempty_text(std::string_view text, std::string_view message);

// The key of exact evidence (checked), none for evidence that is not exact (whose document and
// reason must be present).
GraphContractResult<const json_output::SchematicSourceKey*> check_realized_source_evidence(
    const json_output::ObservedSourceBinding& evidence);

// The record kind that evidence names, and the document it lies on.
json_output::SchematicObjectKind evidence_record_kind(const json_output::ObservedSourceBinding& evidence);
const std::string& evidence_document_path(const json_output::ObservedSourceBinding& evidence);

bool has_design_source(const json_output::CompilationDefinition& d);

}  // namespace norvex::design::internal::compilation
