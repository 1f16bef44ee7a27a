/*
 * Turns the context's public component rows into component records for output, and reports the
 * rows that no canonical proof covers. The instance builder joins each instance of the design
 * definition to its row through the component proofs, and can also fill one mark per row. The
 * admission pass reads those marks, so passing them on means building the instances first; without
 * them it looks up each row's key itself. The look-up tables here hold positions, pointers and
 * views into the context, which must therefore stay unchanged while they are in use.
 */
#include "design/internal/compilation/native/known_components.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <unordered_map>
#include <vector>

#include "design/internal/compilation/native/native_reserve.hpp"
#include "design/internal/compilation/native/realization_state.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/row_groups.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compilation {
namespace {

namespace jo = json_output;
using compile_errors::NativeCompilationError;

// A retained selector's claim: its component, physical document, document and record.
struct SelectorClaim {
  std::string_view component;
  std::string_view physical;
  std::string_view document;
  RecordLocator locator;
  // Compares all four parts, so two different claims whose hashes happen to be equal are still
  // told apart.
  bool operator==(const SelectorClaim&) const = default;
};

// Reads the same four parts that equality compares, so equal claims hash alike. A field added to
// the claim may be left out here without harm to that, but one that equality ignores must not be
// added.
std::uint64_t selector_claim_hash(const SelectorClaim& claim) {
  const std::uint64_t words[5] = {core::hash_bytes(claim.component), core::hash_bytes(claim.physical),
                                  core::hash_bytes(claim.document), claim.locator.document_id, claim.locator.serial};
  return core::hash_words(words);
}

SelectorClaim claim_of(const RetainedComponentSelector& s) {
  return {s.component_key.view(), s.physical_document_key.view(), s.document_path.view(), s.locator};
}

// A component's parameters by name; of a name given twice the later value stands.
jo::StringMap parameter_map(const std::vector<compiled_design::ComponentParameter>& parameters) {
  std::vector<jo::StringMap::Entry> entries;
  entries.reserve(parameters.size());
  for (const auto& parameter : parameters) entries.emplace_back(parameter.name, parameter.value);
  // Repeated names are passed on in parameter order; nothing is dropped before this call.
  return jo::StringMap::from_entries(std::move(entries));
}

}  // namespace

NativeCompilationError selection_failure(std::string_view text) {
  return NativeCompilationError::preparation(compile_errors::PreparedDesignError::selection(std::string(text)));
}

// The narrowing of the kind value is the one step that can return an error, and it comes before
// the first write, so a refused row leaves `c` as it was given.
NativeCompilationResult<void> build_known_component_into(const PublicComponentRow& row, jo::KnownComponent& c) {
  auto kind_value = compile_errors::native_int32("component_kind_value", row.component_kind_value);
  if (!kind_value) return platform::forward_error(kind_value);
  c.base = jo::KnownComponentBase{row.designator,  row.logical_designator, row.value,
                                  row.description, row.library_ref,        row.footprint,
                                  parameter_map(row.parameters), true};
  c.includes_in_netlist = row.include_in_netlist;
  // The row records exclusion from the BOM while the output records inclusion, hence the negation;
  // the netlist flag above already has the output's sense.
  c.includes_in_bom = !row.exclude_from_bom;
  c.native = jo::NativeComponentAttributes{row.component_kind,       *kind_value,
                                           row.design_item_id,       row.annotation_state,
                                           row.annotation_locked,    row.declared_pin_count,
                                           row.declared_all_pin_count, row.declared_subpart_count};
  return {};
}

NativeCompilationResult<jo::KnownComponent> build_known_component(const PublicComponentRow& row) {
  jo::KnownComponent c;
  if (auto built = build_known_component_into(row, c); !built) return platform::forward_error(built);
  return c;
}

// Instances come out in the definition's order. An instance without a proof fails the call, and so
// does a proof whose key has no row, even if no instance asks for it; a proof for an instance the
// definition lacks is passed over. `proven_rows` may be null; if given, it is overwritten with one
// mark per public component row, but stays untouched when the call fails before the proofs are all
// joined.
NativeCompilationResult<std::vector<jo::CompilationInstance>> build_known_instances(
    const NativeCompilationContext& context, std::vector<bool>* proven_rows) {
  // Of two rows with one key, and of two proofs of one instance, the later counts: each index is
  // filled from the end, and keeps the first position it is given.
  const auto& components = context.public_components;
  FirstIdIndex rows;
  if (auto reserved = build_native_rows([&] { rows.reserve(components.size()); }, components.size(),
                                        "native_compilation", "component_row_index");
      !reserved) {
    return platform::forward_error(reserved);
  }
  // The earlier rows that repeat a later row's key, each with the position the index keeps for
  // that key: they are proved exactly when that row is.
  std::vector<std::pair<std::size_t, std::size_t>> repeats;
  // With keys A, B, A at positions 0, 1, 2, the index takes A at 2 and B at 1; position 0 then
  // adds nothing, and the pair (0, 2) is noted as a repeat.
  for (std::size_t i = components.size(); i-- > 0;) {
    const std::size_t before = rows.size();
    const std::uint64_t hash = FirstIdIndex::hash_of(components[i].key);
    rows.insert(components[i].key, i, hash);
    // An unchanged size is the sign that the key was already held, so the look-up here surely
    // finds a position.
    if (proven_rows != nullptr && rows.size() == before) repeats.emplace_back(i, *rows.find(components[i].key, hash));
  }
  std::vector<std::pair<std::string_view, const PublicComponentRow*>> proofs;
  if (auto reserved = reserve_native_rows(proofs, context.component_proofs.size(), "native_compilation",
                                          "component_proof_rows");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const auto& [key, instance] : context.component_proofs) {
    const auto row = rows.find(key);
    if (!row) return std::unexpected(selection_failure("canonical component proof has no retained native row"));
    // Pairs the instance id with its row, turning the proof table's direction from component key
    // to instance id.
    proofs.emplace_back(instance, &components[*row]);
  }
  if (proven_rows != nullptr) {
    // Each proof's key names the row the index keeps; the rows that repeat its key follow it.
    proven_rows->assign(components.size(), false);
    // The pointers all point into `components`, so the subtraction gives back the row's position.
    for (const auto& [instance, row] : proofs) (*proven_rows)[static_cast<std::size_t>(row - components.data())] = true;
    // Must follow the loop above, which sets the kept rows' marks. In the A, B, A case, a proof of
    // A marks position 2 there and position 0 here, giving true, false, true. A kept row is never
    // itself a repeat, so the order of the pairs does not matter.
    for (const auto& [repeat, kept] : repeats) (*proven_rows)[repeat] = (*proven_rows)[kept];
  }
  FirstIdIndex proved;
  if (auto reserved = build_native_rows([&] { proved.reserve(proofs.size()); }, proofs.size(), "native_compilation",
                                        "component_proof_index");
      !reserved) {
    return platform::forward_error(reserved);
  }
  // When two component keys are proved for one instance, only the later one supplies its
  // component, yet the rows of both stay marked as proved.
  for (std::size_t i = proofs.size(); i-- > 0;) proved.insert(proofs[i].first, i);
  std::vector<jo::CompilationInstance> instances;
  if (auto reserved = reserve_native_rows(instances, context.design_definition.instances.size(), "native_compilation",
                                          "known_instances");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const auto& instance : context.design_definition.instances) {
    const auto proof = proved.find(instance.id);
    if (!proof) return std::unexpected(selection_failure("canonical component proof has no retained native row"));
    // Made in its place: the room for every instance is reserved up front, and a refusal drops
    // the whole list.
    jo::CompilationInstance& row = instances.emplace_back();
    row.id = instance.id;
    row.definition_ref = instance.definition_ref;
    if (auto built = build_known_component_into(*proofs[*proof].second, row.component.emplace()); !built) {
      return platform::forward_error(built);
    }
  }
  return instances;
}

// Scans for the first row with this path, which suits a single question; the pointer returned
// leads into the context's own views.
NativeCompilationResult<const SourceViewRecords*> source_view_of_document(const NativeCompilationContext& context,
                                                                           std::string_view document_path) {
  const auto& rows = context.logical_documents;
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.document_path == document_path; });
  if (row == rows.end()) return std::unexpected(selection_failure("logical source row unavailable"));
  // `source_view` is a position, so with three views 0 to 2 pass and 3 is refused.
  if (row->source_view >= context.source_views.size()) {
    return std::unexpected(selection_failure("logical source handle unavailable"));
  }
  return &context.source_views[row->source_view];
}

// The result runs parallel to `logical_documents`, and callers index both with one position. Rows
// that repeat a path get the first such row's view: paths a, b, a with views 0, 1, 2 give views 0,
// 1, 0.
NativeCompilationResult<std::vector<const SourceViewRecords*>> source_views_of_documents(
    const NativeCompilationContext& context) {
  const auto& rows = context.logical_documents;
  const FirstIdIndex first_row(rows, [](const LogicalDocumentRow& row) -> const std::string& { return row.document_path; });
  std::vector<const SourceViewRecords*> views;
  if (auto reserved = reserve_native_rows(views, rows.size(), "native_compilation", "document_source_views");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const LogicalDocumentRow& row : rows) {
    // The index was built from these same rows, so the path is always found. A repeating row's own
    // `source_view` is neither used nor checked.
    const LogicalDocumentRow& first = rows[*first_row.find(row.document_path)];
    if (first.source_view >= context.source_views.size()) {
      return std::unexpected(selection_failure("logical source handle unavailable"));
    }
    views.push_back(&context.source_views[first.source_view]);
  }
  return views;
}

// Gives one issue for each unproved row, in row order. The document views are resolved before any
// row is looked at, so a bad view position fails the call even when every component is proved.
NativeCompilationResult<std::vector<jo::ComponentAdmissionIssue>> admit_components(
    const NativeCompilationContext& context, const std::vector<bool>* proven_rows) {
  if (!context.body_evidence) return std::unexpected(selection_failure("retained component body evidence unavailable"));
  auto views = source_views_of_documents(context);
  if (!views) return platform::forward_error(views);
  // The tables an entry reads, made when the first component without a proof asks: most designs
  // prove every component, and these hold a row per source record. Each holds positions into the
  // context's rows rather than a key of its own per row.
  struct Tables {
    RowGroups<std::string_view> evidence;
    RowGroups<SelectorClaim> retained;
    SelectorRowIndex selector_rows;
    std::unordered_map<std::string_view, const SourceViewRecords*, core::StringHash, std::equal_to<>> components_of;
  };
  const auto text_hash = [](std::string_view text) { return core::hash_bytes(text); };
  std::optional<Tables> tables;
  // Builds on the first call and returns the same tables afterwards, so references taken from them
  // hold until the function ends.
  const auto made_tables = [&]() -> Tables& {
    if (tables) return *tables;
    Tables& t = tables.emplace();
    const std::vector<ComponentBodyEvidence>& items = *context.body_evidence;
    t.evidence.build(
        items.size(), [&](std::size_t i) { return std::optional(items[i].component_key.view()); }, text_hash,
        std::equal_to<>{});
    const auto& selectors = context.retained_selectors;
    t.retained.build(
        selectors.size(), [&](std::size_t i) { return std::optional(claim_of(selectors[i])); }, selector_claim_hash,
        std::equal_to<>{});
    t.selector_rows.build(context.source_selectors);
    for (std::size_t i = 0; i < context.logical_documents.size(); ++i) {
      // A repeated path overwrites its entry with the same view, since the views were already
      // resolved to the path's first row.
      t.components_of.insert_or_assign(context.logical_documents[i].document_path, (*views)[i]);
    }
    return t;
  };

  // Whether a row's key has a proof: from the marks when given (they hold one per row), which
  // spares a look-up of every key in the proofs' tree, else by that look-up.
  const auto& components = context.public_components;
  // Marks of another length could not be matched to rows by position, so they are ignored in
  // favour of the look-up by key.
  const bool marked = proven_rows != nullptr && proven_rows->size() == components.size();
  std::vector<jo::ComponentAdmissionIssue> entries;
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (marked ? (*proven_rows)[i] : context.component_proofs.contains(components[i].key)) continue;
    const PublicComponentRow& row = components[i];
    // The names bind by position, so they must keep the order in which the table fields are
    // declared.
    const auto& [evidence, retained, selector_rows, components_of] = made_tables();
    std::vector<jo::SourceBody> bodies;
    // A component without evidence skips this loop and still gets an issue, with no bodies.
    for (const std::size_t at : evidence.find(row.key, text_hash, std::equal_to<>{})) {
      const ComponentBodyEvidence* item = &(*context.body_evidence)[at];
      const auto records = components_of.find(item->document_path.view());
      // The ordinal is a position among the view's components and is checked before the record is
      // read; one bad ordinal fails the whole call.
      if (records == components_of.end() || item->component_ordinal >= records->second->components.size()) {
        return std::unexpected(selection_failure("retained component source ordinal unavailable"));
      }
      const auto& record = records->second->components[item->component_ordinal];
      std::optional<jo::ObservedSourceBinding> source;
      const SelectorClaim claim{row.key, item->physical_document_key.view(), item->document_path.view(), record.locator};
      // An exact source needs both a retained selector with this very claim and a selector row for
      // the record; if either is missing, `source` stays empty and the unavailable form is filled
      // in below.
      if (!retained.find(claim, selector_claim_hash, std::equal_to<>{}).empty()) {
        if (const SourceSelectorRow* found = selector_rows.find(item->document_path, record.locator)) {
          source = jo::ObservedExact{found->source_key};
        }
      }
      // Looked up even when an exact source was found, so a document without an owner fails the
      // call in both cases.
      const auto owner = context.document_owners.find(item->document_path);
      if (owner == context.document_owners.end()) {
        return std::unexpected(selection_failure("failed body source document unavailable"));
      }
      if (!source) {
        jo::ObservedUnavailable miss;
        // Takes the value the owner table holds for the path, not the evidence's own path.
        miss.document_path = owner->second;
        miss.record_kind = jo::SchematicObjectKind::Component;
        miss.observed_unique_id = record.unique_id;
        miss.reason = "retained component source selector unavailable or ambiguous";
        source = miss;
      }
      jo::SourceBody body{item->physical_document_key, std::move(*source)};
      // Equal bodies are listed once, in the order in which they were first met.
      if (std::find(bodies.begin(), bodies.end(), body) == bodies.end()) bodies.push_back(std::move(body));
    }
    auto known = build_known_component(row);
    if (!known) return platform::forward_error(known);
    entries.push_back({"Compiled component has no admitted canonical source identity", row.physical_document_key,
                       std::move(bodies), std::move(*known)});
  }
  return entries;
}

}  // namespace norvex::design::internal::compilation
