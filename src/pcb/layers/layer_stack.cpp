/*
 * Reads a board's layer stack in two passes. The first sorts each key and value of the record by
 * key, into master slots or one of eight numbered key families. The second decides which
 * generation supplies each part, builds the layers, sub-stacks and layer pairs, and then fills
 * maps that hold positions in the finished vectors. The second pass moves the family maps out of
 * its input, so one input can be built once. The result keeps views, so the record text must
 * outlive the stack.
 */
#include "pcb/layers/layer_stack.hpp"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "core/unicode_text.hpp"
#include "pcb/records/property_text.hpp"
#include "pcb/records/property_values.hpp"

namespace norvex::pcb {
namespace {

// Without the underscore requirement one underscore after the digits is still skipped, so
// LAYER_V8_3NAME and LAYER_V8_3_NAME both give the field NAME.
struct FamilySpec {
  std::string_view prefix;
  bool underscore_required;
};

// The order is that of StackFamily, and the collector and build_layer_stack use the positions as
// plain numbers, so all must change together. LAYER does not swallow the longer prefixes that
// begin with it, because a digit must follow the prefix directly.
constexpr std::array<FamilySpec, kStackFamilyCount> kFamilies = {{
    {"V9_STACK_LAYER", true},
    {"LAYER_V8_", false},
    {"LAYER", false},
    {"V9_CACHE_LAYER", true},
    {"V9_SUBSTACK", true},
    {"SUBSTACK", true},
    {"LAYERSUBSTACK_V8_", false},
    {"LAYERPAIR", false},
}};

// The position of a suffix is its slot in MasterSlots, so this list and MasterSlot must keep the
// same order.
constexpr std::array<std::string_view, kMasterSuffixCount> kMasterSuffixes = {
    "ID", "NAME", "STYLE", "SHOWTOPDIELECTRIC", "SHOWBOTTOMDIELECTRIC", "ISFLEX"};
enum MasterSlot : std::size_t { kId, kName, kStyle, kShowTop, kShowBottom, kIsFlex };

constexpr std::string_view kV9MasterPrefix = "V9_MASTERSTACK_";
// Unlike the V9 prefix this one has no closing underscore: in LAYERMASTERSTACK_V8NAME the suffix
// starts right after the 8.
constexpr std::string_view kV8MasterPrefix = "LAYERMASTERSTACK_V8";
// build_layer_stack copies these values out by position, 0 for TYPE to 8 for TEMPERATURERISE, so a
// reordering here must be made there too.
constexpr std::array<std::string_view, kV8OnlyKeyCount> kV8OnlySuffixes = {
    "TYPE",           "ROUGHNESSTYPE",      "ROUGHNESSFACTORSR",   "ROUGHNESSFACTORRF", "REALISTICRATIO",
    "COPPERRESISTANCE", "VIAPLATINGTHICKNESS", "AMBIENTTEMPERATURE", "TEMPERATURERISE"};

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && core::ascii_equal_ignore_case(text.substr(0, prefix.size()), prefix);
}

std::vector<ContextProperty> context_properties_of(const std::vector<StackProperty>& properties) {
  std::vector<ContextProperty> out;
  for (const StackProperty& p : properties) {
    // CONTEXT has 7 letters, and at least one must stand before it: COPCONTEXT gives the name COP,
    // while a field that is just CONTEXT is skipped.
    if (p.field.size() > 7 && core::ascii_ends_with_ignore_case(p.field, "CONTEXT")) {
      out.push_back({p, p.field.substr(0, p.field.size() - 7)});
    }
  }
  return out;
}

// A blank V9 value counts as missing and lets V8 in; when both are blank the source is None.
SourcedText non_blank(const std::optional<std::string_view>& v9, const std::optional<std::string_view>& v8) {
  if (v9 && !is_blank_text(*v9)) return {StackSource::V9, *v9};
  if (v8 && !is_blank_text(*v8)) return {StackSource::V8, *v8};
  return {};
}

// What counts is whether the text parses, not what it says: a V9 "false" is kept, while an
// unreadable V9 "maybe" gives way to a readable V8 value. The raw text is returned, not the parsed
// flag.
SourcedText readable_flag(const std::optional<std::string_view>& v9, const std::optional<std::string_view>& v8) {
  if (v9 && parse_property_bool(*v9)) return {StackSource::V9, *v9};
  if (v8 && parse_property_bool(*v8)) return {StackSource::V8, *v8};
  return {};
}

// A blank value that is present still reports V8 here, unlike in non_blank.
SourcedText v8_only(const std::optional<std::string_view>& value) {
  if (value) return {StackSource::V8, *value};
  return {};
}

// The copper layers of the legacy keys, linked top-down by their NEXT properties.
std::vector<std::uint32_t> legacy_chain(const FamilyMap& legacy, bool& cycled) {
  std::vector<std::uint32_t> chain;
  std::unordered_set<std::uint64_t> visited;
  // The walk starts at layer 1 even if the record has no LAYER1 keys, so the chain has at least
  // one entry.
  std::uint64_t n = 1;
  cycled = false;
  // Only 1 to 32 and 39 to 54 are copper numbers. A NEXT of 0, 33 or 60 ends the chain at the
  // layer that named it.
  while ((n >= 1 && n <= 32) || (n >= 39 && n <= 54)) {
    // A layer met twice discards the whole walk: 1 to 2 to 1 yields the fixed pair 1 and 32, and
    // the flag tells the caller to drop the properties as well.
    if (!visited.insert(n).second) {
      cycled = true;
      return {1, 32};
    }
    chain.push_back(static_cast<std::uint32_t>(n));
    // Layer 32 ends the chain before its own NEXT is looked at, so a link from 32 back to 1 is not
    // taken for a cycle.
    if (n == 32) break;
    // The layer was added before this lookup, so one that is only named by a NEXT, with no keys of
    // its own, still belongs to the chain.
    const auto entry = legacy.find(static_cast<std::uint32_t>(n));
    if (entry == legacy.end() || entry->second.empty()) break;
    const StackProperty* next = find_stack_property(entry->second, "NEXT");
    if (next == nullptr) break;
    std::string_view text = next->value;
    const auto drop = [](char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == '\0'; };
    while (!text.empty() && drop(text.front())) text.remove_prefix(1);
    while (!text.empty() && drop(text.back())) text.remove_suffix(1);
    const auto value = parse_property_integer(text);
    // Negative numbers must be refused before the cast, which would turn them into huge unsigned
    // ones.
    if (!value || *value < 0 || *value > 0xFFFFFFFFll) break;
    n = static_cast<std::uint64_t>(*value);
  }
  return chain;
}

// Gives every copper layer but the last a dielectric below it with the same index: the chain 1, 2,
// 32 becomes five layers with indexes 1, 1, 2, 2, 32.
std::vector<StackLayer> legacy_layers(FamilyMap&& legacy) {
  bool cycled = false;
  const std::vector<std::uint32_t> chain = legacy_chain(legacy, cycled);
  std::vector<StackLayer> layers;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    std::vector<StackProperty> properties;
    if (!cycled) {
      const auto entry = legacy.find(chain[i]);
      // Moving the entry is possible because a chain that did not cycle names each layer once.
      if (entry != legacy.end()) properties = std::move(entry->second);
    }
    StackLayer copper;
    StackLayer dielectric;
    for (const StackProperty& p : properties) {
      (starts_with_ignoring_case(p.field, "DIEL") ? dielectric : copper).properties.push_back(p);
    }
    copper.index = chain[i];
    copper.kind = StackLayerKind::LegacyCopper;
    copper.ordinal = layers.size();
    layers.push_back(std::move(copper));
    // The last copper layer has nothing below it, so the DIEL fields collected for it are dropped
    // here.
    if (i + 1 == chain.size()) break;
    dielectric.index = chain[i];
    dielectric.kind = StackLayerKind::LegacyDielectric;
    dielectric.ordinal = layers.size();
    layers.push_back(std::move(dielectric));
  }
  return layers;
}

// A missing ID and an empty one look the same to build_substacks, which therefore merges such
// records.
std::string_view first_id(const std::vector<StackProperty>& properties) {
  const StackProperty* p = find_stack_property(properties, "ID");
  return p == nullptr ? std::string_view{} : p->value;
}

}  // namespace

// Splits "V9_STACK_LAYER03_x" into index 3 and field "x". The outcome stays NoMatch until prefix,
// digits and a non-empty field have been found.
FamilyKeySplit split_family_key(std::string_view key, std::string_view prefix, bool underscore_required) {
  FamilyKeySplit out;
  if (!starts_with_ignoring_case(key, prefix)) return out;
  std::size_t i = prefix.size();
  while (i < key.size() && core::is_ascii_digit(key[i])) ++i;
  const std::string_view digits = key.substr(prefix.size(), i - prefix.size());
  if (digits.empty() || i == key.size()) return out;
  if (key[i] == '_') {
    ++i;
  } else if (underscore_required) {
    return out;
  }
  out.field = key.substr(i);
  if (out.field.empty()) return out;
  const auto value = parse_property_integer(digits);
  // An index that is too large is told apart from a key of another family, because the collector
  // must still mark the family as seen. 4294967295 is the last index that matches.
  if (!value || *value > 0xFFFFFFFFll) {
    out.outcome = FamilyKeySplit::Outcome::BadIndex;
    return out;
  }
  out.outcome = FamilyKeySplit::Outcome::Matched;
  out.index = static_cast<std::uint32_t>(*value);
  return out;
}

// A repeated key overwrites its slot, so the last value wins. False means the suffix is not
// listed, and the slots are untouched.
bool take_master_stack_property(MasterSlots& slots, std::string_view suffix, std::string_view value) {
  for (std::size_t i = 0; i < kMasterSuffixes.size(); ++i) {
    if (core::ascii_equal_ignore_case(suffix, kMasterSuffixes[i])) {
      slots.values[i] = value;
      return true;
    }
  }
  return false;
}

void collect_layer_stack_property(LayerStackInput& input, std::string_view key, std::string_view value) {
  if (starts_with_ignoring_case(key, kV9MasterPrefix)) {
    // An unlisted suffix goes on to the family loop and is ignored there, since no family prefix
    // followed by a digit fits such a key.
    if (take_master_stack_property(input.v9, key.substr(kV9MasterPrefix.size()), value)) return;
  } else if (starts_with_ignoring_case(key, kV8MasterPrefix)) {
    const std::string_view suffix = key.substr(kV8MasterPrefix.size());
    if (take_master_stack_property(input.v8, suffix, value)) return;
    for (std::size_t i = 0; i < kV8OnlySuffixes.size(); ++i) {
      if (core::ascii_equal_ignore_case(suffix, kV8OnlySuffixes[i])) {
        input.v8_only[i] = value;
        return;
      }
    }
  }
  for (std::size_t f = 0; f < kFamilies.size(); ++f) {
    const FamilyKeySplit split = split_family_key(key, kFamilies[f].prefix, kFamilies[f].underscore_required);
    if (split.outcome == FamilyKeySplit::Outcome::NoMatch) continue;
    // The flags are set for a BadIndex too, so a record whose V9 indexes are all too large still
    // selects V9, with no layers.
    if (f == 0) input.v9_layers_seen = true;
    if (f == 1) input.v8_layers_seen = true;
    if (f == 2) input.legacy_layers_seen = true;
    if (split.outcome == FamilyKeySplit::Outcome::Matched) {
      push_family_property(input.families[f], split.index, StackProperty{key, split.field, value});
    }
    return;
  }
}

// Walks the family by ascending index, whatever the order in the record. The ordinal is the
// position without gaps, while the index is the number from the key: keys 2 and 7 get ordinals 0
// and 1.
std::vector<StackLayer> stack_layers_from_family(FamilyMap&& map, StackLayerKind kind) {
  std::vector<StackLayer> layers;
  for (auto& [index, properties] : sorted_family_entries(std::move(map))) {
    StackLayer layer;
    // This has to come before the move on the next line, which takes the properties away.
    layer.context_properties = context_properties_of(properties);
    layer.properties = std::move(properties);
    layer.ordinal = layers.size();
    layer.index = index;
    layer.kind = kind;
    layers.push_back(std::move(layer));
  }
  return layers;
}

// Uses the first family that has entries and ignores the others completely; nothing is combined
// across families.
BuiltSubstacks build_substacks(FamilyMap&& v9_substacks, FamilyMap&& substacks, FamilyMap&& v8_substacks) {
  BuiltSubstacks out;
  FamilyMap* chosen = nullptr;
  if (!v9_substacks.empty()) {
    chosen = &v9_substacks;
    out.family = SubstackFamily::V9Substack;
  } else if (!substacks.empty()) {
    chosen = &substacks;
    out.family = SubstackFamily::PlainSubstack;
  } else if (!v8_substacks.empty()) {
    chosen = &v8_substacks;
    out.family = SubstackFamily::LayerSubstackV8;
  } else {
    return out;
  }
  std::unordered_map<std::string_view, std::size_t> by_key;
  for (auto& [index, properties] : sorted_family_entries(std::move(*chosen))) {
    const std::string_view id = first_id(properties);
    const auto [it, inserted] = by_key.try_emplace(trim_wide_blanks(id), out.substacks.size());
    if (!inserted) {
      // A repeated ID replaces the whole property list, not single fields, while the id and index
      // of the first record stay.
      out.substacks[it->second].properties = std::move(properties);
      out.records.push_back({std::nullopt, id});
      continue;
    }
    // The size is the position of the sub-stack about to be added, so the record must be written
    // before the push.
    out.records.push_back({out.substacks.size(), id});
    out.substacks.push_back(Substack{std::move(properties), id, index, out.family});
  }
  return out;
}

std::vector<LayerPair> build_layer_pairs(FamilyMap&& layer_pairs) {
  std::vector<LayerPair> out;
  for (auto& [index, properties] : sorted_family_entries(std::move(layer_pairs))) {
    std::map<std::uint32_t, StackProperty> candidates;
    for (const StackProperty& p : properties) {
      if (p.field.size() <= 9 || !starts_with_ignoring_case(p.field, "SUBSTACK_")) continue;
      const std::string_view digits = p.field.substr(9);
      if (!std::all_of(digits.begin(), digits.end(), core::is_ascii_digit)) continue;
      const auto n = parse_property_integer(digits);
      if (!n || *n > 0xFFFFFFFFll) continue;
      // The map sorts by number and a later spelling of the same number replaces the earlier one:
      // after SUBSTACK_2=old, SUBSTACK_02=new leaves "new".
      candidates.insert_or_assign(static_cast<std::uint32_t>(*n), p);
    }
    LayerPair pair;
    std::unordered_set<std::string_view> kept;
    for (const auto& [n, p] : candidates) {
      const std::string_view trimmed = trim_wide_blanks(p.value);
      // Of equal references the lowest number is kept. With 0=B, 1=A, 2 blank and 3=" A", only 0
      // and 1 remain.
      if (trimmed.empty() || !kept.insert(trimmed).second) continue;
      pair.substacks.push_back({p, n});
    }
    pair.properties = std::move(properties);
    pair.index = index;
    out.push_back(std::move(pair));
  }
  return out;
}

LayerStack build_layer_stack(LayerStackInput&& input) {
  LayerStack stack;
  auto& families = input.families;
  // The seen flags decide, not whether a family has entries, so an older generation never fills in
  // for a newer one that yielded no layers.
  if (input.v9_layers_seen) {
    stack.layers = stack_layers_from_family(std::move(families[0]), StackLayerKind::V9Layer);
    stack.layer_source = StackSource::V9;
  } else if (input.v8_layers_seen) {
    stack.layers = stack_layers_from_family(std::move(families[1]), StackLayerKind::V8Layer);
    stack.layer_source = StackSource::V8;
  } else if (input.legacy_layers_seen) {
    stack.layers = legacy_layers(std::move(families[2]));
    stack.layer_source = StackSource::Fallback;
  }

  for (auto& [index, properties] : sorted_family_entries(std::move(families[3]))) {
    stack.cache_layers.push_back(CacheLayer{std::move(properties), index});
  }
  for (std::size_t p = 0; p < stack.cache_layers.size(); ++p) {
    const auto& properties = stack.cache_layers[p].properties;
    const auto layer_id = layer_id_of(properties);
    const StackProperty* name = find_stack_property(properties, "NAME");
    // A cache layer without a non-zero layer id and a non-blank first NAME stays in the list but
    // cannot be found through the index.
    if (!layer_id || *layer_id == 0 || name == nullptr || is_blank_text(name->value)) continue;
    // When two cache layers share an id, the one with the higher index overwrites the other.
    stack.cache_index[*layer_id] = p;
  }

  // The sub-stacks must exist before the stack id is chosen, because the first of them is its
  // fallback.
  BuiltSubstacks substacks = build_substacks(std::move(families[4]), std::move(families[5]), std::move(families[6]));
  stack.substacks = std::move(substacks.substacks);
  stack.substack_records = std::move(substacks.records);
  stack.substack_family = substacks.family;

  const auto& v9 = input.v9.values;
  const auto& v8 = input.v8.values;
  stack.id = non_blank(v9[kId], v8[kId]);
  if (stack.id.source == StackSource::None && !stack.substacks.empty()) {
    // The source becomes Fallback even if that sub-stack has an empty id.
    stack.id = {StackSource::Fallback, stack.substacks.front().id};
  }
  stack.name = non_blank(v9[kName], v8[kName]);
  // For the style, presence is enough: a blank V9 style still hides a V8 one, unlike for id and
  // name.
  if (v9[kStyle]) {
    stack.style = {StackSource::V9, *v9[kStyle]};
  } else if (v8[kStyle]) {
    stack.style = {StackSource::V8, *v8[kStyle]};
  }
  stack.show_top_dielectric = readable_flag(v9[kShowTop], v8[kShowTop]);
  stack.show_bottom_dielectric = readable_flag(v9[kShowBottom], v8[kShowBottom]);
  stack.is_flex = readable_flag(v9[kIsFlex], v8[kIsFlex]);
  stack.stack_type = v8_only(input.v8_only[0]);
  stack.roughness_type = v8_only(input.v8_only[1]);
  stack.roughness_factor_sr = v8_only(input.v8_only[2]);
  stack.roughness_factor_rf = v8_only(input.v8_only[3]);
  stack.realistic_ratio = v8_only(input.v8_only[4]);
  stack.copper_resistance = v8_only(input.v8_only[5]);
  stack.via_plating_thickness = v8_only(input.v8_only[6]);
  stack.ambient_temperature = v8_only(input.v8_only[7]);
  stack.temperature_rise = v8_only(input.v8_only[8]);

  // The maps store positions in stack.layers, so the vector must not be reordered afterwards. Each
  // list comes out ascending because the loop runs upwards.
  for (std::size_t p = 0; p < stack.layers.size(); ++p) {
    const StackLayer& layer = stack.layers[p];
    if (const auto id = stack_layer_layer_id(layer); id && *id != 0) stack.by_layer_id[*id].push_back(p);
    if (const auto legacy = stack_layer_legacy_layer(layer)) stack.by_layer[*legacy].push_back(p);
    const StackProperty* id_property = find_stack_property(layer.properties, "ID");
    // The key is the raw text, so a lookup must use the same blanks as the record has.
    if (id_property != nullptr && !is_blank_text(id_property->value)) stack.by_id[id_property->value].push_back(p);
  }

  stack.layer_pairs = build_layer_pairs(std::move(families[7]));
  return stack;
}

LayerStack read_layer_stack(std::string_view record_text) {
  LayerStackInput input;
  PropertyPairIter pairs(record_text, PropertyTrim::TrimLineBreaks);
  while (auto pair = next_property_pair(pairs)) collect_layer_stack_property(input, pair->first, pair->second);
  return build_layer_stack(std::move(input));
}

}  // namespace norvex::pcb
