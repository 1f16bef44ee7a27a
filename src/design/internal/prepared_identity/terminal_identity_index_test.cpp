#include "design/internal/prepared_identity/terminal_identity_index.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

namespace norvex::design::internal::prepared_identity {
namespace {

TEST(TerminalIdentityIndex, FindsEachPinAtItsPlaceInKeyOrderAndNothingElse) {
  PreparedSourceIdentities identities;
  // Keys that share texts across the pair, so that a look-up mixing one key's component with
  // another's pin, or joining the two texts differently, would find the wrong entry.
  identities.terminals = {{{"U1", "1"}, "t-u1-1"}, {{"U1", "10"}, "t-u1-10"}, {{"U10", "1"}, "t-u10-1"},
                          {{"R1", "U1"}, "t-r1-u1"}, {{"", "1"}, "t-empty-1"}};
  const TerminalIdentityIndex index(identities);
  ASSERT_EQ(index.size(), identities.terminals.size());
  std::size_t expected = 0;
  for (const auto& [key, identity] : identities.terminals) {
    EXPECT_EQ(index.position(key.component_key, key.pin), std::optional<std::size_t>(expected)) << identity;
    EXPECT_EQ(&index.entry(expected).second, &identity);
    ASSERT_NE(index.find(key), nullptr);
    EXPECT_EQ(*index.find(key), identity);
    ++expected;
  }
  struct Miss {
    const char* component;
    const char* pin;
  };
  for (const Miss& miss : std::initializer_list<Miss>{
           {"U1", "2"}, {"U11", ""}, {"U", "11"}, {"1", "U1"}, {"R1", "1"}, {"", ""}, {"U10", "10"}}) {
    EXPECT_FALSE(index.position(miss.component, miss.pin).has_value()) << miss.component << "/" << miss.pin;
    EXPECT_EQ(index.find(miss.component, miss.pin), nullptr) << miss.component << "/" << miss.pin;
  }
}

TEST(TerminalIdentityIndex, EmptyIdentitiesFindNothing) {
  const PreparedSourceIdentities identities;
  const TerminalIdentityIndex index(identities);
  EXPECT_EQ(index.size(), 0u);
  EXPECT_EQ(index.find("U1", "1"), nullptr);
}

}  // namespace
// A pin asked through the identities' own copy of its component's key, through another copy of
// the same bytes or after another table entered that copy finds the same identity.
TEST(TerminalIdentityIndex, FindsAPinWhicheverCopyOfItsComponentKeyAsks) {
  PreparedSourceIdentities identities;
  const core::SharedText u1("U1");
  const core::SharedText r1("R1");
  identities.terminals = {{{u1, "1"}, "t-u1-1"}, {{u1, "2"}, "t-u1-2"}, {{r1, "1"}, "t-r1-1"}};
  const TerminalIdentityIndex index(identities);
  core::SharedTextTable other;
  struct Case {
    core::SharedText component;
    const char* pin;
    std::optional<std::size_t> position;
  };
  for (const Case& c : std::initializer_list<Case>{{u1, "2", 2}, {core::SharedText("U1"), "1", 1}, {r1, "1", 0},
                                                   {core::SharedText("R1"), "2", std::nullopt}, {core::SharedText("U2"), "1", std::nullopt}}) {
    EXPECT_EQ(index.position(c.component, c.pin), c.position) << c.component << "/" << c.pin;
    (void)other.adopt(c.component);
    EXPECT_EQ(index.position(c.component, c.pin), c.position) << c.component << "/" << c.pin << " noted elsewhere";
  }
}

}  // namespace norvex::design::internal::prepared_identity
