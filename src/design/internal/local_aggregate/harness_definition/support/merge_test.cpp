/*
 * Checks grouping and merging of harness definitions with input built from short text entries. One
 * helper turns text into definitions, another passes pointers to them as one group to the merge,
 * and a third writes the merged entries back as text. The identity in that text names the
 * definition an entry came from, so an expected string shows both the spelling chosen and whose
 * entry won.
 */
#include "design/internal/local_aggregate/harness_definition/support/merge.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "design/internal/local_aggregate/harness_definition/support/definition_records.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

// Entries written "name" or "name:Nested"; each entry's identity is "<definition>/<name>".
HarnessDefinition definition(std::string type, std::string identity, std::initializer_list<std::string> entries,
                             bool preferred = false) {
  // The identity is moved into the record here, so the loop reads it from `d` and no longer from
  // the parameter.
  HarnessDefinition d{std::move(type), {}, std::move(identity), preferred};
  for (const std::string& text : entries) {
    HarnessDefinitionEntry entry;
    const auto colon = text.find(':');
    // Without a colon the position is `npos`, and the whole text becomes the name. An empty text
    // gives an entry without a name.
    entry.name = text.substr(0, colon);
    if (colon != std::string::npos) entry.nested_type = text.substr(colon + 1);
    // The nested type stays out of the identity: "A:T" in definition "c1" gets "c1/A", the same as
    // a plain "A" there. It must be built before the entry is moved into the list.
    entry.source_identity = d.source_identity + "/" + entry.name;
    d.entries.push_back(std::move(entry));
  }
  return d;
}

// The merged entries as "name[:Nested]@identity".
std::vector<std::string> written(const HarnessDefinition& d) {
  std::vector<std::string> out;
  for (const auto& e : d.entries) out.push_back(e.name + (e.nested_type ? ":" + *e.nested_type : "") + "@" + e.source_identity);
  return out;
}

// The group points into `definitions`, which has to live through the merge. The result owns its
// texts, so callers may pass a temporary list.
HarnessDefinition merged(const std::vector<HarnessDefinition>& definitions) {
  HarnessDefinitionGroup group;
  for (const auto& d : definitions) group.push_back(&d);
  auto out = merge_harness_definition_group(group);
  EXPECT_TRUE(out.has_value()) << out.error().structured();
  return *out;
}

TEST(HarnessDefinitionGroups, FollowFirstAppearanceIgnoringCase) {
  const std::vector<HarnessDefinition> definitions{definition("Cable", "1", {}), definition("Power", "2", {"A"}),
                                                   definition("CABLE", "3", {"B"}), definition("cable", "4", {})};
  auto groups = group_harness_definitions(definitions);
  ASSERT_TRUE(groups.has_value());
  ASSERT_EQ(groups->size(), 2u);
  // Groups hold pointers, so this compares which elements were taken and in what order, not just
  // equal contents.
  EXPECT_EQ((*groups)[0], (HarnessDefinitionGroup{&definitions[0], &definitions[2], &definitions[3]}));
  EXPECT_EQ((*groups)[1], (HarnessDefinitionGroup{&definitions[1]}));
  EXPECT_TRUE(group_harness_definitions({})->empty());
}

TEST(HarnessDefinitionMerge, KeepsOneOrderOrJoinsAndSortsByName) {
  struct Case {
    const char* what;
    std::vector<HarnessDefinition> group;
    std::vector<std::string> entries;
  };
  // In the first case "a" repeats "A" and "a:t" repeats "A:T", yet "A" and "A:T" both stay,
  // because a lone list is never joined by name. Where only order differs, equal spellings leave
  // the earlier definition's entry in place, hence "c1" for both.
  const std::vector<Case> cases{
      {"repeats and unnamed entries leave one list in its own order",
       {definition("Cable", "c1", {"B", "A", "", "a", "A:T", "a:t"})},
       {"B@c1/B", "A@c1/A", "A:T@c1/A"}},
      {"the same list takes the greatest spelling, with its identity",
       {definition("Cable", "c1", {"A", "B"}), definition("Cable", "c2", {"a", "b"})},
       {"a@c2/a", "b@c2/b"}},
      {"lists in other orders are joined and sorted",
       {definition("Cable", "c1", {"B", "A"}), definition("Cable", "c2", {"A", "B"})},
       {"A@c1/A", "B@c1/B"}},
      {"a nested harness wins over a plain entry of its name",
       {definition("Cable", "c1", {"x"}), definition("Cable", "c2", {"x:T"})},
       {"x:T@c2/x"}},
      {"of two nested types the greater wins",
       {definition("Cable", "c1", {"x:T2"}), definition("Cable", "c2", {"x:T1", "y"})},
       {"x:T2@c1/x", "y@c2/y"}},
      {"a plain entry does not displace a nested one",
       {definition("Cable", "c1", {"x:T"}), definition("Cable", "c2", {"y", "X"})},
       {"x:T@c1/x", "y@c2/y"}},
      {"only the preferred definitions count",
       {definition("Cable", "c1", {"A"}), definition("CABLE", "c2", {"Z"}, true)},
       {"Z@c2/Z"}},
  };
  for (const Case& c : cases) EXPECT_EQ(written(merged(c.group)), c.entries) << c.what;
}

TEST(HarnessDefinitionMerge, TypeNameAndIdentityOfTheGreatestSpelling) {
  // The names first differ at the second letter, and "a" (0x61) is above "A" (0x41), so "Cable"
  // wins whether it comes second, as here, or first, as below.
  const auto upper_lower = merged({definition("CABLE", "c1", {}), definition("Cable", "c2", {})});
  EXPECT_EQ(upper_lower.type_name, "Cable");
  EXPECT_EQ(upper_lower.source_identity, "c2");
  EXPECT_FALSE(upper_lower.preferred);
  const auto lower_first = merged({definition("Cable", "c1", {}), definition("CABLE", "c2", {})});
  EXPECT_EQ(lower_first.type_name, "Cable");
  EXPECT_EQ(lower_first.source_identity, "c1");
  // With equal type names the later definition supplies the identity, whereas entries of equal
  // spelling keep the earlier one.
  const auto twins = merged({definition("Cable", "c1", {}), definition("Cable", "c2", {})});
  EXPECT_EQ(twins.source_identity, "c2");
  EXPECT_TRUE(merged({definition("A", "c1", {}), definition("a", "c2", {}, true)}).preferred);
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate
