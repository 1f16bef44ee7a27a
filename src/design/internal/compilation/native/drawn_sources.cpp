/*
 * Turns the component and terminal occurrences of a compiled schematic graph into drawn bodies and
 * contacts, each tied to the source record it was drawn from. An occurrence leads to its realized
 * page, the page's pin identity state gives a record locator, the selector index turns that into a
 * retained source key, and the claim table turns the key into canonical targets. A source that is
 * missing or ambiguous is recorded as evidence in the result, while broken state or contradictory
 * targets end the run with an error. Bodies must be realized before contacts, because contacts
 * find their owning component through the lists and index that the body pass leaves in the
 * realization state.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include "design/internal/project/design_limits.hpp"
#include "core/checked_reserve.hpp"
#include "core/overloaded.hpp"
#include "core/position_slots.hpp"
#include "design/internal/compilation/native/native_reserve.hpp"
#include "design/internal/compilation/native/known_components.hpp"
#include "design/internal/compilation/native/realization_state.hpp"
#include "design/internal/compilation/native/row_texts.hpp"
#include "design/internal/compilation/realized_source_index.hpp"
#include "design/internal/identity/canonical_json.hpp"
#include "design/internal/last_copy_memo.hpp"
#include "design/internal/source/source_fields.hpp"
#include "core/seeded_hash.hpp"
#include "sch/components/component_record.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compilation {

namespace {

namespace jo = json_output;
using compile_errors::NativeCompilationError;
using compile_errors::NativeCompilationResult;
using K = jo::SchematicObjectKind;
using sch::SchRecordVariant;

constexpr std::string_view kPhase = "schematic_realization";

std::unexpected<NativeCompilationError> broken(std::string reason) {
  return std::unexpected(NativeCompilationError{NativeCompilationError::Input{invariant_failed(kPhase, std::move(reason))}});
}

// The page does not own this state; it holds a pointer to it. Null is an error here and not a page
// without pins, so callers can dereference the result once they have checked it.
NativeCompilationResult<const PinGraphicalIdentities*> pin_state_of(const RealizedPage& page) {
  if (page.pins == nullptr) return broken("realized document has no pin identity state");
  return page.pins;
}

// Returns a copy, because the evidence built from it owns its text and takes the path by move.
NativeCompilationResult<std::string> owner_document_of(const RealizedPage& page) {
  if (page.owner_document == nullptr) return broken("realized document has no owner document path");
  return *page.owner_document;
}

// An empty id becomes no id at all, so evidence never shows an empty text as if it had been read
// from a record.
std::optional<std::string> observed(std::string_view unique_id) {
  return unique_id.empty() ? std::nullopt : std::optional<std::string>(unique_id);
}

std::span<const RecordLocator> uid_candidates(const PinGraphicalIdentities& pins, K kind, std::string_view unique_id) {
  return pins.records_with_uid(kind, unique_id);
}

K locator_kind(const jo::OwnedSourceLocator& locator) {
  return std::visit([](const auto& l) { return l.record_kind; }, locator);
}

// Of the targets, how many have one form, and the first of them.
template <class Target>
struct TargetsOfForm {
  // Points into the list that was searched, so it is valid as long as that list stays in place. It
  // is null exactly when count is 0.
  const Target* first = nullptr;
  std::size_t count = 0;
};
template <class Target>
TargetsOfForm<Target> targets_of_form(std::span<const jo::LocalElectricalTarget> targets) {
  TargetsOfForm<Target> found;
  for (const auto& target : targets) {
    if (const auto* t = std::get_if<Target>(&target)) {
      // The old count is tested, so the first match is kept while later ones still raise the
      // count. A list of terminal T, instance A, instance B gives count 2 and first A for the
      // instance form. Two equal targets also count as two.
      if (found.count++ == 0) found.first = t;
    }
  }
  return found;
}

core::JsonValue identity_value(const jo::GraphSourceIdentityValue& value) {
  return std::visit(core::Overloaded{
                        [](const std::string& v) { return core::JsonValue::string(v); },
                        [](std::int64_t v) { return core::JsonValue::integer(v); },
                        [](const core::JsonNumber& v) { return core::JsonValue::number(v); },
                        [](bool v) { return core::JsonValue::boolean(v); },
                        [](const std::vector<core::JsonValue>& v) { return core::JsonValue::array(v); },
                    },
                    value);
}

}  // namespace

// The canonical text of a pin terminal's source identity: the text its source pin is grouped
// under in the document's pin identity state. The identity's members are already in byte order
// of their unique names, so the text is measured and written from them in place; only a value
// that is not a text becomes a JSON value first. With no depth for the member values the general
// rendering gives its own refusal.
NativeCompilationResult<std::string> pin_identity_text(const jo::GraphSourceIdentity& identity,
                                                       const project::DesignLimits& limits, std::string buffer,
                                                       bool limits_checked) {
  // Wraps a plain design error in the native error type, so every refusal below leaves in the same
  // form.
  const auto refused = [](DesignError error) {
    return std::unexpected(NativeCompilationError{NativeCompilationError::Input{std::move(error)}});
  };
  if (limits.json_recursion_depth < 1) {
    core::JsonValue::Object members;
    if (auto reserved = reserve_native_rows(members, identity.size(), kPhase, "pin_identity_members"); !reserved) {
      return platform::forward_error(reserved);
    }
    for (const auto& [name, value] : identity) members.emplace_back(name, identity_value(value));
    auto text = identity::render_canonical_json(core::JsonValue::object(std::move(members)), limits);
    if (!text) return refused(std::move(text.error()));
    return std::move(*text);
  }
  // A caller that passes true vouches that these same limits have passed before. realize_contacts
  // does so after its first text, so a graph with many pins validates its limits once.
  if (!limits_checked) {
    if (auto validated = project::validate_design_limits(limits); !validated) return refused(std::move(validated.error()));
  }
  // The values sit one level inside the identity object, so their own nesting is counted from 1
  // and not from 0.
  constexpr std::uint64_t kMemberDepth = 1;
  // One emitter serves the counter and both writers, which is what makes the measured length hold
  // for the written text. Any change to the punctuation or order here reaches all passes together.
  // Members a = "x" and b = 2 give {"a":"x","b":2}, 15 bytes in each pass. The comma goes before
  // every member but the first, so an empty identity gives {}.
  const auto emit = [&](auto& writer) -> auto& {
    writer.raw("{");
    bool first = true;
    for (const auto& [name, value] : identity) {
      if (!first) writer.raw(",");
      first = false;
      writer.string(name).raw(":");
      if (const auto* text = std::get_if<std::string>(&value)) {
        writer.string(*text);
      } else {
        writer.value(identity_value(value), kMemberDepth);
      }
    }
    return writer.raw("}");
  };
  identity::GraphIdentityCounter counter(limits.json_recursion_depth);
  // The counting pass comes first so that a member value that cannot be rendered, or a text that
  // is too long, is refused before the buffer is touched.
  if (auto measured = emit(counter).status(); !measured) return refused(std::move(measured.error()));
  const std::uint64_t length = counter.sink().byte_count();
  const std::size_t count = identity.size();
  // The text must fit all three limits, and a length equal to a limit passes. The first one
  // exceeded, in this order, is the one reported: with limits 100, 80 and 90, a length of 95
  // passes the first and is refused with 80. The resource name in the error is the same for all
  // three.
  for (const std::uint64_t limit : {limits.generated_string_bytes, limits.total_generated_string_bytes,
                                    limits.json_output_bytes}) {
    if (length > limit) {
      return refused(limit_exceeded(identity::kGraphIdentityPhase, "generated_string_bytes", length, limit));
    }
  }
  // The buffer may come from an earlier pin. Its content is dropped but its room is reused, so
  // memory is asked for only when this text is longer than the room already there.
  buffer.clear();
  if (length > buffer.capacity() && !platform::try_reserve(buffer, length)) {
    return refused(allocation_failed(identity::kGraphIdentityPhase, "generated_string_bytes", length));
  }
  // Each member writes at least its quotes and a colon, so more members than bytes can only mean
  // that the count and the measured text disagree.
  if (count > length) {
    return refused(invariant_failed(identity::kGraphIdentityPhase,
                                    "canonical object member count exceeds admitted output bytes"));
  }
  if (std::all_of(identity.begin(), identity.end(),
                  [](const auto& member) { return std::holds_alternative<std::string>(member.second); })) {
    // Texts only, as a pin's identity nearly always is: the measured length is admitted and the
    // room for it reserved, so the text is written straight into it.
    identity::GraphIdentityText text(identity::CanonicalText(std::move(buffer)), limits.json_recursion_depth);
    emit(text);
    // Checks that the two passes agree before the text is used as a grouping key. An empty
    // identity also takes this branch, since all_of holds for an empty range.
    if (text.text().size() != length) {
      return refused(invariant_failed(identity::kGraphIdentityPhase,
                                      "canonical JSON preflight length differs from rendered length"));
    }
    return std::move(text).take();
  }
  // With other values among the members, writing can itself fail, so the status is checked after
  // the pass and the finish is checked once more.
  identity::GraphIdentityWriter writer(identity::AdmittedText(std::move(buffer), length), limits.json_recursion_depth);
  if (auto written = emit(writer).status(); !written) return refused(std::move(written.error()));
  auto text = std::move(writer).finish();
  if (!text) return refused(std::move(text.error()));
  return std::move(*text);
}

namespace {

// Compares the role with the name stored at each enum value's position, so the name table must
// stay in the order of the enum. The out parameter is written only on a match; with no match it
// keeps the caller's value, and realize_contacts then reports an issue and skips the terminal.
std::optional<K> admitted_role_kind(std::string_view role, jo::ContactRole& out) {
  static constexpr std::pair<jo::ContactRole, K> kRoles[] = {{jo::ContactRole::ComponentPin, K::Pin},
                                                             {jo::ContactRole::Port, K::Port},
                                                             {jo::ContactRole::SheetEntry, K::SheetEntry},
                                                             {jo::ContactRole::HarnessEntry, K::HarnessEntry},
                                                             {jo::ContactRole::PowerPort, K::PowerPort}};
  for (const auto& [r, kind] : kRoles) {
    if (role == jo::kContactRoleNames[static_cast<std::size_t>(r)]) {
      out = r;
      return kind;
    }
  }
  return std::nullopt;
}

// Written into the body's own facts, which hold nothing yet: the parameters by name, and the texts
// the component's binding read from its records.
NativeCompilationResult<void> authored_facts(const source::ComponentFields& component, jo::AuthoredComponent& authored) {
  std::vector<std::pair<std::string, std::string>> pairs;
  // Room for every field is an upper bound: fields whose record is not a parameter are skipped
  // below, so fewer pairs may be stored, and emplace_back does not have to grow the list.
  if (auto reserved = reserve_native_rows(pairs, component.parameters.size(), kPhase, "authored_parameters");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const source::SourceField& field : component.parameters) {
    const auto* parameter = field.record->get_if<SchRecordVariant::Parameter>();
    if (parameter == nullptr) continue;
    pairs.emplace_back(std::string(std::string_view(parameter->name.value)), std::string(std::string_view(parameter->text.value)));
  }
  authored.parameters = jo::StringMap::from_entries(std::move(pairs));
  const source::AuthoredComponentFacts& facts = component.facts;
  authored.value = std::string(facts.value);
  authored.description = std::string(facts.body_description);
  authored.designator = std::string(facts.designator);
  // The library reference can be read only from a component record. For another record form it
  // stays as the body was created, which is why the facts must still be empty on entry.
  if (const auto* record = component.component.record->get_if<SchRecordVariant::Component>()) {
    authored.library_ref = std::string(sch::component_lib_reference(*record));
  }
  authored.footprint = std::string(facts.footprint);
  return {};
}

// A locator's hash within its document's table.
std::uint64_t selector_locator_hash(const RecordLocator& locator) {
  const std::uint64_t words[2] = {locator.document_id, locator.serial};
  return core::spread_hash(core::hash_words(words));
}

// The claim's hash from its key's SourceKeyHash and its context's hash.
std::uint64_t claim_hash(std::uint64_t key_hash, std::uint64_t context_hash) {
  const std::uint64_t words[2] = {key_hash, context_hash};
  return core::spread_hash(core::hash_words(words));
}

}  // namespace

// Gives the position of the document with this path, adding it if it is new. The position offered
// to the table is the current list size, which is where push_back then puts the new entry; a known
// path gets its old position back and adds nothing. Empty is returned only by the fallible form,
// when memory is refused.
template <bool kFallible>
std::optional<std::size_t> SelectorRowIndex::enter_document(std::string_view path) {
  const std::size_t next = documents_.size();
  const std::uint64_t hash = core::hash_bytes(path);
  const auto is_path = [&](std::size_t at) { return documents_[at].path == path; };
  if constexpr (kFallible) {
    // The list has room for the new document before the table names it.
    if (next == documents_.capacity() && !platform::try_reserve(documents_, std::max<std::size_t>(next * 2, 4))) {
      return std::nullopt;
    }
    const auto placed = documents_by_path_.try_insert(hash, next, is_path);
    if (!placed) return std::nullopt;
    if (placed->second) documents_.push_back({path, {}});
    return placed->first;
  } else {
    const auto [position, entered] = documents_by_path_.insert(hash, next, is_path);
    if (entered) documents_.push_back({path, {}});
    return position;
  }
}

// Each row under its document, the first row of a record kept: the rows of one document share
// one copy of its path and come in a run, so the document is found once for its run.
template <bool kFallible>
bool SelectorRowIndex::enter_rows() {
  const std::span<const SourceSelectorRow> rows = rows_;
  LastCopyMemo<std::optional<std::size_t>> run_document;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The lookup runs when the path copy changes from that of the row before. Rows out of their
    // runs would still be filed correctly, just with more lookups.
    const std::optional<std::size_t> document = run_document.of_copy(
        rows[i].document_path, [&](std::string_view path) { return enter_document<kFallible>(path); });
    if (!document) return false;
    // Taken anew for each row, after the document is entered, because adding a document can move
    // the list and leave an older reference dangling.
    core::PositionSlots& slots = documents_[*document].rows;
    // Equal hashes do not prove equal locators, so the rows themselves are compared. The path
    // needs no check here, as the table belongs to one document.
    const auto is_key = [&](std::size_t at) { return rows[at].locator == rows[i].locator; };
    if constexpr (kFallible) {
      if (!slots.try_insert(selector_locator_hash(rows[i].locator), i, is_key)) return false;
    } else {
      slots.insert(selector_locator_hash(rows[i].locator), i, is_key);
    }
  }
  return true;
}

// The index keeps a view of the rows and stores positions in it, so the rows must outlive the
// index and must not move or be reordered. Entries are added without clearing earlier ones, so an
// index is to be built once.
void SelectorRowIndex::build(std::span<const SourceSelectorRow> rows) {
  rows_ = rows;
  enter_rows<false>();
}

// Does the same as build but reports refused memory as an error. After a refusal the tables cover
// only part of the rows, so the index must not be searched.
NativeCompilationResult<void> SelectorRowIndex::try_build(std::span<const SourceSelectorRow> rows,
                                                          std::string_view phase, std::string_view resource) {
  rows_ = rows;
  if (!enter_rows<true>()) {
    return std::unexpected(
        NativeCompilationError{NativeCompilationError::Input{allocation_failed(phase, resource, rows.size())}});
  }
  return {};
}

// Starts from the document of the last successful search, since callers tend to ask for many
// records of one document in a row. Although const, it updates that remembered position, so two
// threads may not search one index at once without a lock. The result points into the caller's
// rows and is null when the document or the record is absent.
const SourceSelectorRow* SelectorRowIndex::find(std::string_view document_path, const RecordLocator& locator) const {
  // The size test comes first because the remembered position may not exist yet, as in an index
  // with no documents. An unknown path returns without changing the position.
  if (last_document_ >= documents_.size() || documents_[last_document_].path != document_path) {
    const auto found = documents_by_path_.find(core::hash_bytes(document_path), [&](std::size_t at) {
      return documents_[at].path == document_path;
    });
    if (!found) return nullptr;
    last_document_ = *found;
  }
  const auto at = documents_[last_document_].rows.find(
      selector_locator_hash(locator), [&](std::size_t i) { return rows_[i].locator == locator; });
  return at ? &rows_[*at] : nullptr;
}

// Keeps a view of the bindings and files their positions by source key and page key. The bindings
// must stay in place for as long as the table is searched, since find hands out pointers into
// them.
void TargetsByClaim::build(std::span<const jo::SourceBinding> bindings) {
  bindings_ = bindings;
  // The bindings of a page stand together and share its key's copy, so the key is hashed once
  // for its run of bindings.
  LastCopyMemo<std::uint64_t> context_hash;
  SourceKeyHasher key_hash;
  const auto hash_at = [&](std::size_t i) {
    return claim_hash(key_hash(bindings[i].source_key),
                      context_hash.of(bindings[i].physical_document_key,
                                      [](std::string_view context) { return claim_context_hash(context); }));
  };
  core::reserve_bounded(slots_, bindings.size());
  // Filled from the last binding, so that the position a claim keeps is that of its last binding.
  for (std::size_t i = bindings.size(); i-- > 0;) {
    const auto is_key = [&](std::size_t at) {
      return bindings[at].physical_document_key == bindings[i].physical_document_key &&
             SourceKeyEqual{}(&bindings[at].source_key, &bindings[i].source_key);
    };
    // The first position entered for a claim stays. If bindings 0 and 2 make the same claim, 2 is
    // entered first, 0 then finds it and is dropped, and find returns the targets of 2.
    slots_.insert(hash_at(i), i, is_key);
  }
}

// Open to callers so that a page's key can be hashed once and the hash passed to the longer find.
// That hash must come from this function and from the same key, or an existing claim is not found.
std::uint64_t TargetsByClaim::claim_context_hash(std::string_view physical_document_key) {
  return core::hash_bytes(physical_document_key);
}

const std::vector<jo::LocalElectricalTarget>* TargetsByClaim::find(const jo::SchematicSourceKey& key,
                                                                   std::string_view physical_document_key) const {
  return find(key, physical_document_key, claim_context_hash(physical_document_key));
}

// Null means that no binding makes this claim. A pointer to an empty list means that one does but
// has no targets. Both the page key and the source key are compared in full, so a hash collision
// cannot return another claim's targets.
const std::vector<jo::LocalElectricalTarget>* TargetsByClaim::find(const jo::SchematicSourceKey& key,
                                                                   std::string_view physical_document_key,
                                                                   std::uint64_t context_hash) const {
  const auto at = slots_.find(claim_hash(lookup_key_hash_(key), context_hash), [&](std::size_t i) {
    return bindings_[i].physical_document_key == physical_document_key &&
           SourceKeyEqual{}(&bindings_[i].source_key, &key);
  });
  return at ? &bindings_[*at].targets : nullptr;
}

// Gives an empty view when the member is absent or is not a text, which the callers treat as
// having no id. The view points into the identity and must not outlive it.
std::string_view source_uuid_member(const jo::GraphSourceIdentity& identity) {
  const auto* value = identity.find("sch.source_key.source_uuid");
  const auto* text = value ? std::get_if<std::string>(value) : nullptr;
  return text ? std::string_view(*text) : std::string_view();
}

// The pointer leads into the state's own page table and stays good while that entry exists. An
// absent page is an error, because every occurrence is expected to name a realized page.
NativeCompilationResult<const RealizedPage*> realized_page(const RealizationState& state,
                                                           std::string_view page_occurrence_id) {
  const auto found = state.realized_contexts.find(page_occurrence_id);
  if (found == state.realized_contexts.end()) return std::unexpected(selection_failure("realized physical context absent"));
  return &found->second;
}

// Ambiguity is returned as a value and not as an error, so one doubtful record does not stop the
// whole schematic. An error comes back only when the page has no owner document path.
NativeCompilationResult<jo::ObservedSourceBinding> ambiguous_source_evidence(const RealizedPage& page, K kind,
                                                                            std::string_view unique_id) {
  auto owner = owner_document_of(page);
  if (!owner) return platform::forward_error(owner);
  return jo::ObservedAmbiguous{{std::move(*owner), kind, observed(unique_id), std::string(kAmbiguousSelector)}};
}

namespace {

// The retained record at `locator` when it is of `kind`, else the evidence that none is.
NativeCompilationResult<jo::ObservedSourceBinding> retained_source_at(const RealizationState& state,
                                                                     const RealizedPage& page, K kind,
                                                                     std::string_view unique_id,
                                                                     std::optional<RecordLocator> locator) {
  // Three cases fall through to the unavailable evidence: no locator, no retained row for it, and
  // a row of another kind. The evidence then names the kind that was asked for, not the one found.
  // The row is sought under the physical document's path, while the evidence carries the owner
  // document's path.
  if (locator) {
    const SourceSelectorRow* row = state.retained_sources.find(page.physical->document_path, *locator);
    if (row != nullptr && locator_kind(row->source_key.locator) == kind) return jo::ObservedExact{row->source_key};
  }
  auto document = owner_document_of(page);
  if (!document) return platform::forward_error(document);
  return jo::ObservedUnavailable{{std::move(*document), kind, observed(unique_id), std::string(kUnavailableSelector)}};
}

}  // namespace

NativeCompilationResult<jo::ObservedSourceBinding> select_retained_source(const RealizationState& state,
                                                                         const RealizedPage& page, K kind,
                                                                         std::string_view unique_id,
                                                                         std::optional<RecordLocator> locator,
                                                                         std::optional<RecordLocator> owner) {
  auto pins = pin_state_of(page);
  if (!pins) return platform::forward_error(pins);
  // The unique id is used here only to detect ambiguity; the locator decides which record is
  // taken. Say three pins share an id, two owned by A and one by B. Asked with owner B the count
  // is 1 and the locator is followed, with owner A it is 2 and with no owner 3, both ambiguous. An
  // empty id proves nothing, so the count is skipped.
  if (!unique_id.empty()) {
    std::size_t count = 0;
    for (const RecordLocator& candidate : uid_candidates(**pins, kind, unique_id)) {
      if (owner) {
        const RecordLocator* pin_owner = (*pins)->owner_of(candidate);
        // When an owner is asked for, a record without a known owner cannot be counted as its own.
        if (pin_owner == nullptr || *pin_owner != *owner) continue;
      }
      ++count;
    }
    if (count > 1) return ambiguous_source_evidence(page, kind, unique_id);
  }
  return retained_source_at(state, page, kind, unique_id, locator);
}

// For records that have nothing but their unique id to be found by. No candidate gives unavailable
// evidence, one is looked up, and several are ambiguous. Unlike select_retained_source, it looks
// up an empty id like any other.
NativeCompilationResult<jo::ObservedSourceBinding> select_retained_source_by_uid(const RealizationState& state,
                                                                                const RealizedPage& page, K kind,
                                                                                std::string_view unique_id) {
  auto pins = pin_state_of(page);
  if (!pins) return platform::forward_error(pins);
  const auto candidates = uid_candidates(**pins, kind, unique_id);
  if (candidates.size() > 1) return ambiguous_source_evidence(page, kind, unique_id);
  // The candidates are already counted: what is left is the one at the single candidate.
  return retained_source_at(state, page, kind, unique_id,
                            candidates.empty() ? std::nullopt : std::optional<RecordLocator>(candidates.front()));
}

// An empty span covers evidence that is not exact, a source no binding claims, and a claim without
// targets; the binders turn all three into an unresolved binding. Otherwise the span points into
// the bindings behind the claim table. The page's stored hash must match its physical id.
std::span<const jo::LocalElectricalTarget> canonical_targets_for(const RealizationState& state, const RealizedPage& page,
                                                                 const jo::ObservedSourceBinding& evidence) {
  const auto* exact = std::get_if<jo::ObservedExact>(&evidence);
  if (exact == nullptr) return {};
  const auto* targets = state.canonical_targets.find(exact->source_key, page.physical->id, page.physical_hash);
  if (targets == nullptr) return {};
  return *targets;
}

// Targets of other forms in the same list are ignored. One instance target gives an exact binding
// and none gives an unresolved one, but two or more are an error even if they name the same
// instance, since a precise source must not be claimed twice.
NativeCompilationResult<jo::InstanceBinding> bind_body_instance(const RealizationState& state, const RealizedPage& page,
                                                                const jo::ObservedSourceBinding& evidence) {
  const auto ids = targets_of_form<jo::LocalInstanceTarget>(canonical_targets_for(state, page, evidence));
  if (ids.count > 1) return std::unexpected(selection_failure("precise body source has contradictory canonical targets"));
  if (ids.count == 1) return jo::ExactInstance{ids.first->instance_ref};
  return jo::Unresolved{std::string(kBodyWithoutInstance)};
}

// Follows the same rule as bind_body_instance, applied to terminal targets: none is unresolved,
// one is exact, more are an error.
NativeCompilationResult<jo::ContactTerminalBinding> bind_contact_terminal(const RealizationState& state,
                                                                          const RealizedPage& page,
                                                                          const jo::ObservedSourceBinding& evidence,
                                                                          core::SharedTextTable& texts) {
  const auto ids = targets_of_form<jo::LocalTerminalTarget>(canonical_targets_for(state, page, evidence));
  if (ids.count > 1) return std::unexpected(selection_failure("precise pin source has contradictory canonical targets"));
  if (ids.count == 1) return jo::ExactTerminal{row_text(texts, ids.first->terminal_ref)};
  return jo::Unresolved{std::string(kContactWithoutTerminal)};
}

// The position found serves both body_owners and body_ids, which run in parallel. The index is
// filled at the end of realize_drawn_bodies, so a call before that finds no owner and fails.
NativeCompilationResult<std::size_t> drawn_body(const RealizationState& state,
                                                std::string_view component_occurrence_id) {
  const auto found = state.body_owner_ids.find(component_occurrence_id);
  if (!found) return std::unexpected(selection_failure("pin contact drawn source owner unavailable"));
  return *found;
}

// Position i in the returned bodies, in body_owners, in body_ids and in the graph's component
// occurrences is the same component. The state's lists are appended to and not cleared, so they
// must be empty on entry for this to hold. A refusal midway leaves them partly filled and the id
// index not yet filled.
NativeCompilationResult<std::vector<jo::SchematicBody>> realize_drawn_bodies(
    RealizationState& state, const compiled_graph::CompiledSchematicGraph& graph) {
  std::vector<jo::SchematicBody> bodies;
  if (auto reserved = reserve_native_rows(bodies, graph.component_occurrences.size(), kPhase, "schematic_bodies");
      !reserved) {
    return platform::forward_error(reserved);
  }
  const std::uint64_t occurrences = graph.component_occurrences.size();
  if (auto reserved = reserve_native_rows(state.body_owners, occurrences, kPhase, "schematic_body_owners"); !reserved) {
    return platform::forward_error(reserved);
  }
  if (auto reserved = reserve_native_rows(state.body_ids, occurrences, kPhase, "schematic_body_ids"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (const jo::GraphComponentOccurrence& c : graph.component_occurrences) {
    auto page = realized_page(state, c.page_occurrence_ref);
    if (!page) return platform::forward_error(page);
    const std::string_view uid = source_uuid_member(c.source_identity);
    auto pins = pin_state_of(**page);
    if (!pins) return platform::forward_error(pins);
    // The unit and body style are part of the key because one source id can be drawn as several
    // units: units 1 and 2 of one id are two keys. Exactly one component must match. None or
    // several is an error here, since a body takes its authored facts from that component.
    const auto keyed = (*pins)->components_with_key(ComponentIdentityView{uid, c.unit, c.body_style});
    if (keyed.size() != 1) return std::unexpected(selection_failure("drawn body has no unique retained source component"));
    const source::ComponentFields& component = (*pins)->components.at(keyed.front());
    const RecordLocator locator = component.component.handle;
    state.body_owners.push_back(locator);
    auto source = select_retained_source(state, **page, K::Component, uid, locator, std::nullopt);
    if (!source) return platform::forward_error(source);
    auto binding = bind_body_instance(state, **page, *source);
    if (!binding) return platform::forward_error(binding);
    auto part = compile_errors::native_int32("schematic_body.part", c.unit);
    if (!part) return platform::forward_error(part);
    auto display_mode = compile_errors::native_int32("schematic_body.display_mode", c.body_style);
    if (!display_mode) return platform::forward_error(display_mode);
    // Made in its place, its facts written into it: the room for every body is reserved up
    // front, and a refusal drops the whole list.
    jo::SchematicBody& body = bodies.emplace_back();
    if (auto authored = authored_facts(component, body.authored); !authored) return platform::forward_error(authored);
    // The id goes into the state first and the body takes it from there, so that contacts reading
    // body_ids later share the body's copy.
    state.body_ids.push_back(c.id.view());
    body.id = state.body_ids.back();
    body.page_ref = (*page)->id;
    // Moved only now, because the instance binding above still had to read the source evidence.
    body.source = std::move(*source);
    body.instance_binding = std::move(*binding);
    body.part = *part;
    body.display_mode = *display_mode;
  }
  // Of two occurrences of one id, the later names the owner: the index keeps the first position
  // it is given.
  for (std::size_t i = graph.component_occurrences.size(); i-- > 0;) {
    state.body_owner_ids.insert(graph.component_occurrences[i].id, i);
  }
  return bodies;
}

// Contacts follow the order of the terminal occurrences, but a terminal with an unadmitted role is
// left out and adds an issue instead. contact_terminals maps back: with terminals 0, 1 and 2 and
// an unadmitted role at 1, there are two contacts and the list holds 0 and 2. contact_ids runs in
// parallel with the contacts too. Both are emptied first.
NativeCompilationResult<std::vector<jo::SchematicContact>> realize_contacts(
    const RealizationState& state, const compiled_graph::CompiledSchematicGraph& graph,
    std::vector<jo::LocalIssue>& issues, core::SharedTextTable& texts, std::vector<std::uint32_t>& contact_terminals,
    std::vector<core::SharedText>& contact_ids) {
  std::vector<jo::SchematicContact> contacts;
  std::string identity_text;  // each pin's identity text, written into the room of the one before
  bool limits_checked = false;  // once a pin's text is written, the limits it was held to are known good
  if (auto reserved = reserve_native_rows(contacts, graph.terminal_occurrences.size(), kPhase, "schematic_contacts");
      !reserved) {
    return platform::forward_error(reserved);
  }
  // A list the readers of the contacts can do without: refused room leaves it empty.
  contact_terminals.clear();
  const bool with_terminals = platform::try_reserve(contact_terminals, graph.terminal_occurrences.size());
  contact_ids.clear();
  const bool with_ids = platform::try_reserve(contact_ids, graph.terminal_occurrences.size());
  // The terminals of one page follow one another: the page is looked up once for each run of them.
  std::string_view run_page_ref;
  const RealizedPage* run_page = nullptr;
  for (const jo::GraphTerminalOccurrence& t : graph.terminal_occurrences) {
    jo::ContactRole role{};
    const auto kind = admitted_role_kind(t.role, role);
    if (!kind) {
      issues.push_back(jo::LocalIssue{std::nullopt, "Unadmitted local interface role: " + t.role});
      continue;
    }
    // The null test makes the first terminal look its page up even if its page reference is empty,
    // which would otherwise equal the initial empty run reference.
    if (run_page == nullptr || t.page_occurrence_ref != run_page_ref) {
      auto found = realized_page(state, t.page_occurrence_ref);
      if (!found) return platform::forward_error(found);
      run_page_ref = t.page_occurrence_ref;
      run_page = *found;
    }
    const std::string_view uid = source_uuid_member(t.source_identity);
    // Made in its place: the room for every contact is reserved up front, and a refusal drops
    // the whole list.
    jo::SchematicContact& contact = contacts.emplace_back();
    // Positions are below 2^32 - 1, as every list of rows is.
    if (with_terminals) contact_terminals.push_back(static_cast<std::uint32_t>(&t - graph.terminal_occurrences.data()));
    // Ports, sheet entries, harness entries and power ports are not component terminals. They are
    // found by unique id alone, and their terminal binding says that none applies.
    if (role != jo::ContactRole::ComponentPin) {
      auto source = select_retained_source_by_uid(state, *run_page, *kind, uid);
      if (!source) return platform::forward_error(source);
      contact.source = std::move(*source);
      contact.terminal_binding = jo::NotApplicable{std::string(kInterfaceNotTerminal)};
    } else {
      // The buffer moves in and the finished text moves back out at the end of this branch, so its
      // room passes from pin to pin.
      auto text = pin_identity_text(t.source_identity, state.limits, std::move(identity_text), limits_checked);
      if (!text) return platform::forward_error(text);
      limits_checked = true;
      std::optional<RecordLocator> owner;
      if (t.component_occurrence_ref) {
        auto found = drawn_body(state, *t.component_occurrence_ref);
        if (!found) return platform::forward_error(found);
        // Without a component reference the owner stays empty, and every pin in the identity group
        // is then a candidate.
        owner = state.body_owners[*found];
        contact.body_ref = state.body_ids[*found];
      }
      auto pins = pin_state_of(*run_page);
      if (!pins) return platform::forward_error(pins);
      // Only whether one, none or several pins of the group match, and the one.
      std::optional<RecordLocator> candidate;
      std::size_t candidates = 0;
      for (const GraphicalIdentityPin& pin : (*pins)->pins_with_identity(*text)) {
        if (owner && !(pin.has_owner && pin.owner == *owner)) continue;
        if (candidates++ == 0) candidate = pin.pin;
      }
      // Pins with the same identity text are told apart by their owner. If the group holds one pin
      // of A and one of B, owner B leaves one candidate, while no owner leaves two and gives
      // ambiguous evidence. With no candidate the locator is empty, so the selection ends as
      // unavailable, or as ambiguous if the unique id itself is shared.
      auto source = candidates < 2 ? select_retained_source(state, *run_page, K::Pin, uid, candidate, owner)
                                   : ambiguous_source_evidence(*run_page, K::Pin, uid);
      if (!source) return platform::forward_error(source);
      auto binding = bind_contact_terminal(state, *run_page, *source, texts);
      if (!binding) return platform::forward_error(binding);
      contact.source = std::move(*source);
      contact.terminal_binding = std::move(*binding);
      identity_text = std::move(*text);
    }
    // A contact's own id is met once; the islands name it by this copy. A pin names its body by
    // the body's copy of its id.
    contact.id = t.id.view();
    if (with_ids) contact_ids.push_back(contact.id);
    contact.page_ref = run_page->id;
    // A pin with a component already has the body's copy from above, and the test keeps it. This
    // fills in the reference for interface contacts that name a component, without requiring that
    // the body was drawn.
    if (t.component_occurrence_ref && !contact.body_ref) contact.body_ref = t.component_occurrence_ref->view();
    contact.role = role;
    contact.name = t.name;
    contact.hardware_designation = t.pin_designator;
  }
  return contacts;
}

}  // namespace norvex::design::internal::compilation
