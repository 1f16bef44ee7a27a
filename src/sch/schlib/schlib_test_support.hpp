#pragma once

// Libraries for tests, made in memory and written by our own writer.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/compound_file_reader.hpp"
#include "core/compound_file_writer.hpp"
#include "core/testing_expected.hpp"
#include "core/testing_command.hpp"
#include "core/testing_frames.hpp"
#include "sch/pins/pin_symbol_test_support.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "sch/schlib/reader.hpp"
#include "sch/schlib/symbol_reader.hpp"
#include "sch/schlib/writer.hpp"

namespace norvex::sch::schlib::testing {

using Fields = std::vector<std::pair<std::string, std::string>>;

inline SchRecord record_from(const Fields& pairs) {
  RawFields fields;
  for (const auto& [key, value] : pairs) fields.set(key, value);
  return norvex::testing::value_or_fail(parse_schematic_record(std::move(fields)));
}

// A symbol made in memory: a Component root naming the reference, then the given records.
inline SchLibSymbol make_symbol_of(const std::string& storage, const std::string& reference,
                                   std::vector<SchRecord> children, const std::string& description = "") {
  SchLibSymbol symbol;
  symbol.storage_name = storage;
  symbol.storage_name_as_read = storage;
  symbol.library_reference = reference;
  symbol.description = description;
  symbol.part_count = 2;
  Fields root{{"RECORD", "1"}, {"LibReference", reference}, {"PartCount", "2"}, {"UniqueID", "ROOT" + storage}};
  if (!description.empty()) root.emplace_back("ComponentDescription", description);
  std::vector<SchRecord> records{record_from(root)};
  for (SchRecord& child : children) records.push_back(std::move(child));
  symbol.owner_indices = owner_index_list(records);
  for (SchRecord& record : records) EXPECT_TRUE(symbol.records.attach(std::move(record)).has_value());
  symbol.records.set_changed(true);
  return symbol;
}

inline SchLibSymbol make_symbol(const std::string& storage, const std::string& reference,
                                std::initializer_list<Fields> children = {}, const std::string& description = "") {
  std::vector<SchRecord> records;
  for (const Fields& child : children) records.push_back(record_from(child));
  return make_symbol_of(storage, reference, std::move(records), description);
}

// A symbol whose pins need every pin side stream (compact pins cannot hold all they carry).
inline SchLibSymbol make_pin_symbol(const std::string& storage, const std::string& reference, std::size_t pins) {
  std::vector<SchRecord> records;
  for (std::size_t k = 0; k < pins; ++k) {
    records.push_back(SchRecord::make<SchRecordVariant::Pin>(sch::testing::side_stream_pin(k)));
  }
  return make_symbol_of(storage, reference, std::move(records));
}

inline Fields rectangle(int owner = 0) {
  return {{"RECORD", "14"}, {"OwnerIndex", std::to_string(owner)}, {"Location.X", "10"}, {"Corner.X", "20"}};
}

// A new library holding the symbols, ready to be written.
inline SchLibrary make_library(std::vector<SchLibSymbol> symbols) {
  SchLibrary library = norvex::testing::value_or_fail(default_schlib_header());
  library.symbols = std::move(symbols);
  library.symbols_changed = true;
  library.header_in_sync = false;
  return library;
}

inline std::string build_bytes(const SchLibrary& library) {
  auto bytes = build_schlib(library);
  EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().structured());
  return bytes ? std::move(*bytes) : std::string();
}

inline SchLibrary read_bytes(const std::string& bytes) {
  const core::CompoundFile file = norvex::testing::value_or_fail(core::parse_compound_file(bytes));
  return norvex::testing::value_or_fail(read_schlib(file));
}

// Every stream of a compound file by path.
inline std::map<std::string, std::string> streams_of(const std::string& bytes) {
  auto file = core::parse_compound_file(bytes);
  EXPECT_TRUE(file.has_value());
  std::map<std::string, std::string> out;
  for (const std::string& path : file->list_entries(true, false)) out[path] = *file->read_stream(path);
  return out;
}

// A compound file made directly from streams, for inputs our writer would never produce.
inline std::string raw_file(std::initializer_list<std::pair<std::string, std::string>> streams) {
  core::CompoundFileTree tree;
  for (const auto& [path, bytes] : streams) tree.add_stream(path, bytes);
  return *tree.serialize();
}

// One framed text record: "|KEY=VALUE|..." with the 4-byte header and a final NUL.
inline std::string text_record(const Fields& fields) {
  std::string payload;
  for (const auto& [key, value] : fields) payload += "|" + key + "=" + value;
  return norvex::testing::framed_text_record(payload);
}

// The length's high byte says that the payload is binary.
inline std::string binary_record(const std::string& payload) {
  std::string out = norvex::testing::framed(payload);
  out[3] = '\1';
  return out;
}

inline const std::string kHeaderRecord =
    text_record({{"HEADER", "Mivron for Windows - Schematic Library Editor Binary File Version 5.0"}});

// The sorted entry paths of a compound file as the Python olefile module lists them.
inline std::string olefile_listing(const std::filesystem::path& path) {
  return norvex::testing::run_command_output(
      "/usr/bin/python3 -c 'import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
      "print(\",\".join(sorted(\"/\".join(e) for e in o.listdir())))' " +
      norvex::testing::shell_quote(path.string()));
}

}  // namespace norvex::sch::schlib::testing
