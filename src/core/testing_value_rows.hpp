#pragma once

// Test helper for plain value types: a copy equals its original, and each named change of one
// member (made on a fresh copy) makes the value unequal, while the original stays as made.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace norvex::testing {

template <class T>
using ValueChange = std::pair<std::string, std::function<void(T&)>>;

// `make` builds the original afresh, so that a change that leaked into it would show.
template <class T>
void expect_copies_and_member_changes(const std::function<T()>& make, const std::vector<ValueChange<T>>& changes) {
  const T original = make();
  const T copy = original;
  EXPECT_EQ(copy, original);
  for (const auto& [name, change] : changes) {
    T changed = copy;
    change(changed);
    EXPECT_NE(changed, original) << name;
    EXPECT_EQ(original, make()) << name;
  }
}

}  // namespace norvex::testing
