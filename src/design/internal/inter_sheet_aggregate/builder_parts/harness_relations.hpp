#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/aggregate_model.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/builder_budget.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"
#include "design/internal/local_aggregate/harness_definition/resolution.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {

// One leaf of a harness, seen through one sheet entry, reaching child ports: a relation is
// made the first time a (symbol, child document, entry, leaf) is met and gathers the ports of
// every later meeting.

// The relations of a build, with the key of each and the occurrences each already holds, so
// that a meeting finds its relation and a port its occurrence in one lookup each.
class HarnessRelationList {
 public:
  explicit HarnessRelationList(std::vector<HarnessRelation>& relations) : relations_(relations) {}

  DesignResult<void> add_harness_relation(AggregateBuilderBudget& budget, std::string_view symbol_id,
                                          std::string_view child_document_id,
                                          const local_aggregate::AggregateItem& entry,
                                          const std::vector<HarnessInterfaceOccurrence>& occurrences,
                                          const local_aggregate::HarnessLeaf& leaf);

  std::vector<HarnessRelation>& relations() { return relations_; }

 private:
  std::vector<HarnessRelation>& relations_;
  std::unordered_map<std::string, std::size_t> by_key_;
  std::unordered_map<std::string, std::size_t> occurrence_of_;  // relation position and occurrence identity
};

// The leaf's own name, else the entry name of its last path step; none for a leaf with neither.
std::optional<std::string_view> harness_leaf_name(const local_aggregate::HarnessLeaf& leaf);

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
