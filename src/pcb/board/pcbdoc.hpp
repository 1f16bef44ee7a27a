#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "pcb/layers/board_layer_table.hpp"
#include "pcb/models/model_streams.hpp"
#include "pcb/streams/ole_inventory.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/records/primitive_frames.hpp"
#include "pcb/streams/via_structure.hpp"
#include "pcb/records/record_reader.hpp"
#include "pcb/streams/sections.hpp"
#include "pcb/streams/side_sections.hpp"

namespace norvex::pcb {

// A board document: an index of views into the streams of its inventory, which the document
// shares so that every view stays valid as long as the document lives. Nothing is copied or
// decoded while parsing; primitives are decoded and side sections parsed when asked for.
//
// Reading is lenient: a missing section is absent, and a section keeps the records before the
// first one that cannot be read. Each section counts the Data bytes left unread because of such
// a record (`unreadable_bytes`, 0 for an intact section), so that callers can report damage.

// The counted primitive sections, in reading order.
enum class PrimitiveSection : std::uint8_t {
  Tracks6,
  Arcs6,
  Pads6,
  Vias6,
  Texts6,
  Fills6,
  Regions6,
  BoardRegions,
  ShapeBasedRegions6,
  ComponentBodies6,
  ShapeBasedComponentBodies6,
};
inline constexpr std::size_t kPrimitiveSectionCount = 11;
std::string_view primitive_section_name(PrimitiveSection section);

enum class PropertySectionKind : std::uint8_t { Board6, Components6, Nets6, Classes6, Polygons6 };
inline constexpr std::size_t kPropertySectionCount = 5;
std::string_view property_section_name(PropertySectionKind kind);

struct CountedSection {
  PrimitiveSection section;
  std::string_view header;
  std::string_view data;
  std::uint32_t record_count = 0;
  PrimitiveFrameIndex frames;
  std::uint64_t unreadable_bytes = 0;
};

struct PropertyRecord {
  std::string_view bytes;    // length prefix and payload
  std::string_view payload;
  std::string_view text;     // the payload without a final NUL: the record's property text
  std::uint64_t offset = 0;  // of the length prefix
};

struct PropertySection {
  PropertySectionKind section;
  std::string_view header;
  std::string_view data;
  std::uint32_t record_count = 0;
  std::vector<PropertyRecord> records;
  std::uint64_t unreadable_bytes = 0;
};

struct RuleRecord {
  std::string_view bytes;  // leader, length prefix and payload
  std::string_view leader;
  std::string_view payload;
  std::string_view text;
  std::uint64_t offset = 0;  // of the leader
};

struct RulesSection {
  std::string_view header;
  std::string_view data;
  std::uint32_t record_count = 0;
  std::vector<RuleRecord> records;  // records with an empty payload removed
  std::uint64_t unreadable_bytes = 0;
};

struct DifferentialPairsSection {
  std::string_view header;
  std::string_view data;
  std::uint32_t record_count = 0;
  std::vector<FramedSubrecord> records;
  std::uint64_t unreadable_bytes = 0;
};

class PcbDocument {
 public:
  explicit PcbDocument(std::shared_ptr<const OleInventory> inventory);

  const OleInventory& inventory() const { return *inventory_; }
  const std::shared_ptr<const OleInventory>& shared_inventory() const { return inventory_; }

  // The section of a kind, or nothing when the board lacks it.
  const CountedSection* primitive_section(PrimitiveSection section) const;
  const PropertySection* property_section(PropertySectionKind kind) const;

  // Side sections, opened and parsed on first use and then kept; nothing when absent.
  const CornerRadiusChamferRecords* corner_radius_chamfer() const;
  const SideSectionRecords* custom_shapes() const;
  const SideSectionRecords* extended_primitive_information() const;
  const WideStringsTable* wide_strings_table() const;
  const std::vector<ViaStructureDefinition>* via_structure_definitions() const;
  const std::vector<ViaStructureLink>* via_structure_links() const;

  std::vector<CountedSection> primitive_sections;
  std::vector<PropertySection> property_sections;
  std::optional<BoardLayerStack> layer_stack;
  std::optional<RulesSection> rules;
  std::optional<DifferentialPairsSection> differential_pairs;
  std::optional<SideSection> wide_strings;
  ModelStreams models;

 private:
  template <class T>
  struct LazySection {
    std::optional<std::optional<SideSection>> opened;
    std::optional<T> parsed;
  };
  template <class T>
  const T* lazily(LazySection<T>& slot, std::optional<SideSection> (*open)(const OleInventory&),
                  T (*parse)(const SideSection&)) const;

  std::shared_ptr<const OleInventory> inventory_;
  mutable LazySection<CornerRadiusChamferRecords> corner_radius_chamfer_;
  mutable LazySection<SideSectionRecords> custom_shapes_;
  mutable LazySection<SideSectionRecords> extended_primitive_information_;
  mutable std::optional<WideStringsTable> wide_strings_parsed_;
  mutable LazySection<std::vector<ViaStructureDefinition>> via_structure_definitions_;
  mutable LazySection<std::vector<ViaStructureLink>> via_structure_links_;
};

// Indexes a board's sections. Damaged content ends a section's records instead of failing;
// the only error is running out of memory for an index.
PcbResult<PcbDocument> parse_pcbdoc(std::shared_ptr<const OleInventory> inventory);

}  // namespace norvex::pcb
