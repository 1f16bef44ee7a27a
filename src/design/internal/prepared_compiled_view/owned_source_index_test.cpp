/*
 * Checks the index against what a plain scan of the record list finds, including the order of the
 * positions returned. Small lists with hand-written answers come first, then a generated list and
 * several layouts whose expected answers are computed by looping over the list. Between them, both
 * ways of finding a handle are used: the binary search over serials in runs, and the hashed table
 * for lists that break that layout. The last tests cover an index restricted to some kinds and an
 * empty list.
 */
#include "design/internal/prepared_compiled_view/owned_source_index.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace norvex::design::internal::prepared_compiled_view {
namespace {

using json_output::PersistedUidLocator;
using json_output::SchematicObjectKind;
using sch::schdoc::ObjectHandle;

// Fills the parts of a record that the index reads. The UniqueID goes in twice, on the record and
// in the source key's locator.
OwnedSourceRecord row(std::string document, std::string path, std::string unique_id, std::string owner_unique_id,
                      ObjectHandle handle, SchematicObjectKind kind) {
  OwnedSourceRecord record;
  record.document = std::move(document);
  // Copied here because the same string is moved into the locator two lines on; moving it now
  // would leave the locator without it.
  record.unique_id = unique_id;
  record.owner_unique_id = std::move(owner_unique_id);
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
  // In doc-a, serial 3 follows serial 7 at position 2, so this list is not in runs and its handles
  // are found through the hashed table.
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
  // The index only views the list, so the list is a named local that outlives it.
  const std::vector<OwnedSourceRecord> list = records();
  const OwnedSourceIndex index(list);
  using K = SchematicObjectKind;

  struct HandleCase {
    const char* document;
    ObjectHandle handle;
    int expected;  // the position found, -1 for none
  };
  // The handle {1, 7} of doc-a stands at 1 and 4 and must give 1. The misses differ in kind: doc-b
  // has no handle of file 1, doc-a has no serial 12, and doc-z is no document of the list.
  for (const HandleCase& c : std::initializer_list<HandleCase>{{"doc-a", {1, 7}, 1},
                                                               {"doc-c", {1, 7}, 5},
                                                               {"doc-b", {2, 7}, 0},
                                                               {"doc-a", {1, 11}, 8},
                                                               {"doc-b", {1, 7}, -1},
                                                               {"doc-a", {1, 12}, -1},
                                                               {"doc-z", {1, 7}, -1}}) {
    const OwnedSourceRecord* found = index.by_handle(c.document, c.handle);
    if (c.expected < 0) {
      EXPECT_EQ(found, nullptr) << c.document << " " << c.handle.serial;
    } else {
      // Addresses are compared, not contents: records 1 and 4 are equal field by field, so a
      // comparison by value would accept the later one.
      EXPECT_EQ(found, &list[static_cast<std::size_t>(c.expected)]) << c.document << " " << c.handle.serial;
    }
  }

  struct UniqueIdCase {
    const char* document;
    K kind;
    const char* unique_id;
    std::vector<std::size_t> expected;
  };
  // The owner is no part of this key, so position 3, owned by U2, is found with 1 and 4. An empty
  // UniqueID is a key like others and finds both wires.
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
  // Position 5 belongs to doc-c but is found with 1 and 4, because the three share a path;
  // position 3 drops out by its owner.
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

// A list long enough that its keys spread over many runs, each key's records scattered through
// it: every key, and keys that differ from one in a single part, is answered as a scan would.
TEST(OwnedSourceIndex, ScatteredKeysOfALongListAnswerAsAScan) {
  using K = SchematicObjectKind;
  const std::vector<std::string> documents = {"doc-a", "doc-b", "doc-c"};
  const std::vector<std::string> paths = {"a.SchDoc", "b.SchDoc"};
  const std::vector<K> kinds = {K::Pin, K::Port, K::Wire};
  std::vector<OwnedSourceRecord> list;
  // The document changes with each record, so doc-a is met again at position 3 and the handles of
  // this list go through the hashed table.
  for (std::size_t i = 0; i < 600; ++i) {
    // Coprime strides, so that records of one key stand far apart in the list.
    const std::string unique_id = i % 11 == 0 ? "" : "ID" + std::to_string((i * 7) % 23);
    const std::string owner = i % 5 == 0 ? "" : "U" + std::to_string((i * 3) % 4);
    // A document and serial come round together after 3 * 41 = 123 records, so each handle stands
    // in the 600 records four or five times and the look-up has to pick the first.
    list.push_back(row(documents[i % 3], paths[(i / 3) % 2], unique_id, owner,
                       {static_cast<std::uint64_t>(i % 3), static_cast<std::uint64_t>((i * 13) % 41)}, kinds[i % 7 % 3]));
  }
  const OwnedSourceIndex index(list);
  const auto positions = [](std::span<const std::size_t> run) { return std::vector<std::size_t>(run.begin(), run.end()); };
  for (const std::string& document : {"doc-a", "doc-b", "doc-z"}) {
    // Serials are taken modulo 41, so 40 is the highest in the list and 41 is a sure miss.
    for (std::uint64_t serial = 0; serial <= 41; ++serial) {
      // Records of doc-a carry file 0 and those of doc-b file 1. Serial 3 therefore asks for file
      // 0 and can hit in doc-a, while serial 4 asks for file 1 and must miss there although doc-a
      // has that serial.
      const ObjectHandle handle{serial % 3, serial};
      const OwnedSourceRecord* expected = nullptr;
      for (const OwnedSourceRecord& record : list) {
        if (record.document == document && record.handle.document_id == handle.document_id &&
            record.handle.serial == handle.serial) {
          expected = &record;
          break;
        }
      }
      EXPECT_EQ(index.by_handle(document, handle), expected) << document << " " << serial;
    }
  }
  // The empty id occurs in the list and ID99 does not; the loop adds ID0 to ID22, the range of the
  // modulo 23 above.
  std::vector<std::string> unique_ids = {"", "ID99"};
  for (int k = 0; k < 23; ++k) unique_ids.push_back("ID" + std::to_string(k));
  // U9 owns no record, so it tests a key that differs from real ones in the owner alone.
  const std::vector<std::string> owners = {"", "U0", "U1", "U2", "U3", "U9"};
  for (const std::string& unique_id : unique_ids) {
    // Component occurs in no record but may still be asked for, since the default set of searched
    // kinds holds all of them.
    for (const K kind : {K::Pin, K::Port, K::Wire, K::Component}) {
      for (const std::string& document : {"doc-a", "doc-b", "doc-c", "doc-z"}) {
        std::vector<std::size_t> expected;
        // Walking the list from the front gives the positions in rising order, so the comparison
        // also checks the order within a run.
        for (std::size_t p = 0; p < list.size(); ++p) {
          if (list[p].document == document && list[p].record_kind == kind && list[p].unique_id == unique_id) {
            expected.push_back(p);
          }
        }
        EXPECT_EQ(positions(index.by_unique_id(document, kind, unique_id)), expected) << document << " " << unique_id;
      }
      for (const std::string& path : {"a.SchDoc", "b.SchDoc", "z.SchDoc"}) {
        for (const std::string& owner : owners) {
          std::vector<std::size_t> expected;
          for (std::size_t p = 0; p < list.size(); ++p) {
            if (list[p].source_key.document_path == path && list[p].unique_id == unique_id &&
                list[p].owner_unique_id == owner && list[p].record_kind == kind) {
              expected.push_back(p);
            }
          }
          EXPECT_EQ(positions(index.by_field(path, unique_id, owner, kind)), expected)
              << path << " " << unique_id << " " << owner;
        }
      }
    }
  }
}

// Lists as the collection makes them, each document's records together in rising serials of one
// file, and lists that break that layout at their last record (a serial that does not rise, a
// second file, a document met again) or before records that keep it again: every handle, those
// between, before and after each document's serials and those of another file, is answered as a
// scan of the list would.
TEST(OwnedSourceIndex, HandlesOfDocumentsInRunsOrNotAnswerAsAScan) {
  using K = SchematicObjectKind;
  // Path, UniqueID, owner and kind are the same throughout, which leaves the document and the
  // handle as the only things to tell records apart.
  const auto pin = [](const char* document, ObjectHandle handle) {
    return row(document, "a.SchDoc", "PIN1", "U1", handle, K::Pin);
  };
  // The serials are 2, 5, 6, 1, 9, 5 and the documents begin at 0, 3 and 5. Asking doc-a for {1,
  // 9} must stop at the end of its stretch and not reach doc-b's 9, and serial 5 of file 1 is a
  // different record in doc-a and doc-c.
  const std::vector<OwnedSourceRecord> runs = {pin("doc-a", {1, 2}), pin("doc-a", {1, 5}), pin("doc-a", {1, 6}),
                                               pin("doc-b", {2, 1}), pin("doc-b", {2, 9}), pin("doc-c", {1, 5})};
  struct Layout {
    const char* name;
    std::vector<OwnedSourceRecord> list;
  };
  // Appends to a copy, so that each layout starts from the same good runs and breaks them from
  // position 6 on.
  const auto with = [&](std::initializer_list<OwnedSourceRecord> last) {
    std::vector<OwnedSourceRecord> list = runs;
    list.insert(list.end(), last.begin(), last.end());
    return list;
  };
  // A repeated serial must still give position 5, the first of the two. In the last layout doc-d
  // is in good order itself, but the break before it has already sent the whole list to the hashed
  // table.
  for (const Layout& layout : std::initializer_list<Layout>{
           {"runs", runs},
           {"serial repeated", with({pin("doc-c", {1, 5})})},
           {"serial falling", with({pin("doc-c", {1, 3})})},
           {"second file", with({pin("doc-c", {2, 7})})},
           {"document met again", with({pin("doc-a", {1, 7})})},
           {"runs again after a break", with({pin("doc-a", {1, 7}), pin("doc-d", {3, 1}), pin("doc-d", {3, 4})})}}) {
    const OwnedSourceIndex index(layout.list);
    // doc-d is in the last layout only, and doc-z in none, so both also stand for unknown
    // documents.
    for (const char* document : {"doc-a", "doc-b", "doc-c", "doc-d", "doc-z"}) {
      // File 0 is in none of the lists, and serials 0 and 10 lie outside the 1 to 9 they use, so
      // the search is tried past both ends of a stretch.
      for (std::uint64_t file = 0; file <= 3; ++file) {
        for (std::uint64_t serial = 0; serial <= 10; ++serial) {
          const ObjectHandle handle{file, serial};
          const OwnedSourceRecord* expected = nullptr;
          for (const OwnedSourceRecord& record : layout.list) {
            if (record.document == document && record.handle == handle) {
              expected = &record;
              break;
            }
          }
          EXPECT_EQ(index.by_handle(document, handle), expected)
              << layout.name << ": " << document << " " << file << "/" << serial;
        }
      }
    }
  }
}

// Records of a kind left out of the UniqueID look-ups are still found by handle, and keep their
// places for the kinds filed: the answers for those are the unrestricted index's.
TEST(OwnedSourceIndex, KindsNotSearchedByUniqueIdAreFoundByHandle) {
  using K = SchematicObjectKind;
  const std::vector<OwnedSourceRecord> list = records();
  // Pin and Component are left out. They are asked for by handle only, because a UniqueID look-up
  // of a kind outside the set breaks the index's invariant.
  OwnedSourceIndex::KindSet searched;
  searched.set(static_cast<std::size_t>(K::Port));
  searched.set(static_cast<std::size_t>(K::Wire));
  const OwnedSourceIndex index(list, searched);
  const OwnedSourceIndex every(list);
  // The last pair is in neither index, so there the two null results are compared.
  for (const auto& [document, handle] : std::initializer_list<std::pair<const char*, ObjectHandle>>{
           {"doc-a", {1, 7}}, {"doc-c", {1, 7}}, {"doc-a", {1, 3}}, {"doc-a", {1, 9}}, {"doc-b", {1, 7}}}) {
    EXPECT_EQ(index.by_handle(document, handle), every.by_handle(document, handle)) << document << " " << handle.serial;
  }
  const auto positions = [](std::span<const std::size_t> run) { return std::vector<std::size_t>(run.begin(), run.end()); };
  // The port is the first record filed but the answer is 6, its place in the full list and not
  // among the filed ones.
  EXPECT_EQ(positions(index.by_unique_id("doc-a", K::Port, "PIN1")), (std::vector<std::size_t>{6}));
  EXPECT_EQ(positions(index.by_unique_id("doc-a", K::Wire, "")), (std::vector<std::size_t>{7, 8}));
  EXPECT_EQ(positions(index.by_field("a.SchDoc", "PIN1", "U1", K::Port)), (std::vector<std::size_t>{6}));
  // Two wires have this path and these empty ids, so the kind alone keeps them out of the answer.
  EXPECT_TRUE(index.by_field("a.SchDoc", "", "", K::Port).empty());
}

// Without records no text gets a number, not even the empty one, so the look-ups return before
// they read a run or a serial.
TEST(OwnedSourceIndex, AnEmptyListFindsNothing) {
  const OwnedSourceIndex index(std::span<const OwnedSourceRecord>{});
  EXPECT_EQ(index.by_handle("", {}), nullptr);
  EXPECT_TRUE(index.by_unique_id("", SchematicObjectKind::Pin, "").empty());
  EXPECT_TRUE(index.by_field("", "", "", SchematicObjectKind::Pin).empty());
}

}  // namespace
}  // namespace norvex::design::internal::prepared_compiled_view
