/*
 * Checks the schematic document writer by taking small documents through it and reading back what
 * comes out. Most tests compose a compound file in memory from literal streams, parse it, set
 * rewrite flags or change records, and compare the written streams or the error text with what is
 * expected. One test calls the warehouse encoder directly to pin down its Weight field, and one
 * saves to a real folder. The last compares the writer's read-back check with the reader on the
 * same streams.
 */
#include "sch/schdoc/schdoc_writer.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>

#include "core/compound_file_reader.hpp"
#include "platform/files.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::sch::schdoc {
namespace {

using testing::compound_file;
using testing::header_record;
using testing::kSheet;
using testing::framed_text_record;
using testing::warehouse;

// Goes through the compound file reader rather than the document reader, so streams the document
// model does not interpret are compared as well.
std::map<std::string, std::string> streams_of(const std::string& bytes) {
  auto file = core::parse_compound_file(bytes);
  EXPECT_TRUE(file.has_value());
  std::map<std::string, std::string> out;
  for (const auto& path : file->list_entries(true, false)) out[path] = file->read_stream(path).value();
  return out;
}

// Lists storages without streams, the reverse of the flags used above.
std::vector<std::string> storages_of(const std::string& bytes) {
  return core::parse_compound_file(bytes)->list_entries(false, true);
}

TEST(SchDocWriter, UnchangedDocumentKeepsEveryStream) {
  // The lower-case "fileheader" must come back in its stored spelling. The lone byte E9 is not
  // valid UTF-8, so a writer that re-encoded text would change it and fail the comparison.
  const std::map<std::string, std::string> streams{
      {"fileheader", warehouse({std::string(kSheet), "|RECORD=1|OwnerIndex=0|LibReference=R", "|RECORD=2|OwnerIndex=1",
                                "|RECORD=4|OwnerIndex=0|Text=a\xe9"})},
      {"Additional", warehouse({"|RECORD=4|OwnerIndex=1|Text=x"})},
      {"Notes", "free text the reader never looks at"},
      {"Sub/Inner", "nested"},
  };
  const std::string original = compound_file(streams, {"Empty"});
  auto document = parse_schdoc_bytes(original);
  ASSERT_TRUE(document.has_value()) << document.error().structured();

  // With the flags off the streams are passed on as read. With them on, both warehouses are
  // rebuilt from their records and must still give identical bytes.
  for (bool rewrite : {false, true}) {
    document->rewrite_file_header = rewrite;
    document->rewrite_additional = rewrite;
    auto bytes = build_schdoc_bytes(*document);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().structured();
    EXPECT_EQ(streams_of(*bytes), streams);
    auto storages = storages_of(*bytes);
    // An empty storage holds no stream, so the comparison above could not notice its loss.
    EXPECT_NE(std::find(storages.begin(), storages.end(), "Empty"), storages.end());
  }
}

TEST(SchDocWriter, WeightRuleAndUnreadTail) {
  const std::string sheet = framed_text_record(kSheet);
  const std::string label = framed_text_record("|RECORD=4|OwnerIndex=0");
  // The last unread record is binary: a prefix with length 5 and 01 in its top byte, then five
  // payload bytes. The explicit size of 9 is needed because the literal contains zero bytes.
  const std::string unread = framed_text_record("|RECORD=4|OwnerIndex=0|Text=1") + framed_text_record("|RECORD=13") +
                             std::string("\x05\x00\x00\x01\x01\x02\x03\x04\x05", 9);
  // The header says 2 while five records follow it, so the reader stops after the sheet and the
  // label and marks the weight as irregular.
  const std::string stored = header_record(2) + sheet + label + unread;
  auto document = parse_schdoc_bytes(compound_file({{"FileHeader", stored}}));
  ASSERT_TRUE(document.has_value()) << document.error().structured();
  ASSERT_EQ(document->in(Warehouse::FileHeader).records.size(), 2u);
  EXPECT_TRUE(document->file_header_weight_irregular);

  // Same count: Weight 2 is kept and the three unread records follow byte for byte.
  document->rewrite_file_header = true;
  auto same = build_schdoc_streams(*document);
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(*same->at("FileHeader"), stored);

  // One more record: Weight becomes the count and the unread tail is gone.
  auto added = parse_schematic_record(RawFields::from_pairs({{"RECORD", "4"}, {"OwnerIndex", "0"}}));
  ASSERT_TRUE(added.has_value());
  // The document now has three records against a stored count of 2, which is what makes the writer
  // give up the stored Weight.
  document->in(Warehouse::FileHeader).records.push_back(std::move(*added));
  auto grown = build_schdoc_streams(*document);
  ASSERT_TRUE(grown.has_value());
  const std::string& text = *grown->at("FileHeader");
  // The new Weight counts the records held, 2 + 1 = 3, not the six that would result from adding
  // to the five stored ones.
  EXPECT_NE(text.find("Weight=3"), std::string::npos);
  // This text comes from the first of the unread records, so finding it would mean the tail had
  // been copied after all.
  EXPECT_EQ(text.find("Text=1"), std::string::npos);
}

TEST(SchDocWriter, StoredWeightReplacedWhenNotUsable) {
  struct Case {
    const char* weight;
    const char* written;
  };
  // One record is written with a stored count of 1, so the count itself gives no cause to change
  // Weight. A negative or non-numeric value is replaced by 1, while 5 is kept although it exceeds
  // the records present.
  for (const Case& c : std::initializer_list<Case>{{"-3", "Weight=1"}, {"many", "Weight=1"}, {"5", "Weight=5"}}) {
    RawFields header = RawFields::from_pairs({{"HEADER", "x"}, {"Weight", c.weight}});
    auto sheet = parse_schematic_record(RawFields::from_pairs({{"RECORD", "31"}}));
    std::vector<SchRecord> records;
    records.push_back(std::move(*sheet));
    auto bytes = encode_warehouse_stream(header, records, 1, nullptr);
    ASSERT_TRUE(bytes.has_value());
    // The zero byte in the search marks the end of the header text; without it "Weight=1" would
    // also match a value such as 10.
    EXPECT_NE(bytes->find(std::string(c.written) + std::string(1, '\0')), std::string::npos) << *bytes;
  }
  RawFields bare = RawFields::from_pairs({{"HEADER", "x"}});
  auto empty = encode_warehouse_stream(bare, {}, 0, nullptr);
  ASSERT_TRUE(empty.has_value());
  // With no stored Weight and no records, none is added.
  EXPECT_EQ(empty->find("Weight"), std::string::npos);
  // The header field was given as "x", so the format's own header text is put in whatever the
  // fields say.
  EXPECT_NE(empty->find("Capture Binary File Version 5.0"), std::string::npos);
}

TEST(SchDocWriter, StoragePathsCollidingByCaseCannotBeBuilt) {
  // Reading accepts two storages that differ only in case; the refusal comes when the document is
  // built again.
  auto document = parse_schdoc_bytes(compound_file({{"FileHeader", warehouse({std::string(kSheet)})}}, {"Pics", "PICS"}));
  ASSERT_TRUE(document.has_value()) << document.error().structured();
  auto bytes = build_schdoc_bytes(*document);
  ASSERT_FALSE(bytes.has_value());
  EXPECT_NE(bytes.error().structured().find("storage paths collide case-insensitively"), std::string::npos);
}

TEST(SchDocWriter, SavesThroughAValidatedStagedFile) {
  // The process id keeps parallel runs apart, and the removal below clears what an earlier run
  // with the same id may have left.
  const auto folder = std::filesystem::temp_directory_path() / ("schdoc_writer_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  const auto target = folder / "Out.SchDoc";
  auto document = parse_schdoc_bytes(compound_file({{"FileHeader", warehouse({std::string(kSheet)})}}));
  ASSERT_TRUE(document.has_value());
  // The folder does not exist at this point, so the save has to create it too.
  ASSERT_TRUE(save_schdoc_file(*document, target).has_value());
  auto reopened = open_schdoc(target);
  ASSERT_TRUE(reopened.has_value()) << reopened.error().structured();
  EXPECT_EQ(reopened->filename, "Out.SchDoc");
  EXPECT_EQ(reopened->source_path, target.string());
  // Exactly one entry means that no staged file is left beside the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  std::filesystem::remove_all(folder);
}

// The read-back check of a write fails exactly as reading the same streams would.
TEST(SchDocWriter, ReadBackCheckFailsAsTheReaderWould) {
  // The literal is split because "a" and "b" are hex digits and would otherwise be taken into the
  // escape before them.
  const std::string binary_record("\x02\x00\x00\x01" "ab", 6);
  struct Case {
    const char* name;
    std::map<std::string, std::string> streams;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"readable", {{"FileHeader", warehouse({std::string(kSheet), "|RECORD=4|OwnerIndex=0"})}}},
           {"no sheet record", {{"FileHeader", warehouse({"|RECORD=4|OwnerIndex=0"})}}},
           {"no FileHeader", {{"Additional", warehouse({})}}},
           {"other header text", {{"FileHeader", framed_text_record("|HEADER=Other|Weight=0")}}},
           {"record number", {{"FileHeader", warehouse({std::string(kSheet), "|RECORD=300"})}}},
           {"binary object record", {{"FileHeader", header_record(1) + binary_record}}},
           {"Additional record number",
            {{"FileHeader", warehouse({std::string(kSheet)})}, {"Additional", warehouse({"|RECORD=-1"})}}},
           {"Storage", {{"FileHeader", warehouse({std::string(kSheet)})}, {"Storage", binary_record}}},
       }) {
    // The same streams go two ways: straight into the check as a map, and through a serialised
    // compound file into the reader.
    StreamMap streams;
    for (const auto& [path, bytes] : c.streams) streams.emplace(path, std::make_shared<const std::string>(bytes));
    const auto checked = validate_schdoc_streams(streams, SchDocumentLimits{});
    const auto read = parse_schdoc_bytes(compound_file(c.streams));
    // The cases do not state whether they should fail; the reader's result is the measure, down to
    // its error text.
    ASSERT_EQ(checked.has_value(), read.has_value()) << c.name;
    if (!read) {
      EXPECT_EQ(checked.error().structured(), read.error().structured()) << c.name;
    }
  }
}

}  // namespace
}  // namespace norvex::sch::schdoc
