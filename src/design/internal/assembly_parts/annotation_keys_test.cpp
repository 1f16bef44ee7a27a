/*
 * Checks which entries get an annotation path key, in what order, and how a key that exceeds its
 * byte limit ends the run.
 */
#include "design/internal/assembly_parts/annotation_keys.hpp"

#include <gtest/gtest.h>

#include <set>

namespace norvex::design::internal::assembly_parts {
namespace {

struct Entry {
  int handle;
  std::string path;
};

TEST(UnhandledAnnotationKeys, KeysOfTheEntriesNotHandled) {
  const std::vector<Entry> entries = {{1, "\\ROOT\\U1@x"}, {2, "\\ROOT\\U2"}, {3, "\\ROOT\\U3@y"}};
  const std::set<int> handled{2};
  const auto handle = [](const Entry& e) { return e.handle; };
  const auto path = [](const Entry& e) -> std::string_view { return e.path; };
  // Entry 2 is handled, so the keys of entries 1 and 3 remain, in that order.
  const auto keys = next_unhandled_annotation_key(entries, handled, project::DesignLimits{}, handle, path).value();
  ASSERT_EQ(keys.size(), 2u);
  // The result points at the caller's own entries, so these must outlive it.
  EXPECT_EQ(keys[0].first, &entries[0]);
  // The key equals that of the path without "@x".
  EXPECT_EQ(keys[0].second, make_annotation_path_key("\\ROOT\\U1", UINT64_MAX).value());
  EXPECT_EQ(keys[1].first, &entries[2]);

  project::DesignLimits tight;
  // Four bytes are too few for the first key, whose error is passed on unchanged.
  tight.generated_string_bytes = 4;
  const auto refused = next_unhandled_annotation_key(entries, handled, tight, handle, path);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(), make_annotation_path_key("\\ROOT\\U1", 4).error().structured());
  // Handled entries make no key, so a long path among them fails nothing.
  EXPECT_TRUE(next_unhandled_annotation_key(entries, std::set<int>{1, 2, 3}, tight, handle, path).value().empty());
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
