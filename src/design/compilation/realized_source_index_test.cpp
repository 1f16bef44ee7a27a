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

// Keys are equal as their texts are: a record kind counts by the name it is written with, and
// every code past the names is written with the last one.
TEST(SourceKeyEqual, ComparesRecordKindsByTheirWrittenNames) {
  const K last = static_cast<K>(std::size(jo::kSchematicObjectKindNames) - 1);
  const K past = static_cast<K>(std::size(jo::kSchematicObjectKindNames));
  const K further = static_cast<K>(std::size(jo::kSchematicObjectKindNames) + 7);
  const struct {
    K a, b;
    bool equal;
  } cases[] = {{K::Pin, K::Pin, true},   {K::Pin, K::Port, false}, {past, further, true},
               {last, past, true},       {K::Pin, past, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.a) * 1000 + static_cast<int>(c.b));
    const jo::SchematicSourceKey a = testing::record_key(c.a, "U1");
    const jo::SchematicSourceKey b = testing::record_key(c.b, "U1");
    EXPECT_EQ(SourceKeyEqual{}(&a, &b), c.equal);
    EXPECT_EQ(source_key_text(a) == source_key_text(b), c.equal);
    if (c.equal) EXPECT_EQ(SourceKeyHash{}(&a), SourceKeyHash{}(&b));
  }
}

}  // namespace
}  // namespace norvex::design::compilation
