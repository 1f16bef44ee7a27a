// Fuzz target: a board's streams cut from the input, parsed as a board document with every
// section, side section and property record read; property records must write back unchanged.
//
// Input: a run of chunks, each one byte choosing a stream path, a little-endian u16 length and
// that many bytes (cut at the end of the input).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "pcb/streams/fuzz_streams.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/board/board_records.hpp"
#include "pcb/records/text_codec.hpp"

namespace {

using namespace norvex::pcb;

constexpr std::array<std::string_view, 24> kSections = {
    "Tracks6",  "Arcs6",        "Pads6",          "Vias6",        "Texts6",           "Fills6",
    "Regions6", "BoardRegions", "ShapeBasedRegions6", "ComponentBodies6", "ShapeBasedComponentBodies6",
    "Board6",   "Components6",  "Nets6",          "Classes6",     "Polygons6",        "Rules6",
    "DifferentialPairs6", "WideStrings6", "CornerRadiusChamfer", "CustomShapes", "ExtendedPrimitiveInformation",
    "Models",   "ModelsNoEmbed"};

void check_property_text(std::string_view text) {
  const PropertyPairs pairs = decode_property_text(text);
  if (encode_property_text(pairs, text, true) != text.substr(0, text.find('\0'))) std::abort();
  (void)encode_property_text(pairs, std::nullopt, false);
  (void)class_members(text);
  (void)record_name_property(text);
  (void)rotation_property(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto inventory = norvex::pcb::fuzzing::inventory_from_chunks(input, kSections);

  auto document = parse_pcbdoc(inventory);
  if (!document) return 0;
  for (const CountedSection& section : document->primitive_sections) {
    for (const PrimitiveFrame frame : section.frames) {
      if (frame.offset + frame.bytes.size() > section.data.size()) std::abort();
    }
  }
  for (const PropertySection& section : document->property_sections) {
    for (const PropertyRecord& record : section.records) check_property_text(record.text);
  }
  if (document->rules) {
    for (const RuleRecord& rule : document->rules->records) {
      const RecordPropertyMap map = index_record_properties(rule.payload);
      for (const auto& [key, value] : map.fields) (void)parse_rule_number(value);
    }
  }
  (void)document->corner_radius_chamfer();
  if (const auto* shapes = document->custom_shapes()) {
    for (const SideSectionRecord& record : shapes->records) check_property_text(record.text);
  }
  (void)document->extended_primitive_information();
  if (const auto* strings = document->wide_strings_table()) {
    for (const WideStringEntry& entry : strings->entries) (void)decode_utf16le_lossy(entry.string);
  }
  return 0;
}
