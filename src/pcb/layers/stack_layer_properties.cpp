/*
 * Reads typed values out of a stack layer's text properties and derives from them which layer it
 * is and what role it plays. Lookups go through find_stack_property, and the typed readers give
 * nothing when a property is missing or its value is out of range. Layer identity comes from the
 * legacy index for legacy copper records and from LAYERID for V8 and V9 records. stack_layer_role
 * combines these readers in a fixed order of precedence, from explicit flags down to bare
 * thickness values. Two further functions gather properties per index and hand them out as a
 * sorted list. Nothing here keeps mutable state between calls.
 */
#include "pcb/layers/stack_layer_properties.hpp"

#include <algorithm>
#include <array>

#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "pcb/records/property_values.hpp"

namespace norvex::pcb {
namespace {

struct StackType {
  std::string_view guid;
  StackLayerRole role;
};

// The position in this table is the type index that stack_type_index returns and stack_type_guid
// and stack_type_role take, so reordering entries changes what an index means. Several GUIDs share
// a role (indices 9, 10 and 11 are all Copper), so a role cannot be turned back into one index. An
// entry too many fails to compile, while one too few would leave an empty GUID at the end.
constexpr std::array<StackType, kStackTypeCount> kStackTypes = {{
    {"5ee2359d-ad77-4dad-bd77-5a2334695235", StackLayerRole::TypeRole0},
    {"4af561f4-6919-43d8-942a-d3579b371c26", StackLayerRole::TypeRole1},
    {"daa9eccc-0064-462d-854e-0b9e829ef563", StackLayerRole::TypeRole2},
    {"56eb1ca5-014a-4387-a43e-1485f44f081e", StackLayerRole::Dielectric},
    {"c7ef040e-8d00-490b-b00c-a7e7823ff174", StackLayerRole::Overlay},
    {"8de65238-89ed-47c5-bbf8-0f6f02d1899c", StackLayerRole::Overlay},
    {"e6a36257-b90f-45e5-9f8d-a213ecdb687c", StackLayerRole::Paste},
    {"7a47e6b3-b591-41f7-a27b-8c6b0477e458", StackLayerRole::MechanicalLayer},
    {"7b384237-13d8-4318-8bcb-accd8d9a51e7", StackLayerRole::SolderMask},
    {"31e48829-e750-4c28-95e0-1a8313f0158e", StackLayerRole::Copper},
    {"f4eccd87-2cfb-4f37-be50-4f3a272b4d01", StackLayerRole::Copper},
    {"f59fab94-c5ed-467d-94cd-f60a323c5d5b", StackLayerRole::Copper},
    {"b0827674-798c-4cf8-807c-8e6c2a11c145", StackLayerRole::SurfaceFinish},
    {"92b02d5e-8d69-48a8-880e-ac4b77db099d", StackLayerRole::Dielectric},
    {"1a79611a-039d-4d40-a204-53c26c50f8b5", StackLayerRole::Dielectric},
    {"136c62ef-1fa6-4897-ae71-7e797b632b92", StackLayerRole::Dielectric},
    {"90b89aa0-a48a-45f4-82f5-b3eca4ec8cce", StackLayerRole::Plating},
    {"448f9952-79ba-41d8-a8f4-4713ee7a3828", StackLayerRole::Dielectric},
    {"9fd889fa-c97a-401c-a066-e5f746678381", StackLayerRole::Dielectric},
    {"786b5f28-f093-4084-bba7-46e8f4f24f55", StackLayerRole::Misc},
    {"886956f5-b2e9-4114-93f3-f69af872bffb", StackLayerRole::Mark},
    {"8053a284-8886-43e8-baa0-5aa1d8de97d1", StackLayerRole::TypeRole15},
    {"c558fe3f-d914-4761-9d82-a12591ceb133", StackLayerRole::TypeRole16},
    {"18be3c27-bfeb-4bba-8e9a-df4caeee1731", StackLayerRole::TypeRole17},
    {"8590cc63-42d8-48cb-8307-72991910bcc9", StackLayerRole::TypeRole18},
    {"e9a93ad8-17ee-438c-a1b6-92a3995dfda8", StackLayerRole::TypeRole19},
    {"743de2f9-2902-4e35-b39c-bacd385f87dd", StackLayerRole::TypeRole20},
}};

bool is_ascii_blank(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// Accepts more than is_ascii_blank: also vertical tab, the separators 0x1C to 0x1F and byte 0xA0.
// The cast to unsigned char matters where char is signed, since 0xA0 would be negative there and
// match nothing.
bool is_wide_blank(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 0x09 && b <= 0x0D) || (b >= 0x1C && b <= 0x1F) || b == 0x20 || b == 0xA0;
}

// An integer property with ASCII blanks and NULs trimmed from both ends.
std::optional<std::int64_t> integer_value(const std::vector<StackProperty>& properties, std::string_view field) {
  const StackProperty* p = find_stack_property(properties, field);
  if (p == nullptr) return std::nullopt;
  return parse_property_integer(core::trim_by(p->value, [](char c) { return is_ascii_blank(c) || c == '\0'; }));
}

// A missing property counts as false, and so does a value that does not parse as true.
bool flag_is_true(const std::vector<StackProperty>& properties, std::string_view field) {
  const StackProperty* p = find_stack_property(properties, field);
  return p != nullptr && parse_property_bool(p->value) == true;
}

// Maps a special layer index, which is the V7 number less 6, to a role. The tests run upwards and
// each relies on the earlier ones having returned: index 8 is caught as Drill before the Misc
// range, which therefore covers 9 to 20. V7 number 10 is index 4 and gives SolderMask.
StackLayerRole special_role(std::uint32_t index) {
  if (index <= 1) return StackLayerRole::Overlay;
  if (index <= 3) return StackLayerRole::Paste;
  if (index <= 5) return StackLayerRole::SolderMask;
  if (index == 6 || index == 8) return StackLayerRole::Drill;
  if (index == 7) return StackLayerRole::KeepoutLayer;
  if (index <= 20) return StackLayerRole::Misc;
  return StackLayerRole::Unclassified;
}

}  // namespace

// Empty text counts as blank. A NUL does not, although integer_value trims it.
bool is_blank_text(std::string_view text) { return std::all_of(text.begin(), text.end(), is_ascii_blank); }

std::string_view trim_wide_blanks(std::string_view text) { return core::trim_by(text, is_wide_blank); }

// Field names match without regard to ASCII case, and the first match wins when a field occurs
// twice. The pointer refers into the caller's vector, so it is valid only until that vector
// changes or is destroyed.
const StackProperty* find_stack_property(const std::vector<StackProperty>& properties, std::string_view field) {
  for (const StackProperty& p : properties) {
    if (core::ascii_equal_ignore_case(p.field, field)) return &p;
  }
  return nullptr;
}

std::optional<std::uint32_t> layer_id_of(const std::vector<StackProperty>& properties) {
  const auto value = integer_value(properties, "LAYERID");
  // The range check comes before the cast so that a value such as -1 is refused and does not wrap
  // to 0xFFFFFFFF, which would look like an identity.
  if (!value || *value < 0 || *value > 0xFFFFFFFFll) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::optional<std::uint32_t> stack_layer_layer_id(const StackLayer& layer) { return layer_id_of(layer.properties); }

std::optional<bool> used_by_primitives_of(const std::vector<StackProperty>& properties) {
  const StackProperty* p = find_stack_property(properties, "USEDBYPRIMS");
  if (p == nullptr) return std::nullopt;
  return parse_property_bool(p->value);
}

std::optional<bool> stack_layer_used_by_primitives(const StackLayer& layer) {
  return used_by_primitives_of(layer.properties);
}

std::optional<std::int32_t> stack_layer_dielectric_type(const StackLayer& layer) {
  const auto value = integer_value(layer.properties, "DIELTYPE");
  // Out-of-range numbers are dropped here so that narrowing cannot turn them into a small type
  // number such as the 4 that stack_layer_role tests for.
  if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

// Nothing means no usable COPTHICK; a stored zero is a separate result, though stack_layer_role
// treats both as no sign of copper.
std::optional<std::uint32_t> stack_layer_copper_thickness(const StackLayer& layer) {
  const StackProperty* p = find_stack_property(layer.properties, "COPTHICK");
  if (p == nullptr) return std::nullopt;
  return parse_mil_length(p->value);
}

std::optional<std::uint32_t> stack_layer_dielectric_height(const StackLayer& layer) {
  const StackProperty* p = find_stack_property(layer.properties, "DIELHEIGHT");
  if (p == nullptr) return std::nullopt;
  return parse_mil_length(p->value);
}

// Gives the raw text as a view without a copy, so it must not outlive the layer's property.
// Trimming and brace handling are left to stack_type_index.
std::optional<std::string_view> stack_layer_type_id(const StackLayer& layer) {
  const StackProperty* p = find_stack_property(layer.properties, "TYPEID");
  if (p == nullptr) return std::nullopt;
  return p->value;
}

// Accepts a GUID with both braces or with neither, in either case and with blanks around it. A
// single brace is refused, as are blanks inside the braces, because exactly 36 characters must
// remain: a braced GUID of 38 characters becomes 36 after the cut.
std::optional<std::uint8_t> stack_type_index(std::string_view text) {
  text = core::trim_by(text, is_ascii_blank);
  if (text.empty()) return std::nullopt;
  if (text.front() == '{') {
    if (text.size() < 2 || text.back() != '}') return std::nullopt;
    text = text.substr(1, text.size() - 2);
  } else if (text.back() == '}') {
    return std::nullopt;
  }
  if (text.size() != 36) return std::nullopt;
  for (std::size_t i = 0; i < kStackTypes.size(); ++i) {
    if (core::ascii_equal_ignore_case(text, kStackTypes[i].guid)) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

// Both lookups use at(), so an index beyond the table throws std::out_of_range; indices from
// stack_type_index are always in range.
std::string_view stack_type_guid(std::uint8_t index) { return kStackTypes.at(index).guid; }
StackLayerRole stack_type_role(std::uint8_t index) { return kStackTypes.at(index).role; }

std::optional<PcbLayer> stack_layer_legacy_layer(const StackLayer& layer) {
  switch (layer.kind) {
    case StackLayerKind::LegacyCopper:
      // Of the legacy bytes only the copper ones pass: 1 to 32 are Top, Mid and Bottom, and 39 to
      // 54 are the internal planes. The check also keeps the index within a byte before the cast.
      if ((layer.index >= 1 && layer.index <= 32) || (layer.index >= 39 && layer.index <= 54)) {
        return decode_legacy_layer(static_cast<std::uint8_t>(layer.index));
      }
      return std::nullopt;
    case StackLayerKind::LegacyDielectric: return std::nullopt;
    case StackLayerKind::V9Layer:
    case StackLayerKind::V8Layer: break;
  }
  const auto id = stack_layer_layer_id(layer);
  if (!id) return std::nullopt;
  // The high half of the identity selects the group and the low half the number within it:
  // 0x01000003 is signal number 3, hence Mid(2).
  const auto group = static_cast<std::uint16_t>(*id >> 16);
  const auto k = static_cast<std::uint16_t>(*id & 0xFFFF);
  switch (group) {
    case kSignalGroup:
      if (k == 1) return PcbLayer::of(PcbLayerKind::Top);
      if (k == 0xFFFF) return PcbLayer::of(PcbLayerKind::Bottom);
      // Only numbers up to 31 have a legacy Mid layer. Higher ones can still have a V7 name, so
      // stack_layer_reference may succeed where this gives nothing.
      if (k >= 2 && k <= 31) return PcbLayer::mid(static_cast<std::uint8_t>(k - 1));
      return std::nullopt;
    case kPlaneGroup:
      if (k >= 1 && k <= 16) return PcbLayer::internal_plane(static_cast<std::uint8_t>(k));
      return std::nullopt;
    case kMechanicalGroup:
      if (k >= 1 && k <= 16) return PcbLayer::mechanical(static_cast<std::uint8_t>(k));
      return std::nullopt;
    case kSpecialGroup:
      // Numbers 6 to 23 become indices 0 to 17. Indices 18 to 20 have no legacy layer, so stopping
      // at 23 loses nothing.
      if (k >= 6 && k <= 23) return special_layer_legacy(static_cast<std::uint8_t>(k - 6));
      return std::nullopt;
    default: return std::nullopt;
  }
}

std::optional<LayerReference> stack_layer_reference(const StackLayer& layer) {
  switch (layer.kind) {
    case StackLayerKind::V9Layer:
    case StackLayerKind::V8Layer: {
      const auto id = stack_layer_layer_id(layer);
      // Dielectric identities get no reference at all; layer_reference_from_v7 would return one of
      // the Unknown family for them.
      if (!id || (*id >> 16) == kDielectricGroup) return std::nullopt;
      return layer_reference_from_v7(*id);
    }
    // A legacy record has no saved identity to read, so its index is first turned into a layer and
    // then encoded, which supplies the V7 side of the reference.
    case StackLayerKind::LegacyCopper: {
      const auto legacy = stack_layer_legacy_layer(layer);
      if (!legacy) return std::nullopt;
      auto reference = encode_legacy_layer(*legacy);
      if (!reference) return std::nullopt;
      return *reference;
    }
    case StackLayerKind::LegacyDielectric: break;
  }
  return std::nullopt;
}

StackLayerRole role_of_layer_reference(const LayerReference& reference) {
  switch (reference.family) {
    case LayerFamily::Signal:
    case LayerFamily::Plane: return StackLayerRole::Copper;
    case LayerFamily::Mechanical: return StackLayerRole::MechanicalLayer;
    case LayerFamily::Special:
      // For a Special name the value is the special layer index, which is what special_role
      // expects; for other name kinds it means something else, hence the check.
      if (reference.name.kind == V7LayerName::Kind::Special) return special_role(reference.name.value);
      return StackLayerRole::Unclassified;
    default: return StackLayerRole::Unclassified;
  }
}

// The first rule that yields a role wins, so the order is part of the result. Legacy records are
// settled by kind alone. For the others, flags outrank TYPEID, TYPEID outranks LAYERID, and
// thickness is a last resort. A layer with ISPLATING true and a copper TYPEID is therefore
// Plating.
StackLayerRole stack_layer_role(const StackLayer& layer) {
  if (layer.kind == StackLayerKind::LegacyCopper) return StackLayerRole::Copper;
  if (layer.kind == StackLayerKind::LegacyDielectric) return StackLayerRole::Dielectric;
  const auto& properties = layer.properties;
  if (flag_is_true(properties, "ISSURFACEFINISH")) return StackLayerRole::SurfaceFinish;
  if (flag_is_true(properties, "ISPLATING")) return StackLayerRole::Plating;
  if (flag_is_true(properties, "ISMISC")) return StackLayerRole::Misc;
  if (flag_is_true(properties, "ISMARK")) return StackLayerRole::Mark;
  if (const auto type_id = stack_layer_type_id(layer)) {
    // An unrecognised TYPEID is not an error; the search goes on with LAYERID.
    if (const auto index = stack_type_index(*type_id)) return stack_type_role(*index);
  }
  if (const auto id = stack_layer_layer_id(layer)) {
    // This must precede the reference lookup, which has no dielectric family and would leave the
    // layer Unclassified.
    if ((*id >> 16) == kDielectricGroup) return StackLayerRole::Dielectric;
    const LayerReference reference = layer_reference_from_v7(*id);
    const bool solder_mask = reference.name.kind == V7LayerName::Kind::Special &&
                             (reference.name.value == 4 || reference.name.value == 5);
    // Special indices 4 and 5 would normally give SolderMask, but a DIELTYPE of 4 turns them into
    // Overlay, so this has to run before role_of_layer_reference.
    if (solder_mask && stack_layer_dielectric_type(layer) == 4) return StackLayerRole::Overlay;
    const StackLayerRole role = role_of_layer_reference(reference);
    // An identity without a role, such as 0x01000080, falls through so that the thickness and
    // height can still decide.
    if (role != StackLayerRole::Unclassified) return role;
  }
  // Copper thickness is tested before dielectric height, so a layer with both non-zero is Copper.
  // Zero counts as absent.
  if (const auto thickness = stack_layer_copper_thickness(layer); thickness && *thickness != 0) {
    return StackLayerRole::Copper;
  }
  if (const auto height = stack_layer_dielectric_height(layer); height && *height != 0) {
    return StackLayerRole::Dielectric;
  }
  return StackLayerRole::Unclassified;
}

// The first property for an index creates its list. Later ones are appended, and that order
// matters because find_stack_property returns the first match.
void push_family_property(FamilyMap& map, std::uint32_t index, StackProperty property) {
  map[index].push_back(property);
}

// Consumes the map: the property lists are moved out and the entries are then ordered by ascending
// index. Each index is a unique key, so the comparison needs no tie-break.
std::vector<std::pair<std::uint32_t, std::vector<StackProperty>>> sorted_family_entries(FamilyMap&& map) {
  std::vector<std::pair<std::uint32_t, std::vector<StackProperty>>> entries;
  core::reserve_bounded(entries, map.size());
  for (auto& [index, properties] : map) entries.emplace_back(index, std::move(properties));
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Moving leaves hollow lists under their old indices; clearing removes them, so the caller's map
  // ends up empty.
  map.clear();
  return entries;
}

}  // namespace norvex::pcb
