// Writes the examples committed under examples/: a schematic document, a sheet with one placed
// resistor (body, two pins, designator, parameter), a wire, a net label and a power port; and
// the library it names, holding that resistor as a symbol. The records are authored as fields,
// framed by our record writer and saved through the SchDoc and SchLib writers, with fixed
// identities, so the same input always gives the same bytes.
//
//   norvex_make_examples <output folder>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/compound_file_writer.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_writer.hpp"
#include "sch/schlib/symbol_reader.hpp"
#include "sch/schlib/writer.hpp"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

std::string warehouse_stream(const std::vector<Fields>& records) {
  std::vector<norvex::sch::RawRecord> raw;
  raw.emplace_back(norvex::sch::RawFields::from_pairs(
      {{"HEADER", "Mivron for Windows - Schematic Capture Binary File Version 5.0"},
       {"Weight", std::to_string(records.size())}}));
  for (const auto& r : records) raw.emplace_back(norvex::sch::RawFields::from_pairs(r));
  return norvex::sch::encode_raw_record_stream(raw).value();
}

std::vector<Fields> example_records() {
  return {
      {{"RECORD", "31"}, {"FontIdCount", "2"}, {"Size1", "10"}, {"FontName1", "Times New Roman"},
       {"Size2", "8"}, {"FontName2", "Arial"}, {"Bold2", "T"}, {"UseMBCS", "T"}, {"IsBOC", "T"},
       {"SheetStyle", "9"}, {"BorderOn", "T"}, {"SheetNumberSpaceSize", "4"}, {"AreaColor", "16317695"}},
      {{"RECORD", "1"}, {"OwnerIndex", "0"}, {"IndexInSheet", "-1"}, {"Location.X", "300"},
       {"Location.Y", "400"}, {"LibReference", "Resistor"}, {"DesignItemId", "Resistor"},
       {"ComponentDescription", "Chip resistor, 0.1 W"}, {"PartCount", "2"}, {"DisplayModeCount", "1"},
       {"CurrentPartId", "1"}, {"SourceLibraryName", "Example.SchLib"}, {"TargetFileName", "*"},
       {"UniqueID", "RQXHBVCA"}, {"AreaColor", "11599871"}, {"Color", "128"}},
      {{"RECORD", "14"}, {"OwnerIndex", "1"}, {"OwnerPartId", "1"}, {"Location.X", "290"}, {"Location.Y", "396"},
       {"Corner.X", "310"}, {"Corner.Y", "404"}, {"LineWidth", "1"}, {"Color", "128"}, {"AreaColor", "11599871"},
       {"IsSolid", "T"}},
      {{"RECORD", "2"}, {"OwnerIndex", "1"}, {"OwnerPartId", "1"}, {"Designator", "1"}, {"Name", "1"},
       {"Location.X", "290"}, {"Location.Y", "400"}, {"PinLength", "10"}, {"PinConglomerate", "58"},
       {"Electrical", "4"}},
      {{"RECORD", "2"}, {"OwnerIndex", "1"}, {"OwnerPartId", "1"}, {"Designator", "2"}, {"Name", "2"},
       {"Location.X", "310"}, {"Location.Y", "400"}, {"PinLength", "10"}, {"PinConglomerate", "56"},
       {"Electrical", "4"}},
      {{"RECORD", "34"}, {"OwnerIndex", "1"}, {"OwnerPartId", "-1"}, {"Location.X", "295"}, {"Location.Y", "408"},
       {"FontID", "2"}, {"Text", "R1"}, {"Name", "Designator"}, {"ReadOnlyState", "1"}},
      {{"RECORD", "41"}, {"OwnerIndex", "1"}, {"OwnerPartId", "-1"}, {"Location.X", "295"}, {"Location.Y", "388"},
       {"FontID", "1"}, {"Text", "10k"}, {"Name", "Value"}},
      {{"RECORD", "27"}, {"OwnerIndex", "0"}, {"LineWidth", "1"}, {"Color", "8388608"}, {"LocationCount", "2"},
       {"X1", "320"}, {"Y1", "400"}, {"X2", "360"}, {"Y2", "400"}},
      {{"RECORD", "25"}, {"OwnerIndex", "0"}, {"Location.X", "330"}, {"Location.Y", "401"}, {"FontID", "1"},
       {"Text", "OUT"}},
      {{"RECORD", "17"}, {"OwnerIndex", "0"}, {"Style", "2"}, {"Location.X", "280"}, {"Location.Y", "400"},
       {"Orientation", "2"}, {"Text", "GND"}, {"ShowNetName", "T"}, {"FontID", "1"}},
  };
}

// The resistor symbol: its root component, body, two pins, designator and value parameter.
std::vector<Fields> example_symbol_records() {
  return {
      {{"RECORD", "1"}, {"LibReference", "Resistor"}, {"ComponentDescription", "Chip resistor, 0.1 W"},
       {"PartCount", "2"}, {"DisplayModeCount", "1"}, {"CurrentPartId", "1"}, {"UniqueID", "LQWERTYA"},
       {"AreaColor", "11599871"}, {"Color", "128"}},
      {{"RECORD", "14"}, {"OwnerIndex", "0"}, {"OwnerPartId", "1"}, {"Location.X", "-10"}, {"Location.Y", "-4"},
       {"Corner.X", "10"}, {"Corner.Y", "4"}, {"LineWidth", "1"}, {"Color", "128"}, {"AreaColor", "11599871"},
       {"IsSolid", "T"}, {"UniqueID", "LQWERTYB"}},
      {{"RECORD", "2"}, {"OwnerIndex", "0"}, {"OwnerPartId", "1"}, {"Designator", "1"}, {"Name", "1"},
       {"Location.X", "-20"}, {"Location.Y", "0"}, {"PinLength", "10"}, {"PinConglomerate", "58"},
       {"Electrical", "4"}, {"UniqueID", "LQWERTYC"}},
      {{"RECORD", "2"}, {"OwnerIndex", "0"}, {"OwnerPartId", "1"}, {"Designator", "2"}, {"Name", "2"},
       {"Location.X", "20"}, {"Location.Y", "0"}, {"PinLength", "10"}, {"PinConglomerate", "56"},
       {"Electrical", "4"}, {"UniqueID", "LQWERTYD"}},
      {{"RECORD", "34"}, {"OwnerIndex", "0"}, {"OwnerPartId", "-1"}, {"Location.X", "-5"}, {"Location.Y", "8"},
       {"FontID", "1"}, {"Text", "R?"}, {"Name", "Designator"}, {"ReadOnlyState", "1"}, {"UniqueID", "LQWERTYE"}},
      {{"RECORD", "41"}, {"OwnerIndex", "0"}, {"OwnerPartId", "-1"}, {"Location.X", "-5"}, {"Location.Y", "-12"},
       {"FontID", "1"}, {"Text", "10k"}, {"Name", "Value"}, {"UniqueID", "LQWERTYF"}},
  };
}

int write_example_library(const std::filesystem::path& folder) {
  namespace sch = norvex::sch;
  auto library = sch::schlib::default_schlib_header();
  if (!library) {
    std::fprintf(stderr, "%s\n", library.error().structured().c_str());
    return 1;
  }
  library->header.set("UniqueID", "LQWERTYZ");
  sch::schlib::SchLibSymbol symbol;
  symbol.storage_name = symbol.storage_name_as_read = symbol.library_reference = "Resistor";
  symbol.description = "Chip resistor, 0.1 W";
  symbol.part_count = 2;
  std::vector<sch::SchRecord> records;
  for (const Fields& fields : example_symbol_records()) {
    auto record = sch::parse_schematic_record(sch::RawFields::from_pairs(fields));
    if (!record) {
      std::fprintf(stderr, "%s\n", record.error().structured().c_str());
      return 1;
    }
    records.push_back(std::move(*record));
  }
  symbol.owner_indices = sch::schlib::owner_index_list(records);
  for (sch::SchRecord& record : records) {
    if (auto attached = symbol.records.attach(std::move(record)); !attached) {
      std::fprintf(stderr, "%s\n", attached.error().structured().c_str());
      return 1;
    }
  }
  symbol.records.set_changed(true);
  library->symbols.push_back(std::move(symbol));
  library->symbols_changed = true;
  library->header_in_sync = false;
  if (auto saved = sch::schlib::write_schlib_file(*library, folder / "Example.SchLib"); !saved) {
    std::fprintf(stderr, "%s\n", saved.error().structured().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: norvex_make_examples <output folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  norvex::core::CompoundFileTree tree;
  tree.add_stream("FileHeader", warehouse_stream(example_records()));
  tree.add_stream("Additional", warehouse_stream({}));
  auto bytes = tree.serialize();
  if (!bytes) {
    std::fprintf(stderr, "%s\n", bytes.error().message().c_str());
    return 1;
  }
  auto document = norvex::sch::schdoc::parse_schdoc_bytes(std::move(*bytes));
  if (!document) {
    std::fprintf(stderr, "%s\n", document.error().structured().c_str());
    return 1;
  }
  document->rewrite_file_header = true;
  document->rewrite_additional = true;
  if (auto saved = norvex::sch::schdoc::save_schdoc_file(*document, folder / "Example.SchDoc"); !saved) {
    std::fprintf(stderr, "%s\n", saved.error().structured().c_str());
    return 1;
  }
  return write_example_library(folder);
}
