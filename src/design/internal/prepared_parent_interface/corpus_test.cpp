#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "design/internal/assembly_parts/corpus_compiler_test_support.hpp"
#include "design/internal/source/loader.hpp"
#include "design/internal/prepared_parent_interface/terminal_partitions.hpp"

namespace norvex::design::internal::prepared_parent_interface {
namespace {

// The real project's flat nets are traced to the pins of its sources: every component body has
// its record, every flat net its partition, and a second compile gives the same result.
TEST(TerminalPartitionsOnTheRealProject, TraceItsFlatNetsToTheirPins) {
  auto partitions_of_a_compile = []() -> TerminalPartitions {
    auto compiler = assembly_parts::corpus_compiler();
    EXPECT_TRUE(compiler.has_value()) << compiler.error().structured();
    if (!compiler) return {};
    auto compiled = compiler->compile(true, false);
    EXPECT_TRUE(compiled.has_value()) << compiled.error().structured();
    if (!compiled) return {};
    const source::LoadedDesign& loaded = *compiler->loaded_design();
    const auto views = source::collect_source_views(loaded.compile_order, loaded);
    auto result = build_terminal_partitions(*compiler->compiled_design(), views, *compiler->prepared_source_evidence());
    EXPECT_TRUE(result.has_value()) << result.error().structured();
    return result ? std::move(*result) : TerminalPartitions{};
  };
  const TerminalPartitions first = partitions_of_a_compile();

  EXPECT_FALSE(first.component_sources.empty());
  EXPECT_TRUE(first.unavailable_components.empty()) << *first.unavailable_components.begin();
  // Every flat net of the project is a plain net with pins.
  EXPECT_TRUE(first.issues.empty()) << first.issues.front();
  EXPECT_GT(first.partitions.size(), 300u);
  std::size_t pins = 0;
  for (const auto& [net, keys] : first.partitions) pins += keys.size();
  EXPECT_GE(first.terminal_members.size(), pins);
  for (const TerminalMemberRow& row : first.terminal_members) {
    EXPECT_FALSE(row.member.component_unique_id.empty()) << row.net_id;
  }

  // Record handles name the documents of one load; everything else is the same.
  const TerminalPartitions second = partitions_of_a_compile();
  EXPECT_EQ(second.partitions, first.partitions);
  EXPECT_EQ(second.issues, first.issues);
  ASSERT_EQ(second.terminal_members.size(), first.terminal_members.size());
  for (std::size_t i = 0; i < first.terminal_members.size(); ++i) {
    TerminalSourceMember member = second.terminal_members[i].member;
    member.component_handle = first.terminal_members[i].member.component_handle;
    EXPECT_EQ(member, first.terminal_members[i].member);
  }
}

}  // namespace
}  // namespace norvex::design::internal::prepared_parent_interface
