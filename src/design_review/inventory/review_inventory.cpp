/*
 * Plans the rows of a review in two passes: the first counts what the compilation would expand to
 * and holds it to the limits, the second builds the rows, each marked unavailable with a reason. A
 * DefinitionIndex comes first and is handed to both passes; it keeps the addresses of the
 * compilation's definitions, instances and pages, so the compilation must outlive it and stay
 * where it is. The counting pass also refuses cycles, and the emitting pass relies on that to end.
 * A failure comes back as an error in place of a partial inventory.
 */
#include "design_review/inventory/review_inventory.hpp"

#include <algorithm>
#include <map>
#include "core/checked_reserve.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design_review::inventory {

using design::CompilationC0;
using design::ContractLimits;

namespace {

constexpr std::string_view kExpansionLimit = "Review occurrence/page expansion exceeds existing schematic limits";

std::unexpected<ReviewError> unresolved(std::string_view id) {
  return review_failure("Review definition is unresolved: " + std::string(id));
}

std::size_t realized_page_count(const CompilationDefinition& definition) {
  return definition.schematic ? definition.schematic->pages.size() : 0;
}

// a + b within `ceiling`, or none.
std::optional<std::uint64_t> bounded_sum(std::uint64_t a, std::uint64_t b, std::uint64_t ceiling) {
  // The first test has to come before the sum: a + b could wrap round to a small number and pass
  // as within the ceiling.
  if (b > UINT64_MAX - a || a + b > ceiling) return std::nullopt;
  return a + b;
}

// Both sums are made before `into` is written, so a failure leaves the totals as they were.
ReviewResult<void> add_totals(OccurrenceTotals& into, const OccurrenceTotals& more, const ContractLimits& limits) {
  auto occurrences = bounded_sum(into.occurrences, more.occurrences, limits.max_hierarchy_paths);
  if (!occurrences) return review_failure("Review occurrences exceed existing schematic limits");
  auto pages = bounded_sum(into.page_outcomes, more.page_outcomes, limits.max_source_pages);
  if (!pages) return review_failure("Review page outcomes exceed existing schematic limits");
  into = {*occurrences, *pages};
  return {};
}

}  // namespace

// Instances and pages are keyed by the address of their definition together with their own id, so
// the same id in two definitions stays apart. Where an id repeats inside one definition,
// try_emplace keeps the first.
DefinitionIndex::DefinitionIndex(const CompilationC0& compilation) {
  core::reserve_bounded(sorted_, compilation.definitions.size());
  for (const auto& definition : compilation.definitions) {
    sorted_.emplace_back(definition.id, &definition);
    documents_.emplace(&definition, Documents{schematic_source_document_paths(definition), board_document_paths(definition)});
    for (const auto& instance : definition.instances) instances_.try_emplace(Key{&definition, instance.id}, &instance);
    if (!definition.schematic) continue;
    for (const auto& page : definition.schematic->pages) pages_.try_emplace(Key{&definition, page.id}, &page);
  }
  // Stable, so that the first definition of a repeated id is the one found.
  std::stable_sort(sorted_.begin(), sorted_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

ReviewResult<const CompilationDefinition*> DefinitionIndex::find(std::string_view id) const {
  auto at = std::lower_bound(sorted_.begin(), sorted_.end(), id, [](const auto& entry, std::string_view key) {
    return entry.first < key;
  });
  // lower_bound gives the first entry not below the id, which for an absent id is a neighbour or
  // the end; hence both tests.
  if (at == sorted_.end() || at->first != id) return unresolved(id);
  return at->second;
}

// The definition must be the compilation's own object: a copy has another address, and its
// instances are not found even when the ids are equal.
const design::CompilationInstance* DefinitionIndex::find_instance(const CompilationDefinition& definition,
                                                                               std::string_view id) const {
  auto at = instances_.find(Key{&definition, id});
  return at == instances_.end() ? nullptr : at->second;
}

const design::SchematicPage* DefinitionIndex::find_page(const CompilationDefinition& definition,
                                                                     std::string_view id) const {
  auto at = pages_.find(Key{&definition, id});
  return at == pages_.end() ? nullptr : at->second;
}

// The path sets are gathered once in the constructor and returned by reference, valid as long as
// the index is. A definition that is not from the indexed compilation has no entry, and `at`
// throws for it.
const std::set<std::string, std::less<>>& DefinitionIndex::schematic_documents(const CompilationDefinition& definition) const {
  return documents_.at(&definition).schematic;
}

const std::set<std::string, std::less<>>& DefinitionIndex::board_documents(const CompilationDefinition& definition) const {
  return documents_.at(&definition).boards;
}

// A set, because several pages may come from one document: two pages of the same file give one
// path, and so one group of document rows. Its sorted order is also the order of those rows.
std::set<std::string, std::less<>> schematic_source_document_paths(const CompilationDefinition& definition) {
  std::set<std::string, std::less<>> paths;
  if (definition.schematic) {
    for (const auto& page : definition.schematic->pages) paths.insert(page.document_path);
  }
  return paths;
}

std::set<std::string, std::less<>> board_document_paths(const CompilationDefinition& definition) {
  std::set<std::string, std::less<>> paths;
  for (const auto& board : definition.boards) {
    std::visit([&](const auto& b) { paths.insert(b.document_path); }, board);
  }
  return paths;
}

ReviewResult<std::string> root_source_entry_path(const CompilationC0& compilation, const DefinitionIndex& definitions) {
  auto root = definitions.find(compilation.root_definition_ref);
  if (!root) return platform::forward_error(root);
  const auto& source = (*root)->source;
  if (!source) return review_failure("Prepared review root has no source entry path");
  std::string path = std::visit(
      [](const auto& s) {
        // The alternatives of the source name their path differently: one with an entry_path gives
        // that, any other must have a project_path or the visit does not compile.
        if constexpr (requires { s.entry_path; }) {
          return s.entry_path;
        } else {
          return s.project_path;
        }
      },
      *source);
  if (path.empty()) return review_failure("Prepared review root has an empty source entry path");
  return path;
}

// Counts depth first with a stack of its own, adding the totals of a finished definition to its
// parent. Each definition is expanded once and its totals reused from `memo`. A root with one page
// and two instances of a child with two pages starts at {1, 1}; the finished child is {1, 2}, so
// the root becomes {2, 3}, then {3, 5} from the memo.
ReviewResult<OccurrenceTotals> expand_review_occurrences(const CompilationC0& compilation,
                                                         const DefinitionIndex& definitions,
                                                         const ContractLimits& limits) {
  auto root = definitions.find(compilation.root_definition_ref);
  if (!root) return platform::forward_error(root);
  // The root is an occurrence itself, and its own pages never pass through add_totals as an
  // addend, so both are tested here.
  if (limits.max_hierarchy_paths == 0 || realized_page_count(**root) > limits.max_source_pages) {
    return review_failure(std::string(kExpansionLimit));
  }
  struct Frame {
    const CompilationDefinition* definition;
    std::size_t next_instance = 0;
    OccurrenceTotals totals;
  };
  std::vector<Frame> stack{{*root, 0, {1, realized_page_count(**root)}}};
  std::set<std::string_view> on_path{(*root)->id};
  std::map<std::string_view, OccurrenceTotals> memo;
  while (true) {
    Frame& top = stack.back();
    if (top.next_instance < top.definition->instances.size()) {
      const auto& instance = top.definition->instances[top.next_instance++];
      // An instance that refers to no definition counts for nothing; the emitting walk skips it
      // too, which keeps the rows equal to the count.
      if (!instance.definition_ref) continue;
      const std::string_view child_id = *instance.definition_ref;
      if (auto known = memo.find(child_id); known != memo.end()) {
        if (auto added = add_totals(top.totals, known->second, limits); !added) return platform::forward_error(added);
        continue;
      }
      // A definition leaves `on_path` when it is finished, so a repeat among siblings is allowed
      // and only one that is its own ancestor is refused.
      if (!on_path.insert(child_id).second) return review_failure("Review hierarchy contains a cycle");
      // Taken before the push, so the root is at depth 0 and its children at 1. The path down to
      // this child holds depth + 1 occurrences: with max_hierarchy_paths of 3, a child at depth 3
      // would be the fourth and is refused.
      const std::uint64_t depth = stack.size();
      if (depth > limits.max_hierarchy_levels || depth >= limits.max_hierarchy_paths) {
        return review_failure("Review hierarchy depth exceeds existing schematic limits");
      }
      auto child = definitions.find(child_id);
      if (!child) return platform::forward_error(child);
      if (realized_page_count(**child) > limits.max_source_pages) return review_failure(std::string(kExpansionLimit));
      // The push may move the frames and leave `top` dangling, so the loop starts over and takes
      // it again.
      stack.push_back({*child, 0, {1, realized_page_count(**child)}});
      continue;
    }
    // Copied, since pop_back destroys the frame while its totals are still needed.
    Frame done = stack.back();
    stack.pop_back();
    on_path.erase(done.definition->id);
    memo.emplace(done.definition->id, done.totals);
    if (stack.empty()) return done.totals;
    if (auto added = add_totals(stack.back().totals, done.totals, limits); !added) return platform::forward_error(added);
  }
}

// The rows of the plan are all made here. A document row has no instance path at all, whereas a
// page of the root has one that is present but empty.
ReviewArtifact unavailable_row(ReviewArtifactKind kind, std::string_view definition_ref,
                               std::optional<std::vector<std::string>> instance_path,
                               std::optional<std::string> realized_page_ref, std::optional<std::string> document_path,
                               std::string_view reason) {
  return ReviewArtifact{kind,
                        std::string(definition_ref),
                        std::move(instance_path),
                        std::move(realized_page_ref),
                        std::move(document_path),
                        documents::ArtifactUnavailable{std::string(reason)}};
}

ReviewResult<ReviewInventory> plan_review_inventory(const CompilationC0& compilation, const DefinitionIndex& definitions,
                                                    const ContractLimits& limits) {
  if (auto valid = design::validate_contract_limits(limits); !valid) {
    return std::unexpected(ReviewError::of(valid.error()));
  }
  auto totals = expand_review_occurrences(compilation, definitions, limits);
  if (!totals) return platform::forward_error(totals);

  // Must match what is emitted below: one row for each page of each occurrence, two for each
  // schematic document and three for each board document. Five page outcomes with one document of
  // each sort make 5 + 2 + 3 = 10 rows.
  std::uint64_t rows = totals->page_outcomes;
  const auto add_rows = [&](std::uint64_t documents, std::uint64_t per_document) -> ReviewResult<void> {
    // Testing for zero first keeps the division defined when a definition has no documents.
    if (documents != 0 && per_document > UINT64_MAX / documents) return review_failure("Review row count overflow");
    auto sum = bounded_sum(rows, documents * per_document, limits.max_array_elements);
    if (!sum) return review_failure("Review artifact rows exceed existing schematic limits");
    rows = *sum;
    return {};
  };
  for (const auto& definition : compilation.definitions) {
    if (definition.system) continue;
    if (auto added = add_rows(definitions.schematic_documents(definition).size(), 2); !added) {
      return platform::forward_error(added);
    }
    if (auto added = add_rows(definitions.board_documents(definition).size(), 3); !added) {
      return platform::forward_error(added);
    }
  }
  // Reached with the page rows still unchecked when no definition went through add_rows, as where
  // all of them are system ones.
  if (rows > limits.max_array_elements) return review_failure("Review artifact rows exceed max_array_elements");

  ReviewInventory inventory;
  core::reserve_bounded(inventory.rows, rows);
  // Goes over the definitions themselves, not their occurrences: one used several times gets its
  // document rows once, and one the root never reaches gets them too.
  for (const auto& definition : compilation.definitions) {
    if (definition.system) continue;
    for (const auto& document : definitions.schematic_documents(definition)) {
      inventory.rows.push_back(unavailable_row(ReviewArtifactKind::SourceDocumentJson, definition.id, std::nullopt,
                                               std::nullopt, document, kSchematicSourceReason));
      inventory.rows.push_back(unavailable_row(ReviewArtifactKind::Notes, definition.id, std::nullopt, std::nullopt,
                                               document, kSchematicSourceReason));
    }
    for (const auto& document : definitions.board_documents(definition)) {
      for (auto kind : {ReviewArtifactKind::SourceDocumentJson, ReviewArtifactKind::PcbRulesAndClasses,
                        ReviewArtifactKind::PcbGraphics}) {
        inventory.rows.push_back(
            unavailable_row(kind, definition.id, std::nullopt, std::nullopt, document, kBoardSourceReason));
      }
    }
  }

  // The occurrences in preorder: an occurrence, then the ones below it in instance order. The
  // totals above bound this walk.
  struct Step {
    const CompilationDefinition* definition;
    std::size_t next_instance = 0;
  };
  auto root = definitions.find(compilation.root_definition_ref);
  if (!root) return platform::forward_error(root);
  std::vector<Step> stack;
  std::vector<std::string> path;
  const auto emit_pages = [&](const CompilationDefinition& definition) {
    if (!definition.schematic) return;
    for (const auto& page : definition.schematic->pages) {
      // `path` is copied into each row, as the walk goes on changing it.
      inventory.rows.push_back(unavailable_row(ReviewArtifactKind::SchematicGraphics, definition.id, path, page.id,
                                               page.document_path, kGraphicsReason));
    }
  };
  emit_pages(**root);
  stack.push_back({*root});
  while (!stack.empty()) {
    Step& top = stack.back();
    if (top.next_instance == top.definition->instances.size()) {
      stack.pop_back();
      // The root adds no id, so `path` is one shorter than `stack` and is already empty when the
      // root is popped.
      if (!path.empty()) path.pop_back();
      continue;
    }
    const auto& instance = top.definition->instances[top.next_instance++];
    if (!instance.definition_ref) continue;
    auto child = definitions.find(*instance.definition_ref);
    if (!child) return platform::forward_error(child);
    // The id goes in before the pages are emitted, so that they carry the full path from the root
    // down to their own instance.
    path.push_back(instance.id);
    emit_pages(**child);
    stack.push_back({*child});
  }

  const bool has_system = std::any_of(compilation.definitions.begin(), compilation.definitions.end(),
                                      [](const auto& d) { return d.system; });
  // Added once, however many system definitions there are.
  if (has_system) inventory.issues.emplace_back(kSystemDrawingIssue);
  return inventory;
}

}  // namespace norvex::design_review::inventory
