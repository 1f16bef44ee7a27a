#pragma once

// Boards for tests and benchmarks. The program itself never writes boards; these exist so that
// board readers and footprint extraction can be exercised on files whose content is known.
// `BoardBuilder` puts a board together record by record, as its sections store them;
// `write_board` writes one from a description of the footprints placed on it.
//
// Each component is described as its footprint sits in a library (top side, rotation 0,
// coordinates relative to its origin) together with where it is placed. The writer moves every
// primitive onto the board: mirrored for the bottom side (y negated, angles negated, layers
// exchanged with their opposite-side partners), turned by whole quarter turns and moved to the
// origin. Extraction run on the written board is expected to give back the description.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pcb/layers/layers.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/pcblib/authored_footprint.hpp"
#include "pcb/primitives/region.hpp"
#include "pcb/streams/ole_inventory.hpp"

namespace norvex::pcb::testing {

// The shape a custom-shape Pad draws on one layer, in footprint coordinates. On the board it is
// a Region of the Pad's component that names the Pad by its 1-based board index (PADINDEX).
struct PadShapeRegion {
  std::size_t pad = 0;  // position of the Pad among the component's primitives
  PcbLayer layer;
  std::vector<primitives::RegionPoint> outline;
};

struct BoardComponent {
  std::string pattern;         // PATTERN: the footprint's name
  std::string source_library;  // SOURCEFOOTPRINTLIBRARY, left out when empty
  std::string designator;
  std::int32_t x = 0;  // origin, internal units
  std::int32_t y = 0;
  int quarter_turns = 0;  // rotation in steps of 90 degrees counter-clockwise
  bool bottom = false;
  std::string height;       // HEIGHT, left out when empty
  std::string description;  // FOOTPRINTDESCRIPTION, left out when empty
  // In footprint coordinates. The identity and pad unique ID of each primitive are not used.
  std::vector<pcblib::SourceFreePrimitive> primitives;
  std::vector<PadShapeRegion> pad_shapes;
};

// An embedded 3D model of the board; bodies refer to it by `id`.
struct BoardModel {
  std::string id;  // "{0A1B2C3D-...}"
  std::string name;
  std::uint32_t checksum = 0;
  std::string content;  // stored zlib-compressed under Models/{n}
};

struct BoardDescription {
  std::vector<BoardComponent> components;
  // Primitives no component owns, in board coordinates.
  std::vector<pcblib::SourceFreePrimitive> free_primitives;
  // Mechanical layer numbers (1 to 16) that exchange places on the bottom side.
  std::vector<std::pair<std::uint8_t, std::uint8_t>> mechanical_pairs;
  std::vector<BoardModel> models;
  // Streams written last, as given, replacing a stream of the same path: side sections and
  // damaged content that the description has no words for.
  std::vector<std::pair<std::string, std::string>> extra_streams;
};

// The compound-file bytes of the board, or the error of the first primitive that cannot be
// written.
PcbResult<std::string> write_board(const BoardDescription& board);

// A board being put together: the records of each section in order with their count, and
// streams given as they are. Each section becomes its Header stream (the count) and its Data
// stream (the records).
class BoardBuilder {
 public:
  // Appends a component record (its property text, without the leading "|" or the NUL) and
  // returns its index.
  std::uint16_t component(std::string_view properties);
  // Appends a primitive record with its owning component set, or with none.
  void primitive(std::string_view section, std::string record, std::uint16_t owner);
  void unowned(std::string_view section, std::string record) { primitive(section, std::move(record), 0xFFFF); }
  // Appends a record as it is.
  void append(std::string_view section, std::string_view record);
  // Makes the section present, with no records unless some were appended.
  void add_section(std::string_view section) { sections_[std::string(section)]; }
  // The number of records appended to a section so far.
  std::uint32_t count(std::string_view section) const;
  // A stream as it is, written after the sections: its path replaces a section's stream.
  void stream(std::string path, std::string bytes) { extra_[std::move(path)] = std::move(bytes); }

  std::shared_ptr<const OleInventory> inventory() const;
  PcbResult<std::string> compound_file() const;

 private:
  struct Section {
    std::string data;
    std::uint32_t count = 0;
  };
  std::map<std::string, Section, std::less<>> sections_;
  std::map<std::string, std::string> extra_;
};

// Names the owning component in a primitive record's header: bytes 7 and 8 of the main
// payload (the fifth subrecord of a Pad, the first of every other kind).
void set_record_owner(std::string& record, std::uint16_t component);

// Where a footprint point lands on the board, and a footprint angle or layer.
std::pair<std::int32_t, std::int32_t> board_point(const BoardComponent& component, std::int32_t x, std::int32_t y);
double board_angle(const BoardComponent& component, double angle);
LayerReference board_layer(const BoardDescription& board, const BoardComponent& component,
                           const LayerReference& layer);

}  // namespace norvex::pcb::testing
