/*
 * Decides whether a review still describes the freshly compiled sources. Rows of both sides are
 * put into maps keyed by compact text, with paths made canonical, so that order and path spelling
 * do not count and duplicates are refused. The main check compares the compile contexts first,
 * then each reviewed net, and then each distinct field with its impacts and value. The first
 * difference ends it with a refusal, and an error from a lower step is passed on.
 */
#include "refactor/executor/review_consistency.hpp"

#include <utility>
#include <variant>

#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "design/views.hpp"
#include "platform/forward_error.hpp"
#include "refactor/executor/execution_selector.hpp"
#include "refactor/source/path_rules.hpp"
#include "review_documents/compact_texts.hpp"

namespace norvex::refactor {

namespace rd = review_documents;

namespace {


std::expected<std::string, RefactorError> canonical_text(std::string_view recorded) {
  auto path = canonicalize_recorded_path(recorded);
  if (!path) return platform::forward_error(path);
  return core::utf8_lossy(path->native());
}

// Indexes both sides and compares the maps: rows A, B equal rows B, A. False means the sides
// differ, while an error means one side could not be indexed, for instance because it lists A
// twice.
template <class Row, class Index>
std::expected<bool, RefactorError> unchanged(std::span<const Row> a, std::span<const Row> b, Index index) {
  auto first = index(a);
  if (!first) return platform::forward_error(first);
  auto second = index(b);
  if (!second) return platform::forward_error(second);
  return *first == *second;
}

}  // namespace

// Accepts a view only if it has a single definition that is the root, comes from a design source
// and has no instance pointing to another definition. The result is a copy, so pointers taken into
// it last only as long as the caller keeps it.
std::expected<design::CompiledDefinition, RefactorError> select_standalone_design(const design::CompiledViewC0& view) {
  if (view.definitions.size() != 1) return refusal(kNestedProposal);
  const design::CompiledDefinition& only = view.definitions.front();
  bool standalone = only.id == view.root_definition_ref && only.source && std::holds_alternative<design::DesignSource>(*only.source);
  for (const design::StructuralInstance& instance : only.instances) standalone = standalone && !instance.definition_ref;
  if (!standalone) return refusal(kNotStandaloneDesign);
  return only;
}

// Keeps the place of a key's first occurrence but the row of its last: fields A, B and then A
// again give the second A followed by B. The pointers lead into `explanations`, which must outlive
// the result.
std::vector<const design::FieldExplanation*> collect_distinct_field_keys(std::span<const design::NetExplanation> explanations) {
  std::vector<const design::FieldExplanation*> distinct;
  std::map<std::string, std::size_t> position;  // compact key text to place in `distinct`
  for (const design::NetExplanation& explanation : explanations) {
    for (const design::FieldExplanation& field : explanation.fields) {
      // When the key is known, try_emplace leaves the stored place as it was and `fresh` is false.
      const auto [at, fresh] = position.try_emplace(rd::field_key_text(field.key), distinct.size());
      if (fresh) {
        distinct.push_back(&field);
      } else {
        distinct[at->second] = &field;
      }
    }
  }
  return distinct;
}

std::expected<std::map<std::string, design::ChildNetSummary>, RefactorError> index_child_net_summaries(
    std::span<const design::ChildNetSummary> rows) {
  std::map<std::string, design::ChildNetSummary> index;
  for (const design::ChildNetSummary& row : rows) {
    design::ChildNetSummary normal = row;
    auto project = canonical_text(row.project_path);
    if (!project) return platform::forward_error(project);
    normal.project_path = std::move(*project);
    // The key text is built before the row is moved from, because std::move is only a cast and the
    // move itself happens inside emplace.
    if (!index.emplace(rd::net_occurrence_text(normal.target), std::move(normal)).second) return refusal(kDuplicateNetOccurrence);
  }
  return index;
}

std::expected<std::map<std::string, design::FieldImpact>, RefactorError> index_field_impacts(std::span<const design::FieldImpact> rows) {
  std::map<std::string, design::FieldImpact> index;
  for (const design::FieldImpact& row : rows) {
    design::FieldImpact normal = row;
    auto project = canonical_text(row.project_path);
    if (!project) return platform::forward_error(project);
    // Must precede the key below, which is the text of the whole fact: two rows differing only in
    // how they spell the project path then meet as duplicates.
    normal.project_path = std::move(*project);
    if (!index.emplace(rd::impact_fact_text(normal), std::move(normal)).second) return refusal(kDuplicateImpactFact);
  }
  return index;
}

std::expected<std::map<std::string, design::FieldExplanation>, RefactorError> index_field_explanations(
    std::span<const design::FieldExplanation> rows) {
  std::map<std::string, design::FieldExplanation> index;
  for (const design::FieldExplanation& row : rows) {
    // Starts empty and is filled member by member, so only what is copied here takes part in a
    // comparison. A member added to the type would be ignored until it is copied too.
    design::FieldExplanation normal;
    auto key = resolve_full_field_locator(row);
    if (!key) return platform::forward_error(key);
    normal.key = std::move(*key);
    auto project = canonical_text(row.project_path);
    if (!project) return platform::forward_error(project);
    normal.project_path = std::move(*project);
    normal.raw_value = row.raw_value;
    auto impacts = index_field_impacts(row.impacts);
    if (!impacts) return platform::forward_error(impacts);
    // The map yields the impacts sorted by their text, so two rows listing the same impacts in
    // different orders end up equal.
    for (auto& [text, impact] : *impacts) normal.impacts.push_back(std::move(impact));
    if (!index.emplace(rd::field_key_text(normal.key), std::move(normal)).second) return refusal(kDuplicateFullLocator);
  }
  return index;
}

std::expected<bool, RefactorError> child_net_summaries_unchanged(std::span<const design::ChildNetSummary> a,
                                                                 std::span<const design::ChildNetSummary> b) {
  return unchanged(a, b, index_child_net_summaries);
}
std::expected<bool, RefactorError> field_impacts_unchanged(std::span<const design::FieldImpact> a, std::span<const design::FieldImpact> b) {
  return unchanged(a, b, index_field_impacts);
}
std::expected<bool, RefactorError> field_explanations_unchanged(std::span<const design::FieldExplanation> a,
                                                                std::span<const design::FieldExplanation> b) {
  return unchanged(a, b, index_field_explanations);
}

// The index keeps pointers into `fresh`, so the definition must outlive the index and every Match
// taken from it.
std::expected<FreshFieldIndex, RefactorError> FreshFieldIndex::build(const design::CompiledDefinition& fresh) {
  FreshFieldIndex index;
  index.fresh_ = &fresh;
  index.source_ = fresh.source ? std::get_if<design::DesignSource>(&*fresh.source) : nullptr;
  // Not an error yet: the index stays empty and match() gives the refusal.
  if (index.source_ == nullptr) return index;
  // Fields of one document share one canonical path: each document is resolved once.
  std::map<std::string, std::string, std::less<>> documents;
  const auto& fields = index.source_->schematic_graph.fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    design::FieldKey key{fresh.id, fields[i].source_key, fields[i].field};
    // Looked up by the path as the field spells it; two spellings of one document are resolved
    // separately but reach the same canonical text.
    auto at = documents.find(key.source_key.document_path);
    if (at == documents.end()) {
      auto full = resolve_full_field_locator(key, index.source_->project_path);
      if (!full) return platform::forward_error(full);
      at = documents.emplace(key.source_key.document_path, full->source_key.document_path).first;
    }
    key.source_key.document_path = at->second;
    // Fields sharing a full key are all kept, not refused here. They matter only if a reviewed
    // field asks for that key, and match() then finds more than one.
    index.by_full_key_[rd::field_key_text(key)].push_back(i);
  }
  return index;
}

std::expected<FreshFieldIndex::Match, RefactorError> FreshFieldIndex::match(const design::FieldExplanation& reviewed) const {
  if (source_ == nullptr) return refusal(kFreshNotDesign);
  if (reviewed.key.definition_ref != fresh_->id) return refusal(kDefinitionChanged);
  // Resolved against the fresh project's path, as the index keys were, so the two texts can be
  // compared.
  auto full = resolve_full_field_locator(reviewed.key, source_->project_path);
  if (!full) return platform::forward_error(full);
  const auto found = by_full_key_.find(rd::field_key_text(*full));
  if (found == by_full_key_.end() || found->second.size() != 1) return refusal(kNotOneFreshLocator);
  const design::AuthoredField& field = source_->schematic_graph.fields[found->second.front()];
  // The key returned has the document path as the fresh view spells it, not the canonical one,
  // because explain_field is later asked about the fresh view with this key.
  return Match{design::FieldKey{fresh_->id, field.source_key, field.field}, &field};
}

std::expected<void, RefactorError> check_design_review_unchanged(const CheckedRenameProposal& proposal,
                                                                 const design::ValidatedCompiledView& fresh) {
  const design::ValidatedCompiledView& reviewed = proposal.review.view;
  auto design = select_standalone_design(reviewed.view);
  if (!design) return platform::forward_error(design);
  auto current = select_standalone_design(fresh.view);
  if (!current) return platform::forward_error(current);
  // Both std::get calls rely on select_standalone_design having admitted only design sources.
  if (std::get<design::DesignSource>(*design->source).compile_context !=
      std::get<design::DesignSource>(*current->source).compile_context) {
    return refusal(kContextChanged);
  }
  // One set of query indexes per view, kept across the nets and fields below.
  design::QueryIndexes reviewed_indexes(reviewed);
  design::QueryIndexes fresh_indexes(fresh);
  for (const design::NetExplanation& explanation : proposal.review.explanations) {
    if (!explanation.target.instance_path.empty()) return refusal(kNestedOccurrence);
    // The reviewed target is looked up unchanged in the fresh view, and a failed look-up is passed
    // on as an upstream error.
    auto now = design::explain_net(fresh, fresh_indexes, explanation.target);
    if (!now) return std::unexpected(RefactorError::upstream(now.error()));
    // A label renamed from DATA to DATA2 since the review is caught by this name or by the rows
    // compared below.
    if (now->primary_name != explanation.primary_name) return refusal(kRelationshipsChanged);
    auto nets = child_net_summaries_unchanged(now->design_nets, explanation.design_nets);
    if (!nets) return platform::forward_error(nets);
    // System links are compared as they stand, without the path and order treatment the other rows
    // get.
    if (!*nets || now->system_links != explanation.system_links) return refusal(kRelationshipsChanged);
    auto fields = field_explanations_unchanged(now->fields, explanation.fields);
    if (!fields) return platform::forward_error(fields);
    if (!*fields) return refusal(kRelationshipsChanged);
  }
  const auto distinct = collect_distinct_field_keys(proposal.review.explanations);
  std::vector<design::FieldExplanation> copies;
  core::reserve_bounded(copies, distinct.size());
  for (const design::FieldExplanation* row : distinct) copies.push_back(*row);
  // The loop above indexed the fields of each net apart; this does it for all nets together. Rows
  // under "Main.SchDoc" and under its absolute path have distinct keys but one full locator, and
  // are refused here. The index itself is not needed.
  if (auto indexed = index_field_explanations(copies); !indexed) return platform::forward_error(indexed);

  // Points into `current`, which therefore has to stay in place until the loop ends.
  auto index = FreshFieldIndex::build(*current);
  if (!index) return platform::forward_error(index);
  for (const design::FieldExplanation* row : distinct) {
    auto matched = index->match(*row);
    if (!matched) return platform::forward_error(matched);
    const design::FieldKey& key = matched->key;
    // match() has already tied the row to the fresh definition; this ties it to the reviewed one
    // as well.
    if (row->key.definition_ref != design->id) return refusal(kImpactsChanged);
    // The recorded impacts must follow from the review's own view and also from the fresh one. The
    // first catches a row that disagrees with its own review, the second a change in the sources.
    for (const design::ValidatedCompiledView* view : {&reviewed, &fresh}) {
      // A new budget for each call, so endpoints counted for one field or view do not use up the
      // allowance of the next.
      design::DerivedRelationshipBudget budget{0, view->limits.max_endpoints};
      design::QueryIndexes& indexes = view == &reviewed ? reviewed_indexes : fresh_indexes;
      // Each view is asked with its own spelling of the key and its own indexes; the pairs must
      // not be mixed.
      auto impacts = design::explain_field(*view, indexes, view == &reviewed ? row->key : key, budget);
      if (!impacts) return std::unexpected(RefactorError::upstream(impacts.error()));
      auto same = field_impacts_unchanged(*impacts, row->impacts);
      if (!same) return platform::forward_error(same);
      if (!*same) return refusal(kImpactsChanged);
    }
    // The one fresh field of this exact source key is the matched one: any other with that key
    // would share its full locator, which the match refuses.
    if (matched->field->raw_value != row->raw_value) return refusal(kValueChanged);
  }
  return {};
}

}  // namespace norvex::refactor
