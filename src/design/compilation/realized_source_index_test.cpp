#include "design/compilation/realized_source_index.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "design/compilation/compilation_test_support.hpp"

namespace norvex::design::compilation {
namespace {

namespace jo = json_output;
using K = jo::SchematicObjectKind;

// A field has one context for each place its sheet is drawn; a look-up by page gives that
// page's contexts alone, in their order, whatever the number of other places.
TEST(RealizedSourceIndex, GivesAFieldsContextsOfOnePageInOrder) {
  CompilationC0 c = testing::small_compilation();
  std::vector<jo::CompilationFieldContext> contexts;
  for (int i = 0; i < 40; ++i) contexts.push_back({"PD" + std::to_string(i % 4), "N" + std::to_string(i), "IN", false});
  testing::compilation_source(c).fields = {{testing::record_key(K::SheetEntry, "SE1"), jo::SourceFieldName::Name, "IN", {}},
                                           {testing::record_key(K::SheetEntry, "SE2"), jo::SourceFieldName::Name, "IN",
                                            std::move(contexts)}};
  const RealizedSourceIndex index(c.definitions[0]);
  const auto nets_on = [&](std::size_t field, std::string_view page) {
    std::vector<std::string> nets;
    index.visit_field_contexts(field, page, [&](const jo::CompilationFieldContext& context) {
      nets.emplace_back(std::string_view(context.net_ref));
    });
    return nets;
  };
  std::vector<std::string> expected;
  for (int i = 2; i < 40; i += 4) expected.push_back("N" + std::to_string(i));
  EXPECT_EQ(nets_on(1, "PD2"), expected);
  EXPECT_TRUE(nets_on(1, "PD9").empty());
  EXPECT_TRUE(nets_on(0, "PD2").empty());
}

}  // namespace
}  // namespace norvex::design::compilation
