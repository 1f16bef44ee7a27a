#pragma once

// Small SchDoc fixtures built in memory: text records framed by hand and put into a compound
// file with our own writer.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/compound_file_writer.hpp"
#include "core/testing_expected.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "core/testing_frames.hpp"

namespace norvex::sch::schdoc::testing {

using norvex::testing::framed_text_record;

// `fields` follow Weight in the header, as a document's own UniqueID does in real files.
inline std::string header_record(std::size_t weight, std::string_view fields = {}) {
  return framed_text_record("|HEADER=Mivron for Windows - Schematic Capture Binary File Version 5.0|Weight=" +
                            std::to_string(weight) + std::string(fields));
}

// A warehouse stream: the header with Weight equal to the number of records, then the records.
inline std::string warehouse(const std::vector<std::string>& records, std::string_view header_fields = {}) {
  std::string out = header_record(records.size(), header_fields);
  for (const auto& r : records) out += framed_text_record(r);
  return out;
}

inline std::string compound_file(const std::map<std::string, std::string>& streams,
                                 const std::vector<std::string>& storages = {}) {
  core::CompoundFileTree tree;
  for (const auto& s : storages) tree.storages.insert(s);
  for (const auto& [path, bytes] : streams) tree.add_stream(path, bytes);
  return tree.serialize().value();
}

inline constexpr std::string_view kSheet = "|RECORD=31|FontIdCount=1|Size1=10|FontName1=Times New Roman";

// The document of a compound file holding the streams; the test fails when it is refused.
inline SchDocument read_schdoc(const std::map<std::string, std::string>& streams) {
  return norvex::testing::value_or_fail(parse_schdoc_bytes(compound_file(streams)));
}

}  // namespace norvex::sch::schdoc::testing
