#pragma once

// Physical hierarchies of small projects described in code, for the tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/internal/logical_hierarchy/hierarchy_test_support.hpp"
#include "design/internal/physical_hierarchy/channels.hpp"
#include "design/project_file.hpp"

namespace norvex::design::internal::physical_hierarchy::testing {

using logical_hierarchy::testing::DocumentSpec;
using logical_hierarchy::testing::SymbolSpec;

inline project::ProjectOptions hierarchy_options(std::string mode = "HIERARCHICAL", bool new_indexing = true) {
  project::ProjectOptions options;
  options.effective_hierarchy_mode = std::move(mode);
  options.new_indexing_of_sheet_symbols = new_indexing;
  return options;
}

// The logical hierarchy of the documents (under default limits), ready for the physical stage.
inline logical_hierarchy::LogicalHierarchy logical(const std::vector<DocumentSpec>& documents) {
  auto built = logical_hierarchy::testing::build_logical(documents);
  EXPECT_TRUE(built) << built.error().structured();
  return built ? std::move(built->hierarchy) : logical_hierarchy::LogicalHierarchy{};
}

inline DesignResult<PhysicalHierarchy> physical(
    const std::vector<DocumentSpec>& documents, const project::ProjectOptions& options = hierarchy_options(),
    const project::DesignLimits& limits = {},
    const std::vector<annotation::AnnotationSheetNumberRecord>* sheet_numbers = nullptr) {
  return build_physical_hierarchy(logical(documents), options, sheet_numbers, limits);
}

// The instance names of the entries, in entry order.
inline std::vector<std::string> instance_names(const PhysicalHierarchy& physical) {
  std::vector<std::string> names;
  for (const auto& entry : physical.entries) names.push_back(entry.physical_instance_name);
  return names;
}

// One text per physical document row, chosen by `field`.
template <class Field>
std::vector<std::string> document_texts(const PhysicalHierarchy& physical, Field field) {
  std::vector<std::string> texts;
  for (const auto& row : physical.rows.documents) texts.push_back(field(row));
  return texts;
}

inline std::vector<std::string> ids(const PhysicalHierarchy& physical) {
  return document_texts(physical, [](const PhysicalDocument& row) { return row.id; });
}

}  // namespace norvex::design::internal::physical_hierarchy::testing
