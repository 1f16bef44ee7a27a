// Writes the examples committed under examples/: a schematic document, a sheet with one placed
// resistor (body, two pins, designator, parameter), a wire, a net label and a power port; the
// library it names, holding that resistor as a symbol; and in board/ a small hierarchical board
// project (see write_example_board). The records are authored as fields, framed by our record
// writer and saved through the SchDoc and SchLib writers, with fixed identities, so the same
// input always gives the same bytes.
//
//   norvex_make_examples <output folder>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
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

// The records of one sheet, each added with the index that later records name as their owner.
class Sheet {
 public:
  explicit Sheet(std::string prefix) : prefix_(std::move(prefix)) {
    add({{"RECORD", "31"}, {"FontIdCount", "1"}, {"Size1", "10"}, {"FontName1", "Times New Roman"},
         {"UseMBCS", "T"}, {"IsBOC", "T"}, {"SheetStyle", "9"}, {"BorderOn", "T"}, {"AreaColor", "16317695"}});
  }

  std::size_t add(Fields fields) {
    records_.push_back(std::move(fields));
    return records_.size() - 1;
  }

  // One pin: the point where it connects and the way it points from the part's body (0 right,
  // 1 up, 2 left, 3 down); the pin is 10 long.
  struct Pin {
    int x;
    int y;
    int rotation;
  };

  // A part of one unit with its designator, comment and current footprint, then its pins.
  void part(const std::string& designator, const std::string& library_reference, const std::string& comment,
            const std::string& footprint, int x, int y, const std::vector<Pin>& pins) {
    const std::string owner = std::to_string(add({{"RECORD", "1"}, {"OwnerIndex", "0"}, {"Location.X", std::to_string(x)},
                                                   {"Location.Y", std::to_string(y)}, {"LibReference", library_reference},
                                                   {"DesignItemId", library_reference}, {"PartCount", "2"},
                                                   {"DisplayModeCount", "1"}, {"CurrentPartId", "1"},
                                                   {"UniqueID", unique_id()}}));
    add({{"RECORD", "34"}, {"OwnerIndex", owner}, {"OwnerPartId", "-1"}, {"Location.X", std::to_string(x)},
         {"Location.Y", std::to_string(y + 12)}, {"Text", designator}, {"Name", "Designator"}});
    add({{"RECORD", "41"}, {"OwnerIndex", owner}, {"OwnerPartId", "-1"}, {"Location.X", std::to_string(x)},
         {"Location.Y", std::to_string(y - 12)}, {"Text", comment}, {"Name", "Comment"}});
    const std::string list = std::to_string(add({{"RECORD", "44"}, {"OwnerIndex", owner}}));
    add({{"RECORD", "45"}, {"OwnerIndex", list}, {"ModelName", footprint}, {"ModelType", "PCBLIB"},
         {"IsCurrent", "T"}, {"DatafileCount", "0"}});
    for (std::size_t i = 0; i < pins.size(); ++i) {
      const std::string number = std::to_string(i + 1);
      // The pin is stored at its body end; it connects 10 further in the way it points.
      static constexpr int kStepX[4] = {10, 0, -10, 0};
      static constexpr int kStepY[4] = {0, 10, 0, -10};
      const Pin& pin = pins[i];
      add({{"RECORD", "2"}, {"OwnerIndex", owner}, {"OwnerPartId", "1"}, {"Designator", number}, {"Name", number},
           {"Location.X", std::to_string(pin.x - kStepX[pin.rotation])},
           {"Location.Y", std::to_string(pin.y - kStepY[pin.rotation])}, {"PinLength", "10"},
           {"PinConglomerate", std::to_string(pin.rotation)}, {"Electrical", "4"}, {"UniqueID", unique_id()}});
    }
  }

  void wire(int x1, int y1, int x2, int y2) {
    add({{"RECORD", "27"}, {"OwnerIndex", "0"}, {"LineWidth", "1"}, {"Color", "8388608"}, {"LocationCount", "2"},
         {"X1", std::to_string(x1)}, {"Y1", std::to_string(y1)}, {"X2", std::to_string(x2)}, {"Y2", std::to_string(y2)},
         {"UniqueID", unique_id()}});
  }

  void label(const std::string& text, int x, int y) {
    add({{"RECORD", "25"}, {"OwnerIndex", "0"}, {"Location.X", std::to_string(x)}, {"Location.Y", std::to_string(y)},
         {"FontID", "1"}, {"Text", text}, {"UniqueID", unique_id()}});
  }

  void power(const std::string& net, int x, int y) {
    add({{"RECORD", "17"}, {"OwnerIndex", "0"}, {"Style", "2"}, {"Location.X", std::to_string(x)},
         {"Location.Y", std::to_string(y)}, {"Text", net}, {"ShowNetName", "T"}, {"FontID", "1"},
         {"UniqueID", unique_id()}});
  }

  const std::vector<Fields>& records() const { return records_; }

 private:
  // Fixed identities, distinct within the project: the sheet's letter, then a running number.
  std::string unique_id() {
    std::string number = std::to_string(next_id_++);
    return prefix_ + "XMPL" + std::string(3 - number.size(), '0') + number;
  }

  std::string prefix_;
  std::vector<Fields> records_;
  int next_id_ = 0;
};

int save_sheet(const std::vector<Fields>& records, const std::filesystem::path& path) {
  norvex::core::CompoundFileTree tree;
  tree.add_stream("FileHeader", warehouse_stream(records));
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
  if (auto saved = norvex::sch::schdoc::save_schdoc_file(*document, path); !saved) {
    std::fprintf(stderr, "%s\n", saved.error().structured().c_str());
    return 1;
  }
  return 0;
}

// A sheet symbol placing `file` as `name`, 100 wide and 60 high with its top left corner at
// (x, y), with an entry IN on its left and OUT on its right, both 20 below the top.
void sheet_symbol(Sheet& sheet, const std::string& name, const std::string& file, int x, int y) {
  const std::string owner = std::to_string(sheet.add({{"RECORD", "15"}, {"OwnerIndex", "0"},
                                                      {"Location.X", std::to_string(x)}, {"Location.Y", std::to_string(y)},
                                                      {"XSize", "100"}, {"YSize", "60"},
                                                      {"UniqueID", "SYM" + name.substr(name.size() - 1) + "XMPLE"}}));
  sheet.add({{"RECORD", "32"}, {"OwnerIndex", owner}, {"Text", name}});
  sheet.add({{"RECORD", "33"}, {"OwnerIndex", owner}, {"Text", file}});
  sheet.add({{"RECORD", "16"}, {"OwnerIndex", owner}, {"Name", "IN"}, {"Side", "0"}, {"DistanceFromTop", "2"},
             {"IOType", "2"}});
  sheet.add({{"RECORD", "16"}, {"OwnerIndex", owner}, {"Name", "OUT"}, {"Side", "1"}, {"DistanceFromTop", "2"},
             {"IOType", "1"}});
}

// The example board project: a two-channel filter. Top.SchDoc places Filter.SchDoc twice (as
// CH_A and CH_B) and holds the input header J1 (VCC, the two inputs, GND) and the output header
// J2, whose nets OUT1 and OUT2 are the members of the bus OUT[1..2]. Each channel is an RC low
// pass: R1 from its port IN to its port OUT, C1 from OUT to the power net GND, which every sheet
// shares by name. Every part carries a footprint.
int write_example_board(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  {
    std::ofstream project(folder / "Example.PrjPcb", std::ios::binary);
    project << "[Design]\r\nVersion=1.0\r\nHierarchyMode=0\r\n"
               "[Document1]\r\nDocumentPath=Top.SchDoc\r\n"
               "[Document2]\r\nDocumentPath=Filter.SchDoc\r\n";
    if (!project) {
      std::fprintf(stderr, "cannot write %s\n", (folder / "Example.PrjPcb").string().c_str());
      return 1;
    }
  }

  Sheet top("T");
  top.part("J1", "Header4", "Header 4", "HDR1X4", 190, 500, {{200, 600, 0}, {200, 580, 0}, {200, 380, 0}, {200, 360, 0}});
  top.power("VCC", 200, 600);
  top.power("GND", 200, 360);
  sheet_symbol(top, "CH_A", "Filter.SchDoc", 400, 600);
  sheet_symbol(top, "CH_B", "Filter.SchDoc", 400, 400);
  top.wire(200, 580, 400, 580);
  top.wire(200, 380, 400, 380);
  top.wire(500, 580, 700, 580);
  top.wire(500, 380, 700, 380);
  top.label("OUT1", 600, 580);
  top.label("OUT2", 600, 380);
  top.add({{"RECORD", "26"}, {"OwnerIndex", "0"}, {"LineWidth", "2"}, {"Color", "8388608"}, {"LocationCount", "2"},
           {"X1", "650"}, {"Y1", "560"}, {"X2", "650"}, {"Y2", "400"}, {"UniqueID", "TBUSXMPL"}});
  top.label("OUT[1..2]", 650, 480);
  top.part("J2", "Header2", "Header 2", "HDR1X2", 710, 480, {{700, 580, 2}, {700, 380, 2}});
  if (int status = save_sheet(top.records(), folder / "Top.SchDoc"); status != 0) return status;

  Sheet filter("F");
  filter.add({{"RECORD", "18"}, {"OwnerIndex", "0"}, {"Name", "IN"}, {"IOType", "2"}, {"Location.X", "70"},
              {"Location.Y", "300"}, {"Width", "30"}, {"UniqueID", "FPORTINX"}});
  filter.add({{"RECORD", "18"}, {"OwnerIndex", "0"}, {"Name", "OUT"}, {"IOType", "1"}, {"Location.X", "400"},
              {"Location.Y", "300"}, {"Width", "30"}, {"UniqueID", "FPORTOUT"}});
  filter.wire(100, 300, 200, 300);
  filter.part("R1", "Resistor", "10k", "RES0603", 230, 300, {{200, 300, 2}, {260, 300, 0}});
  filter.wire(260, 300, 400, 300);
  filter.part("C1", "Capacitor", "100n", "CAP0603", 270, 270, {{260, 300, 1}, {260, 240, 3}});
  filter.power("GND", 260, 240);
  return save_sheet(filter.records(), folder / "Filter.SchDoc");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: norvex_make_examples <output folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  if (int status = save_sheet(example_records(), folder / "Example.SchDoc"); status != 0) return status;
  if (int status = write_example_library(folder); status != 0) return status;
  return write_example_board(folder / "board");
}
