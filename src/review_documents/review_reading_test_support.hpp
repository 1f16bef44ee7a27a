#pragma once

// Test helper: whole documents read as one review type, and tables of refused texts.

#include <gtest/gtest.h>

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_read/row_reader.hpp"
#include "core/json_text_reader.hpp"

namespace norvex::review_documents::testing {

// A whole document read as T: the value, or the first failure with its place; only white space
// may follow the value.
template <class T>
std::expected<T, core::json_read::JsonReadError> read_text_as(std::string_view text) {
  core::JsonTextReader reader(text);
  auto value = core::json_read::read_json<T>(reader);
  if (value && !reader.finish()) return std::unexpected(core::json_read::ReadContext().error_at(reader));
  return value;
}

struct RefusedText {
  std::string json;
  std::string message;
};

// Each text is refused as T with exactly that message, and the failure knows its place.
template <class T>
void expect_refused(const std::vector<RefusedText>& cases) {
  for (const RefusedText& c : cases) {
    const auto read = read_text_as<T>(c.json);
    if (!read.has_value()) {
      EXPECT_EQ(read.error().message, c.message) << c.json;
      EXPECT_TRUE(read.error().position.has_value()) << c.json;
    } else {
      ADD_FAILURE() << "read: " << c.json;
    }
  }
}

}  // namespace norvex::review_documents::testing
