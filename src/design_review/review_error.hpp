#pragma once

// The one error of a design review: a fixed message of the review's own, or the error of another
// component carried with its own text (an I/O error keeps its value, so that callers can tell
// a missing file from a refusal).

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os_error.hpp"

namespace norvex::design_review {

struct ReviewError {
  std::string text;
  std::optional<platform::IoError> io;

  static ReviewError message(std::string text) { return {std::move(text), std::nullopt}; }
  static ReviewError from_io(platform::IoError error) {
    std::string text = error.display();
    return {std::move(text), std::move(error)};
  }
  // Its text, in both forms other components' errors offer (so that it can be carried).
  const std::string& message() const { return text; }
  const std::string& structured() const { return text; }

  // Any component's error that shows itself with message().
  template <class Error>
  static ReviewError of(const Error& error) {
    return {error.message(), std::nullopt};
  }
};

template <class T>
using ReviewResult = std::expected<T, ReviewError>;

inline std::unexpected<ReviewError> review_failure(std::string text) {
  return std::unexpected(ReviewError::message(std::move(text)));
}

}  // namespace norvex::design_review
