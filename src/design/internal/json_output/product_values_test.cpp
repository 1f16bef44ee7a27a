#include <gtest/gtest.h>

#include "design/internal/json_output/compilation_rows.hpp"
#include "design/json_documents.hpp"

namespace norvex::design::internal::json_output {
namespace {

// The design products are plain values: a copy shares nothing with its original, and two
// values are equal exactly when every member is, variant tags, absence and order included.

TEST(ProductValues, EqualityTellsFormsAbsenceCaseAndOrderApart) {
  const PersistedUidLocator uid{std::nullopt, SchematicObjectKind::Pin, "1"};
  const SourceOrdinalLocator ordinal{std::nullopt, SchematicObjectKind::Pin, 1};
  EXPECT_NE(OwnedSourceLocator{uid}, OwnedSourceLocator{ordinal});
  EXPECT_NE((PersistedUidLocator{std::nullopt, SchematicObjectKind::Pin, "1"}),
            (PersistedUidLocator{std::string(), SchematicObjectKind::Pin, "1"}));
  EXPECT_NE((LocalIssue{std::nullopt, "Reason"}), (LocalIssue{std::nullopt, "reason"}));
  EXPECT_NE((NamingGap{std::nullopt, std::nullopt, "r"}), (NamingGap{std::string(), std::nullopt, "r"}));
  KnownCompileContext context;
  context.deferred_options = {"a", "b"};
  KnownCompileContext reordered = context;
  reordered.deferred_options = {"b", "a"};
  EXPECT_NE(CompileContext{context}, CompileContext{reordered});
  EXPECT_NE(CompileContext{UnavailableCompileContext{"x"}}, CompileContext{KnownCompileContext{}});
  // Parameters are an ordered map: the order of insertion does not count.
  EXPECT_EQ(StringMap::from_entries({{"b", "2"}, {"a", "1"}}), StringMap::from_entries({{"a", "1"}, {"b", "2"}}));
}

TEST(ProductValues, ACopiedDefinitionIsEqualAndIndependent) {
  CompilationDefinition original;
  original.id = "root";
  original.instances = {{"I1", std::nullopt, KnownComponent{KnownComponentBase{"R1", "R1", "10k"}}}};
  original.nets = {{"n", "VCC", {StructuralTerminalMember{"t"}}, std::nullopt}};
  original.source = SystemSource{};
  CompilationDefinition copy = original;
  EXPECT_EQ(copy, original);
  copy.instances[0].component->base.value = "22k";
  std::get<StructuralTerminalMember>(copy.nets[0].members[0]).terminal_ref = "u";
  EXPECT_NE(copy, original);
  EXPECT_EQ(original.instances[0].component->base.value, "10k");
  EXPECT_EQ(std::get<StructuralTerminalMember>(original.nets[0].members[0]).terminal_ref, "t");
}

}  // namespace
}  // namespace norvex::design::internal::json_output
