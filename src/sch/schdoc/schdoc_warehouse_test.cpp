#include "sch/schdoc/schdoc_warehouse.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sch/record/record_common.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/typed_record/written_back_fields.hpp"
#include "sch/typed_record/written_back_test_support.hpp"

namespace norvex::sch::schdoc {
namespace {

using sch::testing::written_back_field_list;
using sch::testing::written_back_kind_cases;
using sch::testing::written_back_sample_records;
using sch::testing::WrittenBackCandidateKey;
using sch::testing::WrittenBackKindCase;
using testing::warehouse;

// Records of random fields, each read as a document's record, whenever it is said to write back
// its kept fields, must do so exactly and without an error.
TEST(WrittenBackFields, RecordsSaidToWriteBackTheirFieldsDoSo) {
  for (const WrittenBackKindCase& kind : written_back_kind_cases()) {
    const std::vector<std::string> records = written_back_sample_records(kind);
    std::size_t written_back = 0;
    // Written back with a twin, or with a text that has blanks at an end.
    std::size_t written_back_twin = 0;
    std::size_t written_back_padded = 0;
    std::size_t written_back_empty = 0;
    std::size_t taken_unparsed = 0;
    // Each record as the record of a FileHeader stream read as a document reads it. Its fields
    // are offered before it is parsed, as json-dump offers them, but parsed all the same.
    for (const std::string& text : records) {
      SourceCounts counts;
      const auto stream = std::make_shared<const std::string>(warehouse({text}));
      std::optional<RawFields> taken;
      SchRecordKind taken_kind = SchRecordKind::Header;
      WrittenBackReading reading;
      const UntypedRecordTaker offer = [&](const RawFields& fields, SchRecordKind kind) -> const WrittenBackReading* {
        // Both checks answer alike; the one that reads leaves its reading for the record.
        const bool kept = read_fields_write_back_as_kept(fields, kind);
        EXPECT_EQ(read_fields_write_back_as_kept(fields, kind, reading), kept) << text;
        if (kept) {
          taken = fields;
          taken_kind = kind;
        }
        return nullptr;
      };
      std::optional<SchRecord> parsed;
      const auto scanned = scan_warehouse_stream(
          stream, "FileHeader", counts,
          [&](WarehouseEntry&& entry) -> SchResult<void> {
            if (entry.record) parsed = std::move(entry.record);
            return {};
          },
          &offer);
      if (taken) {
        // Fields taken unparsed are what the parser would have accepted and kept.
        ++taken_unparsed;
        ASSERT_TRUE(scanned.has_value()) << text << "\n" << scanned.error().structured();
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(parsed->variant(), written_back_variant(taken_kind)) << text;
        EXPECT_TRUE(parsed->common().kept_fields.same_fields(*taken)) << text;
        EXPECT_TRUE(read_record_writes_back_kept_fields(*parsed)) << text;
        // What was read of them is what the parser reads: their owner, and a form per field.
        EXPECT_EQ(reading.owner_index(), parsed->common().owner_index_as_read) << text;
        EXPECT_EQ(reading.forms().size(), taken->size()) << text;
      }
      if (!parsed || !read_record_writes_back_kept_fields(*parsed)) continue;
      ++written_back;
      if (text.find("%UTF8%") != std::string::npos) ++written_back_twin;
      if (text.find("||") != std::string::npos) ++written_back_empty;
      if (text.find("= ") != std::string::npos || text.find(" |") != std::string::npos || text.back() == ' ') {
        ++written_back_padded;
      }
      auto serialized = serialize_typed_fields(*parsed);
      if (!serialized) {
        ADD_FAILURE() << text << "\n" << serialized.error().structured();
      } else {
        EXPECT_TRUE(serialized->same_fields(parsed->common().kept_fields))
            << text << "\nwritten: " << written_back_field_list(*serialized);
      }
    }
    // Enough of them are plain for the check to mean something.
    EXPECT_GT(written_back, 25u) << "RECORD=" << kind.record;
    EXPECT_GT(taken_unparsed, 25u) << "RECORD=" << kind.record;
    EXPECT_GT(written_back_empty, 0u) << "RECORD=" << kind.record;
    const bool has_texts = std::any_of(kind.keys.begin(), kind.keys.end(), [](const WrittenBackCandidateKey& k) {
      return k.key.starts_with("%UTF8%");
    });
    if (has_texts) {
      EXPECT_GT(written_back_twin, 0u) << "RECORD=" << kind.record;
      EXPECT_GT(written_back_padded, 0u) << "RECORD=" << kind.record;
    }
  }
}

}  // namespace
}  // namespace norvex::sch::schdoc
