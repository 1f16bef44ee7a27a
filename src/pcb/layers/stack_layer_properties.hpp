#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pcb/layers/layers.hpp"

namespace norvex::pcb {

// One layer of a board's layer stack: the properties its family keys carried in the board's
// property record, unparsed, and where it came from. Every text is a view of that record's
// text, which must outlive the layer.

// A key of a stack family (V9_STACK_LAYER3_COPTHICK): the whole key, the field after the prefix,
// the index and the optional underscore (COPTHICK), and the value as stored.
struct StackProperty {
  std::string_view key;
  std::string_view field;
  std::string_view value;

  bool operator==(const StackProperty&) const = default;
};

// A property whose field ends with "CONTEXT" (and is longer than that), with the name before it.
struct ContextProperty {
  StackProperty property;
  std::string_view name;
};

enum class StackLayerKind : std::uint8_t { V9Layer = 0, V8Layer = 1, LegacyCopper = 2, LegacyDielectric = 3 };

struct StackLayer {
  std::vector<StackProperty> properties;
  std::vector<ContextProperty> context_properties;
  std::uint64_t ordinal = 0;  // position in the stack's layer list
  std::uint32_t index = 0;    // the number in the layer's keys (legacy: the copper layer's number)
  StackLayerKind kind = StackLayerKind::V9Layer;
};

// The role of a layer in the stack. Codes 0, 1, 2 and 15 to 20 come only from stack-layer type
// GUIDs and carry the number of their code as their name.
enum class StackLayerRole : std::uint8_t {
  TypeRole0 = 0,
  TypeRole1 = 1,
  TypeRole2 = 2,
  Overlay = 3,
  Paste = 4,
  MechanicalLayer = 5,
  SolderMask = 6,
  Copper = 7,
  SurfaceFinish = 8,
  Dielectric = 9,
  Plating = 10,
  Misc = 11,
  Mark = 12,
  Drill = 13,
  KeepoutLayer = 14,
  TypeRole15 = 15,
  TypeRole16 = 16,
  TypeRole17 = 17,
  TypeRole18 = 18,
  TypeRole19 = 19,
  TypeRole20 = 20,
  Unclassified = 21,
};

// Blank texts: ASCII blanks are tab, LF, FF, CR and space; wide blanks are 0x09-0x0D,
// 0x1C-0x1F, 0x20 and 0xA0.
bool is_blank_text(std::string_view text);
std::string_view trim_wide_blanks(std::string_view text);

// The first property whose field equals `field` ignoring ASCII case; later ones are never read.
const StackProperty* find_stack_property(const std::vector<StackProperty>& properties, std::string_view field);
// The LAYERID rule applied to a property list: blanks and NULs trimmed, an integer 0..2^32-1.
std::optional<std::uint32_t> layer_id_of(const std::vector<StackProperty>& properties);
// The USEDBYPRIMS flag of a property list.
std::optional<bool> used_by_primitives_of(const std::vector<StackProperty>& properties);

std::optional<std::uint32_t> stack_layer_layer_id(const StackLayer& layer);
std::optional<bool> stack_layer_used_by_primitives(const StackLayer& layer);
std::optional<std::int32_t> stack_layer_dielectric_type(const StackLayer& layer);
std::optional<std::uint32_t> stack_layer_copper_thickness(const StackLayer& layer);
std::optional<std::uint32_t> stack_layer_dielectric_height(const StackLayer& layer);
std::optional<std::string_view> stack_layer_type_id(const StackLayer& layer);

// The index 0..26 of a stack-layer type GUID (in braces or not, any ASCII case).
inline constexpr std::size_t kStackTypeCount = 27;
std::optional<std::uint8_t> stack_type_index(std::string_view text);
std::string_view stack_type_guid(std::uint8_t index);
StackLayerRole stack_type_role(std::uint8_t index);

std::optional<PcbLayer> stack_layer_legacy_layer(const StackLayer& layer);
std::optional<LayerReference> stack_layer_reference(const StackLayer& layer);
StackLayerRole stack_layer_role(const StackLayer& layer);
StackLayerRole role_of_layer_reference(const LayerReference& reference);

// The properties of one key family, grouped by index in the order they were added.
using FamilyMap = std::unordered_map<std::uint32_t, std::vector<StackProperty>>;
void push_family_property(FamilyMap& map, std::uint32_t index, StackProperty property);
std::vector<std::pair<std::uint32_t, std::vector<StackProperty>>> sorted_family_entries(FamilyMap&& map);

}  // namespace norvex::pcb
