#pragma once

// Test helper: the value of a result the test needs in order to go on. A failed result ends the
// test with its error text (thrown, so that no caller goes on with a value that is not there).

#include <expected>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace norvex::testing {

template <class T, class E>
T value_or_fail(std::expected<T, E>&& result, std::string_view context = {}) {
  if (!result) {
    std::string text(context);
    if (!text.empty()) text += ": ";
    if constexpr (requires(const E& e) { e.structured(); }) {
      text += result.error().structured();
    } else if constexpr (requires(const E& e) { e.message(); }) {
      text += result.error().message();
    } else {
      text += "failed";
    }
    throw std::runtime_error(text);
  }
  return std::move(*result);
}

}  // namespace norvex::testing
