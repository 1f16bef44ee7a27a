#pragma once

// Small schematic documents for the tests of the native compilation: a sheet record followed by
// the given records, and the handle of a record by its position (the sheet is position 0).

#include <cstddef>
#include <string>
#include <vector>

#include "sch/schdoc/schdoc_document.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::design::internal::compilation::testing {

inline sch::schdoc::SchDocument sheet_document(const std::vector<std::string>& records) {
  std::vector<std::string> file_header{std::string(sch::schdoc::testing::kSheet)};
  file_header.insert(file_header.end(), records.begin(), records.end());
  return sch::schdoc::parse_schdoc_bytes(
             sch::schdoc::testing::compound_file({{"FileHeader", sch::schdoc::testing::warehouse(file_header)}}))
      .value();
}

inline sch::schdoc::ObjectHandle record_at(const sch::schdoc::SchDocument& d, std::size_t i) {
  return d.in(sch::schdoc::Warehouse::FileHeader).handles.at(i);
}

}  // namespace norvex::design::internal::compilation::testing
