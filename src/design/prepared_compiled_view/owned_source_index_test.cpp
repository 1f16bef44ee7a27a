/*
 * Checks the index's three lookups against a fixed list of ten rows, with the expected answers
 * written as positions in that list. The rows come from records(), which builds each one through
 * row(), and one test runs a table of cases for each lookup over a single index. A lookup by
 * handle answers with a pointer to a row, while the lookups by unique id and by field answer with
 * a run of positions. A second test asks the same three questions of an index over no rows.
 */
#include "design/prepared_compiled_view/owned_source_index.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace norvex::design::prepared_compiled_view {
namespace {

using json_output::PersistedUidLocator;
using json_output::SchematicObjectKind;
using sch::schdoc::ObjectHandle;

OwnedSourceRecord row(std::string document, std::string path, std::string unique_id, std::string owner_unique_id,
                      ObjectHandle handle, SchematicObjectKind kind) {
  OwnedSourceRecord record;
  record.document = std::move(document);
  // Copied here because the same text is moved into the locator below; a move at this point would
  // leave the locator's id unspecified.
  record.unique_id = unique_id;
  record.owner_unique_id = std::move(owner_unique_id);
  // The locator gets no owner key even when the row has an owner id, so rows 1 and 3 have equal
  // source keys and are told apart by owner_unique_id and handle.
  record.source_key = {std::move(path), PersistedUidLocator{std::nullopt, kind, std::move(unique_id)}};
  record.handle = handle;
  record.record_kind = kind;
  return record;
}

// Two documents drawn from one file and one from another; a handle listed twice in a document,
// one handle in two documents, keys whose records stand apart in the list, a key's runs beside
// keys that differ from it in one part only.
std::vector<OwnedSourceRecord> records() {
  using K = SchematicObjectKind;
  // The case tables name rows by these positions, so a new row belongs at the end; one put in
  // earlier shifts the expected numbers after it.
  return {
      row("doc-b", "b.SchDoc", "PIN1", "U1", {2, 7}, K::Pin),          // 0
      row("doc-a", "a.SchDoc", "PIN1", "U1", {1, 7}, K::Pin),          // 1
      row("doc-a", "a.SchDoc", "U1", "", {1, 3}, K::Component),        // 2
      row("doc-a", "a.SchDoc", "PIN1", "U2", {1, 8}, K::Pin),          // 3
      row("doc-a", "a.SchDoc", "PIN1", "U1", {1, 7}, K::Pin),          // 4: the handle of 1 again
      row("doc-c", "a.SchDoc", "PIN1", "U1", {1, 7}, K::Pin),          // 5: doc-a's file again
      row("doc-a", "a.SchDoc", "PIN1", "U1", {1, 9}, K::Port),         // 6
      row("doc-a", "a.SchDoc", "", "", {1, 10}, K::Wire),              // 7
      row("doc-a", "a.SchDoc", "", "", {1, 11}, K::Wire),              // 8
      row("doc-b", "b.SchDoc", "PIN1", "U1", {2, 8}, K::Pin),          // 9
  };
}

TEST(OwnedSourceIndex, AnswersAsAScanOfTheListInItsOrder) {
  // Handle answers are compared as addresses of this vector's elements, so it has to outlive the
  // index and stay unchanged while the index is used.
  const std::vector<OwnedSourceRecord> list = records();
  const OwnedSourceIndex index(list);
  using K = SchematicObjectKind;

  struct HandleCase {
    const char* document;
    ObjectHandle handle;
    int expected;  // the position found, -1 for none
  };
  // Handle {1, 7} of doc-a stands at 1 and 4 and the earlier row wins. In doc-c the same handle
  // gives 5 and in doc-b nothing, so the document is part of the key.
  for (const HandleCase& c : std::initializer_list<HandleCase>{{"doc-a", {1, 7}, 1},
                                                               {"doc-c", {1, 7}, 5},
                                                               {"doc-b", {2, 7}, 0},
                                                               {"doc-a", {1, 11}, 8},
                                                               {"doc-b", {1, 7}, -1},
                                                               {"doc-a", {1, 12}, -1},
                                                               {"doc-z", {1, 7}, -1}}) {
    const OwnedSourceRecord* found = index.by_handle(c.document, c.handle);
    // Tested before the cast below, which would turn -1 into a huge position.
    if (c.expected < 0) {
      EXPECT_EQ(found, nullptr) << c.document << " " << c.handle.serial;
    } else {
      EXPECT_EQ(found, &list[static_cast<std::size_t>(c.expected)]) << c.document << " " << c.handle.serial;
    }
  }

  struct UniqueIdCase {
    const char* document;
    K kind;
    const char* unique_id;
    std::vector<std::size_t> expected;
  };
  // The owner plays no part here: row 3 is found beside 1 and 4 though its owner is U2. Row 5
  // drops out by document and row 6 by kind. An empty id is a key like another and finds both
  // wires.
  for (const UniqueIdCase& c : std::initializer_list<UniqueIdCase>{{"doc-a", K::Pin, "PIN1", {1, 3, 4}},
                                                                   {"doc-b", K::Pin, "PIN1", {0, 9}},
                                                                   {"doc-a", K::Port, "PIN1", {6}},
                                                                   {"doc-a", K::Wire, "", {7, 8}},
                                                                   {"doc-a", K::Component, "PIN1", {}},
                                                                   {"doc-z", K::Pin, "PIN1", {}}}) {
    const auto found = index.by_unique_id(c.document, c.kind, c.unique_id);
    EXPECT_EQ(std::vector<std::size_t>(found.begin(), found.end()), c.expected) << c.document << " " << c.unique_id;
  }

  struct FieldCase {
    const char* path;
    const char* unique_id;
    const char* owner_unique_id;
    K kind;
    std::vector<std::size_t> expected;
  };
  // This lookup goes by file path and not by document, so the first case joins 1 and 4 of doc-a
  // with 5 of doc-c. Row 3 drops out by owner and row 6 by kind.
  for (const FieldCase& c : std::initializer_list<FieldCase>{{"a.SchDoc", "PIN1", "U1", K::Pin, {1, 4, 5}},
                                                             {"a.SchDoc", "PIN1", "U2", K::Pin, {3}},
                                                             {"b.SchDoc", "PIN1", "U1", K::Pin, {0, 9}},
                                                             {"a.SchDoc", "U1", "", K::Component, {2}},
                                                             {"a.SchDoc", "PIN1", "U1", K::Component, {}},
                                                             {"c.SchDoc", "PIN1", "U1", K::Pin, {}}}) {
    const auto found = index.by_field(c.path, c.unique_id, c.owner_unique_id, c.kind);
    EXPECT_EQ(std::vector<std::size_t>(found.begin(), found.end()), c.expected)
        << c.path << " " << c.unique_id << " " << c.owner_unique_id;
  }
}

TEST(OwnedSourceIndex, AnEmptyListFindsNothing) {
  const OwnedSourceIndex index(std::span<const OwnedSourceRecord>{});
  // Empty text can match, as the wires of the other list show, so these misses come from the list
  // having no rows.
  EXPECT_EQ(index.by_handle("", {}), nullptr);
  EXPECT_TRUE(index.by_unique_id("", SchematicObjectKind::Pin, "").empty());
  EXPECT_TRUE(index.by_field("", "", "", SchematicObjectKind::Pin).empty());
}

}  // namespace
}  // namespace norvex::design::prepared_compiled_view
