/*
 * Checks that a state finds the aggregate records of its own document and no others, as positions
 * in the model's lists. One hand-built model holds the rows of documents "a" and "b" mixed, and
 * document "c" has none. Each document is looked up twice, through a shared index and through one
 * the state makes itself, and both must give the same answer.
 */
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace norvex::design::internal::local_aggregate {
namespace {

using inter_sheet_aggregate::builder_parts::InterSheetAggregateModel;

// The records of two documents interleaved, one port occurrence shared by both, and definitions
// whose types differ only in letter case.
InterSheetAggregateModel two_document_model() {
  InterSheetAggregateModel model;
  // Document "a" has "port:0" at positions 0 and 3 and "b" at 1 and 4; the "port:1" row at 2 must
  // not turn up in a lookup of "port:0".
  model.inferred_port_harness_types = {{"a", "port:0", "T1"}, {"b", "port:0", "T2"}, {"a", "port:1", "T3"},
                                       {"a", "port:0", "T4"}, {"b", "port:0", "T5"}};
  model.traced_typed_port_occurrences = {{"b", "port:0", "T2"}, {"a", "port:0", "T1"}, {"b", "port:0", "T5"}};
  model.fallback_sheet_entry_definitions.push_back({"b", "se:0", {}});
  model.fallback_sheet_entry_definitions.push_back({"a", "se:0", {}});
  model.fallback_sheet_entry_definitions.push_back({"b", "se:0", {}});
  // "cable" at 0 and "CABLE" at 2 count as one type, so a lookup must give position 0 and a count
  // of 2.
  for (const char* type : {"cable", "Bus", "CABLE", "audio"}) {
    ResolvedHarnessDefinition definition;
    definition.type_name = type;
    model.project_harness_definitions.push_back(definition);
  }
  return model;
}

struct Found {
  std::vector<std::uint64_t> inferred;
  std::vector<std::uint64_t> traced;
  std::vector<std::uint64_t> fallbacks;
  bool typed = false;
  bool operator==(const Found&) const = default;
};

Found look_up(AggregateCompileState& state) {
  Found found;
  // The first star unwraps the result and the second the list it points to; the list is copied, so
  // `Found` does not depend on the state.
  found.inferred = **state.inferred_port_types("port:0");
  found.traced = **state.traced_typed_ports("port:0");
  found.fallbacks = **state.fallback_definitions("se:0");
  found.typed = *state.model_types_document();
  return found;
}

TEST(AggregateModelIndex, EachDocumentFindsOnlyItsRecordsInRecordOrder) {
  const InterSheetAggregateModel model = two_document_model();
  const auto shared = std::make_shared<const AggregateModelIndex>(AggregateModelIndex::build(model).value());
  struct Case {
    std::string document;
    Found found;
  };
  for (const Case& c : std::vector<Case>{
           {"a", {{0, 3}, {1}, {1}, true}},
           {"b", {{1, 4}, {0, 2}, {0, 2}, true}},
           {"c", {{}, {}, {}, false}},
       }) {
    // The index the driver makes once for all documents, and the one a state makes for itself.
    for (const bool given : {true, false}) {
      // A fresh state for each run, so an index made by one state cannot answer for the next.
      AggregateCompileState state{project::DesignLimits{}};
      state.document_identity = c.document;
      state.model = &model;
      if (given) state.model_index = shared;
      EXPECT_EQ(look_up(state), c.found) << c.document << (given ? " shared" : " own");
      // The first definition of a type ignoring case, and how many there are.
      const auto cable = state.project_definition("Cable").value();
      // Compares addresses: the definition must be the model's own element, not an equal copy.
      EXPECT_EQ(cable.first, &model.project_harness_definitions[0]);
      EXPECT_EQ(cable.second, 2u);
      EXPECT_EQ(state.project_definition("power").value().first, nullptr);
    }
  }
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate
