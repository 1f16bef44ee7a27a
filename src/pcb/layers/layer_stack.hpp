#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pcb/layers/layers.hpp"
#include "pcb/layers/stack_layer_properties.hpp"

namespace norvex::pcb {

// A board's layer stack, read from the keys of its first Board6 property record, written side
// by side by three generations: V9 keys, V8 keys and untagged numbered keys. Every text is a
// view of that record's text.

// The key families, in the order the collector tries them.
enum class StackFamily : std::uint8_t {
  V9StackLayers,  // "V9_STACK_LAYER", underscore after the index required
  V8Layers,       // "LAYER_V8_"
  LegacyLayers,   // "LAYER"
  V9CacheLayers,  // "V9_CACHE_LAYER", underscore required
  V9Substacks,    // "V9_SUBSTACK", underscore required
  Substacks,      // "SUBSTACK", underscore required
  V8Substacks,    // "LAYERSUBSTACK_V8_"
  LayerPairs,     // "LAYERPAIR"
};
inline constexpr std::size_t kStackFamilyCount = 8;

enum class StackSource : std::uint8_t { V9 = 0, V8 = 1, Fallback = 2, None = 3 };

// A value of the stack with where it came from; the text is the raw value (empty for None).
struct SourcedText {
  StackSource source = StackSource::None;
  std::string_view text;

  bool operator==(const SourcedText&) const = default;
};

inline constexpr std::size_t kMasterSuffixCount = 6;   // ID NAME STYLE SHOWTOPDIELECTRIC SHOWBOTTOMDIELECTRIC ISFLEX
inline constexpr std::size_t kV8OnlyKeyCount = 9;

struct MasterSlots {
  std::array<std::optional<std::string_view>, kMasterSuffixCount> values;
};

// What the collector gathers from one record.
struct LayerStackInput {
  MasterSlots v9;
  MasterSlots v8;
  std::array<std::optional<std::string_view>, kV8OnlyKeyCount> v8_only;
  std::array<FamilyMap, kStackFamilyCount> families;
  bool v9_layers_seen = false;
  bool v8_layers_seen = false;
  bool legacy_layers_seen = false;
};

struct CacheLayer {
  std::vector<StackProperty> properties;
  std::uint32_t index = 0;
};

enum class SubstackFamily : std::uint8_t { V9Substack = 0, PlainSubstack = 1, LayerSubstackV8 = 2, None = 3 };

struct Substack {
  std::vector<StackProperty> properties;
  std::string_view id;  // raw value of the first ID property of the creating record, or empty
  std::uint32_t index = 0;
  SubstackFamily family = SubstackFamily::None;
};

// One per sub-stack record read; the position is absent when the record's ID repeated an
// earlier one and was merged into it.
struct SubstackRecord {
  std::optional<std::uint64_t> position;
  std::string_view id;

  bool operator==(const SubstackRecord&) const = default;
};

struct LayerPairSubstack {
  StackProperty property;
  std::uint32_t number = 0;
};

struct LayerPair {
  std::vector<StackProperty> properties;
  std::vector<LayerPairSubstack> substacks;
  std::uint32_t index = 0;
};

struct LayerStack {
  std::vector<StackLayer> layers;
  std::vector<CacheLayer> cache_layers;
  std::vector<Substack> substacks;
  std::vector<SubstackRecord> substack_records;
  std::vector<LayerPair> layer_pairs;
  SourcedText id;
  SourcedText name;
  SourcedText style;
  SourcedText show_top_dielectric;
  SourcedText show_bottom_dielectric;
  SourcedText is_flex;
  SourcedText stack_type;
  SourcedText roughness_type;
  SourcedText roughness_factor_sr;
  SourcedText roughness_factor_rf;
  SourcedText realistic_ratio;
  SourcedText copper_resistance;
  SourcedText via_plating_thickness;
  SourcedText ambient_temperature;
  SourcedText temperature_rise;
  StackSource layer_source = StackSource::None;
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> by_layer_id;
  std::unordered_map<PcbLayer, std::vector<std::size_t>, PcbLayerHash> by_layer;
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_id;
  std::unordered_map<std::uint32_t, std::size_t> cache_index;
  SubstackFamily substack_family = SubstackFamily::None;
};

// Sorts one (key, value) pair of the record into the input, or ignores it.
void collect_layer_stack_property(LayerStackInput& input, std::string_view key, std::string_view value);

struct FamilyKeySplit {
  enum class Outcome : std::uint8_t { Matched, BadIndex, NoMatch };
  Outcome outcome = Outcome::NoMatch;
  std::uint32_t index = 0;
  std::string_view field;
};
FamilyKeySplit split_family_key(std::string_view key, std::string_view prefix, bool underscore_required);
bool take_master_stack_property(MasterSlots& slots, std::string_view suffix, std::string_view value);

LayerStack build_layer_stack(LayerStackInput&& input);
// The stack of a board property record's text: every pair, split with line breaks trimmed and
// without Unicode companions, offered to the collector in order, then built.
LayerStack read_layer_stack(std::string_view record_text);
std::vector<StackLayer> stack_layers_from_family(FamilyMap&& map, StackLayerKind kind);

struct BuiltSubstacks {
  std::vector<Substack> substacks;
  std::vector<SubstackRecord> records;
  SubstackFamily family = SubstackFamily::None;
};
BuiltSubstacks build_substacks(FamilyMap&& v9_substacks, FamilyMap&& substacks, FamilyMap&& v8_substacks);
std::vector<LayerPair> build_layer_pairs(FamilyMap&& layer_pairs);

}  // namespace norvex::pcb
