#pragma once

// What the realization of the schematic builds once and then only looks up while it ties drawn
// bodies, contacts and pages to their source records and canonical targets, and the look-ups
// themselves. Everything here lives for one realization.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/position_slots.hpp"
#include "design/internal/compilation/native/native_context.hpp"
#include "design/internal/compilation/native/pin_graphical_identities.hpp"
#include "design/internal/compilation/realized_source_index.hpp"
#include "design/errors.hpp"
#include "design/internal/id_index.hpp"
#include "design/json_rows.hpp"
#include "core/seeded_hash.hpp"
#include "core/shared_text.hpp"

namespace norvex::design::internal::compilation {

// The first source selector row of each record of a loaded document (its path and its locator),
// found in place: the index holds positions into the rows, which outlive it.
class SelectorRowIndex {
 public:
  void build(std::span<const SourceSelectorRow> rows);
  // The same, where a refused growth is AllocationFailed {phase, resource, rows.size()}, as room
  // reserved for every row at once would be.
  compile_errors::NativeCompilationResult<void> try_build(std::span<const SourceSelectorRow> rows,
                                                          std::string_view phase, std::string_view resource);
  // The row of the record, or null. Not for look-ups from several threads at once: each keeps
  // the document it read for the next.
  const SourceSelectorRow* find(std::string_view document_path, const RecordLocator& locator) const;

 private:
  // The rows of one document path: the path (its first row's copy) and their positions by
  // locator. A page's look-ups come together and read only its document's table, which stays
  // in cache, where one table of every document's rows is read at a scattered slot each time.
  struct Document {
    std::string_view path;
    core::PositionSlots rows;
  };
  // The position of the path's document, entered when new; none when memory is refused (only
  // when kFallible: otherwise a refusal ends the run at its top).
  template <bool kFallible>
  std::optional<std::size_t> enter_document(std::string_view path);
  // Every row entered under its document; false when memory is refused (as above).
  template <bool kFallible>
  bool enter_rows();

  std::span<const SourceSelectorRow> rows_;
  std::vector<Document> documents_;
  core::PositionSlots documents_by_path_;  // positions in documents_, by the path's hash
  // The document the last look-up read: the next one mostly asks for the same page.
  mutable std::size_t last_document_ = 0;
};

// The targets of the design source's bindings by the binding's claim, its source key with its
// physical document key, keys equal as their texts are; of two bindings of one claim, the later.
class TargetsByClaim {
 public:
  void build(std::span<const json_output::SourceBinding> bindings);
  // None when no binding has the claim. `context_hash` is claim_context_hash of the physical
  // document key, taken once for the many claims of one page.
  const std::vector<json_output::LocalElectricalTarget>* find(const json_output::SchematicSourceKey& key,
                                                              std::string_view physical_document_key) const;
  const std::vector<json_output::LocalElectricalTarget>* find(const json_output::SchematicSourceKey& key,
                                                              std::string_view physical_document_key,
                                                              std::uint64_t context_hash) const;
  static std::uint64_t claim_context_hash(std::string_view physical_document_key);

 private:
  std::span<const json_output::SourceBinding> bindings_;
  core::PositionSlots slots_;
  // The rows that ask come page by page with their keys' document paths shared, so a look-up
  // hashes a path only when the copy changes.
  mutable SourceKeyHasher lookup_key_hash_;
};

// A page occurrence as the realization reads it: the physical document it realizes, and the one
// copy of its id that every row on the page names it by. The loaded document's pin identity state
// and owner document path are found once per page, for every row drawn on it; either is null when
// the document has none, which the row that asks for it reports.
struct RealizedPage {
  const PhysicalDocumentRow* physical = nullptr;
  core::SharedText id;
  const PinGraphicalIdentities* pins = nullptr;
  const std::string* owner_document = nullptr;
  // The physical document's id as the canonical targets hash it, taken once for every row drawn on the page.
  std::uint64_t physical_hash = 0;
};

struct RealizationState {
  const NativeCompilationContext* context = nullptr;
  project::DesignLimits limits;
  // Loaded document path -> the document's pin identity state; walked in path order for its
  // issues.
  std::map<std::string, PinGraphicalIdentities, std::less<>> pin_states;
  SelectorRowIndex retained_sources;
  TargetsByClaim canonical_targets;
  // Page occurrence id -> the page.
  std::unordered_map<std::string_view, RealizedPage, core::StringHash, std::equal_to<>> realized_contexts;
  // The locator of the component each component occurrence's drawn body was realized from and
  // the body's id, in graph order, and the occurrences by id (of two of one id, the later).
  std::vector<RecordLocator> body_owners;
  std::vector<core::SharedText> body_ids;
  FirstIdIndex body_owner_ids;
};

// The text of the identity's "sch.source_key.source_uuid" member when it holds a string; empty
// otherwise.
std::string_view source_uuid_member(const json_output::GraphSourceIdentity& identity);

// The canonical text of a pin terminal's source identity, the text its source pin is grouped
// under in the document's pin identity state: that of the identity as a JSON object, with the
// same refusals. The text is written into `buffer`, whose room is kept, so that a caller writing
// one text after another can hand back the last. Such a caller, once a text was written under
// the limits, says so by `limits_checked`, and the limits are not checked again.
compile_errors::NativeCompilationResult<std::string> pin_identity_text(const json_output::GraphSourceIdentity& identity,
                                                                       const project::DesignLimits& limits,
                                                                       std::string buffer = {},
                                                                       bool limits_checked = false);

// The page of a page occurrence id, or "realized physical context absent".
compile_errors::NativeCompilationResult<const RealizedPage*> realized_page(const RealizationState& state,
                                                                           std::string_view page_occurrence_id);

// Evidence of the record of kind `kind` and UniqueID `unique_id` in the loaded document of `page`:
// ambiguous when several such records (of the owner, when one is given) exist, exact when the
// located record is retained with that kind, unavailable otherwise.
compile_errors::NativeCompilationResult<json_output::ObservedSourceBinding> select_retained_source(
    const RealizationState& state, const RealizedPage& page, json_output::SchematicObjectKind kind,
    std::string_view unique_id, std::optional<RecordLocator> locator, std::optional<RecordLocator> owner);
// The same with the record found by its UniqueID alone.
compile_errors::NativeCompilationResult<json_output::ObservedSourceBinding> select_retained_source_by_uid(
    const RealizationState& state, const RealizedPage& page, json_output::SchematicObjectKind kind,
    std::string_view unique_id);
compile_errors::NativeCompilationResult<json_output::ObservedSourceBinding> ambiguous_source_evidence(
    const RealizedPage& page, json_output::SchematicObjectKind kind, std::string_view unique_id);

// The canonical targets bound to exact evidence on a page's physical document; none for any other.
std::span<const json_output::LocalElectricalTarget> canonical_targets_for(const RealizationState& state,
                                                                          const RealizedPage& page,
                                                                          const json_output::ObservedSourceBinding& evidence);
compile_errors::NativeCompilationResult<json_output::InstanceBinding> bind_body_instance(
    const RealizationState& state, const RealizedPage& page, const json_output::ObservedSourceBinding& evidence);
// The terminal reference is shared through `texts`, where the compilation's terminal rows meet it again.
compile_errors::NativeCompilationResult<json_output::ContactTerminalBinding> bind_contact_terminal(
    const RealizationState& state, const RealizedPage& page, const json_output::ObservedSourceBinding& evidence,
    core::SharedTextTable& texts);

// The position of the realized body of a component occurrence id among the bodies, or "pin contact
// drawn source owner unavailable".
compile_errors::NativeCompilationResult<std::size_t> drawn_body(const RealizationState& state,
                                                                std::string_view component_occurrence_id);

// One drawn body per component occurrence, in graph order; records each body's component.
compile_errors::NativeCompilationResult<std::vector<json_output::SchematicBody>> realize_drawn_bodies(
    RealizationState& state, const compiled_graph::CompiledSchematicGraph& graph);

// One contact per terminal occurrence of an admitted role, in graph order; a terminal of any other
// role adds its issue to `issues` instead. `contact_terminals` is given the position of each
// contact's terminal among the graph's, and `contact_ids` a copy of each contact's id, made while
// the id is in hand, for the islands to take; each is left empty when memory for it is refused.
compile_errors::NativeCompilationResult<std::vector<json_output::SchematicContact>> realize_contacts(
    const RealizationState& state, const compiled_graph::CompiledSchematicGraph& graph,
    std::vector<json_output::LocalIssue>& issues, core::SharedTextTable& texts, std::vector<std::uint32_t>& contact_terminals,
    std::vector<core::SharedText>& contact_ids);

inline constexpr std::string_view kUnavailableSelector = "retained source selector unavailable";
inline constexpr std::string_view kAmbiguousSelector = "retained source selector ambiguous";
inline constexpr std::string_view kBodyWithoutInstance = "drawn body has no admitted canonical physical instance";
inline constexpr std::string_view kContactWithoutTerminal = "drawn contact has no admitted canonical physical terminal";
inline constexpr std::string_view kInterfaceNotTerminal = "source interface is not a physical component terminal";

}  // namespace norvex::design::internal::compilation
