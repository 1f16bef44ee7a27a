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
#include <tuple>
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

// A record stream under its header, which carries the document's UniqueID when it is given.
std::string warehouse_stream(const std::vector<Fields>& records, const std::string& unique_id = "") {
  std::vector<norvex::sch::RawRecord> raw;
  Fields header{{"HEADER", "Mivron for Windows - Schematic Capture Binary File Version 5.0"},
                {"Weight", std::to_string(records.size())}};
  if (!unique_id.empty()) header.emplace_back("UniqueID", unique_id);
  raw.emplace_back(norvex::sch::RawFields::from_pairs(header));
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
// Every sheet is a landscape page of its own size, with its border, reference zones and title
// block, its drawing in the middle of what the title block leaves free.
class Sheet {
 public:
  Sheet(std::string prefix, int width, int height, int zones_x, int zones_y) : prefix_(std::move(prefix)) {
    add({{"RECORD", "31"}, {"FontIdCount", "1"}, {"Size1", "10"}, {"FontName1", "Times New Roman"},
         {"UseMBCS", "T"}, {"IsBOC", "T"}, {"UseCustomSheet", "T"}, {"CustomX", std::to_string(width)},
         {"CustomY", std::to_string(height)}, {"CustomXZones", std::to_string(zones_x)},
         {"CustomYZones", std::to_string(zones_y)}, {"CustomMarginWidth", "20"}, {"BorderOn", "T"},
         {"TitleBlockOn", "T"}, {"AreaColor", "16317695"}});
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

  // What a part's body is drawn with, in its own coordinates on the sheet.
  struct Body {
    enum class Shape { Box, Plates } shape;
    int x0, y0, x1, y1;
  };

  // A part of one unit: its body, designator and comment where they are given, its current
  // footprint, then its pins (their numbers shown when `numbered`).
  void part(const std::string& designator, const std::string& library_reference, const std::string& comment,
            const std::string& footprint, const Body& body, std::pair<int, int> designator_at,
            std::pair<int, int> comment_at, const std::vector<Pin>& pins, bool numbered) {
    const std::string owner = std::to_string(add({{"RECORD", "1"}, {"OwnerIndex", "0"},
                                                   {"Location.X", std::to_string(body.x0)},
                                                   {"Location.Y", std::to_string(body.y0)},
                                                   {"LibReference", library_reference},
                                                   {"DesignItemId", library_reference}, {"PartCount", "2"},
                                                   {"DisplayModeCount", "1"}, {"CurrentPartId", "1"},
                                                   {"UniqueID", unique_id()}}));
    if (body.shape == Body::Shape::Box) {
      add({{"RECORD", "14"}, {"OwnerIndex", owner}, {"OwnerPartId", "1"}, {"Location.X", std::to_string(body.x0)},
           {"Location.Y", std::to_string(body.y0)}, {"Corner.X", std::to_string(body.x1)},
           {"Corner.Y", std::to_string(body.y1)}, {"LineWidth", "1"}, {"Color", "128"}, {"AreaColor", "11599871"},
           {"IsSolid", "T"}, {"UniqueID", unique_id()}});
    } else {
      // Two plates across the part's axis, at its lowest and highest y.
      for (const int y : {body.y0, body.y1}) {
        add({{"RECORD", "13"}, {"OwnerIndex", owner}, {"OwnerPartId", "1"}, {"Location.X", std::to_string(body.x0)},
             {"Location.Y", std::to_string(y)}, {"Corner.X", std::to_string(body.x1)}, {"Corner.Y", std::to_string(y)},
             {"LineWidth", "2"}, {"Color", "128"}, {"UniqueID", unique_id()}});
      }
    }
    add({{"RECORD", "34"}, {"OwnerIndex", owner}, {"OwnerPartId", "-1"},
         {"Location.X", std::to_string(designator_at.first)}, {"Location.Y", std::to_string(designator_at.second)},
         {"FontID", "1"}, {"Text", designator}, {"Name", "Designator"}, {"UniqueID", unique_id()}});
    add({{"RECORD", "41"}, {"OwnerIndex", owner}, {"OwnerPartId", "-1"},
         {"Location.X", std::to_string(comment_at.first)}, {"Location.Y", std::to_string(comment_at.second)},
         {"FontID", "1"}, {"Text", comment}, {"Name", "Comment"}, {"UniqueID", unique_id()}});
    const std::string list = std::to_string(add({{"RECORD", "44"}, {"OwnerIndex", owner}}));
    add({{"RECORD", "45"}, {"OwnerIndex", list}, {"ModelName", footprint}, {"ModelType", "PCBLIB"},
         {"IsCurrent", "T"}, {"DatafileCount", "0"}});
    for (std::size_t i = 0; i < pins.size(); ++i) {
      const std::string number = std::to_string(i + 1);
      // The pin is stored at its body end; it connects 10 further in the way it points.
      static constexpr int kStepX[4] = {10, 0, -10, 0};
      static constexpr int kStepY[4] = {0, 10, 0, -10};
      const Pin& pin = pins[i];
      // The way it points, and its number shown or not; its name is never shown.
      const int conglomerate = pin.rotation | (numbered ? 16 : 0);
      add({{"RECORD", "2"}, {"OwnerIndex", owner}, {"OwnerPartId", "1"}, {"Designator", number}, {"Name", number},
           {"Location.X", std::to_string(pin.x - kStepX[pin.rotation])},
           {"Location.Y", std::to_string(pin.y - kStepY[pin.rotation])}, {"PinLength", "10"},
           {"PinConglomerate", std::to_string(conglomerate)}, {"Electrical", "4"}, {"UniqueID", unique_id()}});
    }
  }

  // A wire through the points in order.
  void wire(const std::vector<std::pair<int, int>>& points) {
    Fields fields{{"RECORD", "27"}, {"OwnerIndex", "0"}, {"LineWidth", "1"}, {"Color", "8388608"},
                  {"LocationCount", std::to_string(points.size())}};
    for (std::size_t i = 0; i < points.size(); ++i) {
      fields.emplace_back("X" + std::to_string(i + 1), std::to_string(points[i].first));
      fields.emplace_back("Y" + std::to_string(i + 1), std::to_string(points[i].second));
    }
    fields.emplace_back("UniqueID", unique_id());
    add(std::move(fields));
  }

  // A net label; its UniqueID.
  std::string label(const std::string& text, int x, int y) {
    std::string id = unique_id();
    add({{"RECORD", "25"}, {"OwnerIndex", "0"}, {"Location.X", std::to_string(x)}, {"Location.Y", std::to_string(y)},
         {"Color", "128"}, {"FontID", "1"}, {"Text", text}, {"UniqueID", id}});
    return id;
  }

  // A power port of `style` (2 a bar, 4 the ground sign) pointing `orientation` (1 up, 3 down).
  void power(const std::string& net, int x, int y, int style, int orientation) {
    add({{"RECORD", "17"}, {"OwnerIndex", "0"}, {"Style", std::to_string(style)}, {"Location.X", std::to_string(x)},
         {"Location.Y", std::to_string(y)}, {"Orientation", std::to_string(orientation)}, {"Color", "128"},
         {"Text", net}, {"ShowNetName", "T"}, {"FontID", "1"}, {"UniqueID", unique_id()}});
  }

  void port(const std::string& name, int io_type, int x, int y) {
    add({{"RECORD", "18"}, {"OwnerIndex", "0"}, {"Name", name}, {"IOType", std::to_string(io_type)},
         {"Style", "3"}, {"Location.X", std::to_string(x)}, {"Location.Y", std::to_string(y)}, {"Width", "40"},
         {"Height", "10"}, {"Color", "128"}, {"AreaColor", "8454143"}, {"TextColor", "128"}, {"FontID", "1"},
         {"UniqueID", unique_id()}});
  }

  // A sheet symbol placing `file` as `name`, 150 wide and 80 high with its top left corner at
  // (x, y), with an entry IN on its left and OUT on its right, both 40 below the top; its name
  // stands above it and its file name below.
  void sheet_symbol(const std::string& name, const std::string& file, int x, int y) {
    const std::string owner = std::to_string(add({{"RECORD", "15"}, {"OwnerIndex", "0"},
                                                   {"Location.X", std::to_string(x)}, {"Location.Y", std::to_string(y)},
                                                   {"XSize", "150"}, {"YSize", "80"}, {"LineWidth", "1"},
                                                   {"Color", "128"}, {"AreaColor", "8454016"}, {"IsSolid", "T"},
                                                   {"UniqueID", unique_id()}}));
    add({{"RECORD", "32"}, {"OwnerIndex", owner}, {"Location.X", std::to_string(x)},
         {"Location.Y", std::to_string(y + 2)}, {"Color", "8388608"}, {"FontID", "1"}, {"Text", name},
         {"UniqueID", unique_id()}});
    add({{"RECORD", "33"}, {"OwnerIndex", owner}, {"Location.X", std::to_string(x)},
         {"Location.Y", std::to_string(y - 90)}, {"Color", "8388608"}, {"FontID", "1"}, {"Text", file},
         {"UniqueID", unique_id()}});
    for (const auto& [entry, side, io_type] : {std::tuple{"IN", "0", "2"}, std::tuple{"OUT", "1", "1"}}) {
      add({{"RECORD", "16"}, {"OwnerIndex", owner}, {"Name", entry}, {"Side", side}, {"DistanceFromTop", "4"},
           {"IOType", io_type}, {"Style", "3"}, {"Color", "128"}, {"AreaColor", "8454143"}, {"TextColor", "128"},
           {"TextFontID", "1"}, {"UniqueID", unique_id()}});
    }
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

int save_sheet(const std::vector<Fields>& records, const std::filesystem::path& path, const std::string& unique_id = "") {
  norvex::core::CompoundFileTree tree;
  tree.add_stream("FileHeader", warehouse_stream(records, unique_id));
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

int write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    return 1;
  }
  return 0;
}

// The example board project: a two-channel filter. Top.SchDoc places Filter.SchDoc twice (as
// CH_A and CH_B) and holds the input header J1 (VCC, the two inputs, GND) and the output header
// J2, reached by the labelled nets OUT1 and OUT2. Each channel is an RC low pass: R1 from its
// port IN to its port OUT, C1 from OUT to the power net GND, which every sheet shares by name.
// Every part carries a footprint; each channel's parts take the channel's name after their own
// in their physical designators (R1_CH_A, C1_CH_B), so the board has six distinct ones. Every
// sheet and record carries a fixed UniqueID, so that a refactor can name each authored field:
// renames.csv renames the label OUT1 (and its net) to OUT_A, the net named by its compiled id.
// The board has no bus: a bus net holds no pin, and the refactor does not take a net without one.
int write_example_board(const std::filesystem::path& folder) {
  using Body = Sheet::Body;
  std::filesystem::create_directories(folder);
  if (int status = write_text(folder / "Example.PrjPcb",
                              "[Design]\r\nVersion=1.0\r\nHierarchyMode=0\r\n"
                              "ChannelDesignatorFormatString=$Component_$RoomName\r\n"
                              "[Document1]\r\nDocumentPath=Top.SchDoc\r\n"
                              "[Document2]\r\nDocumentPath=Filter.SchDoc\r\n");
      status != 0) {
    return status;
  }

  Sheet top("T", 900, 500, 4, 3);
  top.part("J1", "Header4", "Header 4", "HDR1X4", Body{Body::Shape::Box, 100, 240, 130, 320}, {100, 325}, {100, 225},
           {{140, 310, 0}, {140, 290, 0}, {140, 270, 0}, {140, 250, 0}}, true);
  top.wire({{140, 310}, {180, 310}, {180, 330}});
  top.power("VCC", 180, 330, 2, 1);
  top.wire({{140, 250}, {180, 250}, {180, 230}});
  top.power("GND", 180, 230, 4, 3);
  top.sheet_symbol("CH_A", "Filter.SchDoc", 320, 400);
  top.sheet_symbol("CH_B", "Filter.SchDoc", 320, 200);
  top.wire({{140, 290}, {270, 290}, {270, 360}, {320, 360}});
  top.wire({{140, 270}, {270, 270}, {270, 160}, {320, 160}});
  top.wire({{470, 360}, {670, 360}, {670, 280}, {720, 280}});
  top.wire({{470, 160}, {670, 160}, {670, 260}, {720, 260}});
  const std::string out1 = top.label("OUT1", 510, 360);
  top.label("OUT2", 510, 160);
  top.part("J2", "Header2", "Header 2", "HDR1X2", Body{Body::Shape::Box, 730, 250, 760, 290}, {730, 295}, {730, 235},
           {{720, 280, 2}, {720, 260, 2}}, true);
  if (int status = save_sheet(top.records(), folder / "Top.SchDoc", "TOPXMPLE"); status != 0) return status;

  Sheet filter("F", 700, 350, 3, 2);
  filter.port("IN", 2, 150, 230);
  filter.wire({{190, 230}, {270, 230}});
  filter.part("R1", "Resistor", "10k", "RES0603", Body{Body::Shape::Box, 280, 225, 320, 235}, {285, 240}, {285, 210},
              {{270, 230, 2}, {330, 230, 0}}, false);
  filter.wire({{330, 230}, {450, 230}});
  filter.port("OUT", 1, 450, 230);
  filter.part("C1", "Capacitor", "100n", "CAP0603", Body{Body::Shape::Plates, 320, 210, 340, 220}, {345, 218},
              {345, 204}, {{330, 230, 1}, {330, 200, 3}}, false);
  filter.power("GND", 330, 200, 4, 3);
  if (int status = save_sheet(filter.records(), folder / "Filter.SchDoc", "FLTXMPLE"); status != 0) return status;
  return write_text(folder / "renames.csv",
                    "owner_uid,object_uid,net_id,new_netname,resolved_name,new_value,old_value,field,object_kind,"
                    "source_file,project\r\n"
                    "," + out1 + ",8c553621-8cc6-5b16-8f32-5c4bcfbbc2da,OUT_A,OUT1,OUT_A,OUT1,Text,net_label,Top.SchDoc,"
                    "Example.PrjPcb\r\n");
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
