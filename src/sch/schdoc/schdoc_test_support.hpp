#pragma once

// Small SchDoc fixtures built in memory: text records framed by hand and put into a compound
// file with our own writer.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/compound_file_reader.hpp"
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

// The sheet's file again, every stream and storage as it holds them, with the FileHeader stream
// changed by `damage` (its bytes, in place).
template <class Damage>
std::string with_damaged_file_header(const std::filesystem::path& sheet, Damage damage) {
  const auto file = norvex::testing::value_or_fail(core::open_compound_file(sheet));
  core::CompoundFileTree tree;
  for (const std::string& storage : file.list_entries(false, true)) tree.storages.insert(storage);
  for (const std::string& path : file.list_entries(true, false)) {
    std::string bytes = norvex::testing::value_or_fail(file.read_stream(path));
    if (path == "FileHeader") damage(bytes);
    tree.add_stream(path, std::move(bytes));
  }
  return norvex::testing::value_or_fail(tree.serialize());
}

// The header record of a record stream again with its Weight replaced: a header that counts
// other records than the stream holds. The stream is left as it is when its header has no Weight.
inline void replace_header_weight(std::string& stream, std::string_view weight) {
  const std::size_t length = core::load_le<std::uint32_t>(stream.data()) & 0xFFFFFF;
  std::string payload = stream.substr(4, length - 1);
  const std::size_t at = payload.find("|Weight=");
  if (at == std::string::npos) return;
  const std::size_t end = payload.find('|', at + 1);
  payload.replace(at, end - at, "|Weight=" + std::string(weight));
  stream.replace(0, 4 + length, framed_text_record(payload));
}

}  // namespace norvex::sch::schdoc::testing
