#pragma once

// Small documents for the extraction tests, read with the document reader from records
// framed by hand.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/testing_expected.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schlib/library.hpp"

namespace norvex::sch::extraction::testing {

// A document whose FileHeader holds the sheet followed by the given records (so the first
// given record has OwnerIndex 1), and whose Additional holds the others.
inline schdoc::SchDocument read_document(const std::vector<std::string>& file_header,
                                         const std::vector<std::string>& additional = {},
                                         std::string_view sheet = schdoc::testing::kSheet) {
  std::vector<std::string> records{std::string(sheet)};
  records.insert(records.end(), file_header.begin(), file_header.end());
  std::map<std::string, std::string> streams{{"FileHeader", schdoc::testing::warehouse(records)}};
  if (!additional.empty()) streams["Additional"] = schdoc::testing::warehouse(additional);
  return schdoc::testing::read_schdoc(streams);
}

// The fields a record writes, for looking at carried records.
inline RawFields written_fields(const SchRecord& record) {
  auto fields = serialize_schematic_record(record);
  EXPECT_TRUE(fields.has_value()) << (fields ? "" : fields.error().structured());
  return fields ? std::move(*fields) : RawFields{};
}

// The first record of the variant in a library symbol (records stand in the library's
// canonical order, not in the order they were carried).
inline const SchRecord& first_record_of(const schlib::SchLibSymbol& symbol, SchRecordVariant variant) {
  for (const SchRecord& record : symbol.records.records()) {
    if (record.variant() == variant) return record;
  }
  ADD_FAILURE() << "no record of the variant";
  return symbol.records.records().front();
}

inline std::string field_or_absent(const RawFields& fields, std::string_view key) {
  return std::string(fields.get(key).value_or("(absent)"));
}

}  // namespace norvex::sch::extraction::testing
