/*
 * Translates board layers between the one-byte legacy code, the 32-bit V7 identity and the text
 * names. encode_legacy_layer starts from a legacy layer and layer_reference_from_v7 from an
 * identity, but both finish in the same small builders, so a layer known to both sides gets the
 * same reference from either. The V7 side has room for more layers than the legacy byte, and a
 * reference leaves its legacy layer empty where none fits. Special layers depend on two parallel
 * tables whose order is the special index.
 */
#include "pcb/layers/layers.hpp"

#include <array>

#include <fmt/format.h>

namespace norvex::pcb {
namespace {

// Indexed by the numeric value of PcbLayerKind, so the order must follow that enum.
constexpr std::array<std::string_view, 25> kLayerKindNames = {
    "NoLayer",   "Top",        "Mid",        "Bottom",       "TopOverlay", "BottomOverlay", "TopPaste",
    "BottomPaste", "TopSolder", "BottomSolder", "InternalPlane", "DrillGuide", "Keepout",     "Mechanical",
    "DrillDrawing", "MultiLayer", "Connect",  "Background",   "DrcError",   "Highlight",     "GridColor1",
    "GridColor10", "PadHole",   "ViaHole",    "Unknown"};

// Indexed by special index. The first 18 names run parallel to kSpecialKinds; the last three, from
// TOPPADMASTER on, have no legacy layer.
constexpr std::array<std::string_view, kSpecialLayerCount> kSpecialNames = {
    "TOPOVERLAY", "BOTTOMOVERLAY", "TOPPASTE",     "BOTTOMPASTE", "TOPSOLDER",       "BOTTOMSOLDER",
    "DRILLGUIDE", "KEEPOUT",       "DRILLDRAWING", "MULTILAYER",  "CONNECT",         "BACKGROUND",
    "DRCERRORMARKERS", "HIGHLIGHT", "GRIDCOLOR1",  "GRIDCOLOR10", "PADHOLES",        "VIAHOLES",
    "TOPPADMASTER", "BOTTOMPADMASTER", "DRCDETAILMARKERS"};

// The layers of the special indexes 0 to 17, in index order.
constexpr std::array<PcbLayerKind, 18> kSpecialKinds = {
    PcbLayerKind::TopOverlay,   PcbLayerKind::BottomOverlay, PcbLayerKind::TopPaste,   PcbLayerKind::BottomPaste,
    PcbLayerKind::TopSolder,    PcbLayerKind::BottomSolder,  PcbLayerKind::DrillGuide, PcbLayerKind::Keepout,
    PcbLayerKind::DrillDrawing, PcbLayerKind::MultiLayer,    PcbLayerKind::Connect,    PcbLayerKind::Background,
    PcbLayerKind::DrcError,     PcbLayerKind::Highlight,     PcbLayerKind::GridColor1, PcbLayerKind::GridColor10,
    PcbLayerKind::PadHole,      PcbLayerKind::ViaHole};

// The single legacy bytes of the kinds without an ordinal that follow Bottom and Mechanical.
std::optional<std::uint8_t> special_index_of(PcbLayerKind kind) {
  // Kinds outside the table, such as Top or Mid, give an empty result, so callers that dereference
  // it must have ruled those out.
  for (std::size_t i = 0; i < kSpecialKinds.size(); ++i) {
    if (kSpecialKinds[i] == kind) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

LayerReference reference(std::optional<std::uint32_t> v7, std::optional<std::uint16_t> ordinal, V7LayerName name,
                         std::optional<PcbLayer> legacy, CopperPosition position, LayerFamily family) {
  return LayerReference{v7, ordinal, name, legacy, position, family};
}

LayerReference mid_reference(std::uint16_t n) {
  std::optional<PcbLayer> legacy;
  // The legacy byte has room for 30 mid layers. Mid 31 and above still get an identity and a name,
  // but no legacy layer.
  if (n <= 30) legacy = PcbLayer::mid(static_cast<std::uint8_t>(n));
  // Number 1 of the signal group is the top layer, so mid layers are shifted by one: Mid 1 has
  // number 2.
  return reference(v7_identity(kSignalGroup, static_cast<std::uint16_t>(n + 1)), n, {V7LayerName::Kind::Mid, n}, legacy,
                   CopperPosition::Inner, LayerFamily::Signal);
}

// Expects n from 1 to 16, which both callers ensure; there is no check here before the narrowing
// cast.
LayerReference plane_reference(std::uint16_t n) {
  return reference(v7_identity(kPlaneGroup, n), n, {V7LayerName::Kind::Plane, n},
                   PcbLayer::internal_plane(static_cast<std::uint8_t>(n)), CopperPosition::None, LayerFamily::Plane);
}

LayerReference mechanical_reference(std::uint16_t n) {
  std::optional<PcbLayer> legacy;
  // V7 mechanical numbers can go up to 65535, but only the first 16 have a legacy layer.
  if (n <= 16) legacy = PcbLayer::mechanical(static_cast<std::uint8_t>(n));
  return reference(v7_identity(kMechanicalGroup, n), n, {V7LayerName::Kind::Mechanical, n}, legacy,
                   CopperPosition::None, LayerFamily::Mechanical);
}

LayerReference special_reference(std::uint8_t index) {
  // Special numbers start at 6 in their group, so index 0, TOPOVERLAY, is number 6 and index 20 is
  // number 26.
  return reference(v7_identity(kSpecialGroup, static_cast<std::uint16_t>(index + 6)), std::nullopt,
                   {V7LayerName::Kind::Special, index}, special_layer_legacy(index), CopperPosition::None,
                   LayerFamily::Special);
}

LayerReference top_reference() {
  return reference(v7_identity(kSignalGroup, 1), std::nullopt, {V7LayerName::Kind::Top, 0}, PcbLayer::of(PcbLayerKind::Top),
                   CopperPosition::Top, LayerFamily::Signal);
}

LayerReference bottom_reference() {
  // The bottom layer has the highest number of the signal group, not the one after the last mid
  // layer, so its identity does not depend on how many mid layers there are.
  return reference(v7_identity(kSignalGroup, 0xFFFF), std::nullopt, {V7LayerName::Kind::Bottom, 0},
                   PcbLayer::of(PcbLayerKind::Bottom), CopperPosition::Bottom, LayerFamily::Signal);
}

// Digits 1-9 first, then digits, at most `max`.
std::optional<std::uint8_t> parse_layer_ordinal(std::string_view digits, unsigned max) {
  // A leading zero is refused, so MID01 is not another spelling of MID1, and MID0 is no layer at
  // all.
  if (digits.empty() || digits.front() < '1' || digits.front() > '9') return std::nullopt;
  unsigned value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Stopping here during the loop keeps a long run of digits from overflowing the sum, and makes
    // the final cast fit.
    if (value > 255) return std::nullopt;
  }
  if (value > max) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

}  // namespace

std::string pcb_layer_debug_text(PcbLayer layer) {
  const std::string_view name = kLayerKindNames[static_cast<std::size_t>(layer.kind)];
  switch (layer.kind) {
    case PcbLayerKind::Mid:
    case PcbLayerKind::InternalPlane:
    case PcbLayerKind::Mechanical:
    case PcbLayerKind::Unknown: return fmt::format("{}({})", name, layer.value);
    default: return std::string(name);
  }
}

std::string_view special_layer_name(std::uint8_t index) {
  return index < kSpecialNames.size() ? kSpecialNames[index] : std::string_view{};
}

std::optional<PcbLayer> special_layer_legacy(std::uint8_t index) {
  // Indexes 18 to 20 have a name but no legacy layer and end here, as do indexes beyond the names.
  if (index >= kSpecialKinds.size()) return std::nullopt;
  return PcbLayer::of(kSpecialKinds[index]);
}

// Each test relies on the ones above it, so the order matters. The bytes run: 0 none, 1 top, 2 to
// 31 mid, 32 bottom, 33 to 38 special, 39 to 54 planes, 55 and 56 special, 57 to 72 mechanical, 73
// to 82 special.
PcbLayer decode_legacy_layer(std::uint8_t byte) {
  if (byte == 0) return PcbLayer::of(PcbLayerKind::NoLayer);
  if (byte == 1) return PcbLayer::of(PcbLayerKind::Top);
  if (byte <= 31) return PcbLayer::mid(static_cast<std::uint8_t>(byte - 1));
  if (byte == 32) return PcbLayer::of(PcbLayerKind::Bottom);
  // Byte 33 is special index 0, TopOverlay, and byte 38 is index 5, BottomSolder.
  if (byte <= 38) return PcbLayer::of(kSpecialKinds[byte - 33]);
  if (byte <= 54) return PcbLayer::internal_plane(static_cast<std::uint8_t>(byte - 38));
  if (byte == 55) return PcbLayer::of(PcbLayerKind::DrillGuide);
  if (byte == 56) return PcbLayer::of(PcbLayerKind::Keepout);
  if (byte <= 72) return PcbLayer::mechanical(static_cast<std::uint8_t>(byte - 56));
  // The special table goes on at index 8 after the two single bytes above: 73 is DrillDrawing and
  // 82 is index 17, ViaHole.
  if (byte <= 82) return PcbLayer::of(kSpecialKinds[byte - 73 + 8]);
  // Bytes from 83 up keep their value, so legacy_layer_byte can give back the same byte.
  return PcbLayer::unknown(byte);
}

// The reverse of decode_legacy_layer; the offsets in both must change together.
std::optional<std::uint8_t> legacy_layer_byte(PcbLayer layer) {
  switch (layer.kind) {
    case PcbLayerKind::NoLayer: return 0;
    case PcbLayerKind::Top: return 1;
    case PcbLayerKind::Mid:
      // Without the range check an ordinal would run into its neighbour: Mid 31 would become 32,
      // the byte of the bottom layer.
      if (layer.value < 1 || layer.value > 30) return std::nullopt;
      return static_cast<std::uint8_t>(layer.value + 1);
    case PcbLayerKind::Bottom: return 32;
    case PcbLayerKind::InternalPlane:
      // Plane 17 would likewise become 55, the byte of DrillGuide.
      if (layer.value < 1 || layer.value > 16) return std::nullopt;
      return static_cast<std::uint8_t>(layer.value + 38);
    case PcbLayerKind::Mechanical:
      if (layer.value < 1 || layer.value > 16) return std::nullopt;
      return static_cast<std::uint8_t>(layer.value + 56);
    case PcbLayerKind::Unknown: return layer.value;
    default: break;
  }
  // The dereference relies on each kind not handled in the switch being in kSpecialKinds, so a new
  // kind needs a case above or an entry in that table.
  const std::uint8_t index = *special_index_of(layer.kind);
  // The special indexes fall into three separate byte runs: 0 to 5 map to 33 to 38, 6 and 7 to 55
  // and 56, and 8 to 17 to 73 to 82. MultiLayer, index 9, gives 74.
  return static_cast<std::uint8_t>(index < 6 ? 33 + index : index < 8 ? 55 + (index - 6) : 73 + (index - 8));
}

PcbResult<LayerReference> encode_legacy_layer(PcbLayer layer) {
  const auto byte = legacy_layer_byte(layer);
  if (!byte) {
    return std::unexpected(make_pcb_error(PcbErrorKind::InvalidLayer, {}, "legacy layer has an invalid numbered ordinal"));
  }
  // Going through the byte and back settles layers that were built as Unknown with a known byte:
  // Unknown with value 1 becomes Top and gets the reference of Top. It also means that the
  // ordinals used below are in range.
  const PcbLayer canonical = decode_legacy_layer(*byte);
  switch (canonical.kind) {
    case PcbLayerKind::NoLayer:
      return reference(std::nullopt, std::nullopt, {V7LayerName::Kind::NoLayer, 0}, canonical, CopperPosition::None,
                       LayerFamily::None);
    case PcbLayerKind::Top: return top_reference();
    case PcbLayerKind::Mid: return mid_reference(canonical.value);
    case PcbLayerKind::Bottom: return bottom_reference();
    case PcbLayerKind::InternalPlane: return plane_reference(canonical.value);
    case PcbLayerKind::Mechanical: return mechanical_reference(canonical.value);
    case PcbLayerKind::Unknown:
      return reference(std::nullopt, std::nullopt, {V7LayerName::Kind::UnknownLegacy, canonical.value}, canonical,
                       CopperPosition::None, LayerFamily::Unknown);
    default: return special_reference(*special_index_of(canonical.kind));
  }
}

// The upper 16 bits are the group and the lower 16 the number within it. Any input gives a
// reference; there is no error path.
LayerReference layer_reference_from_v7(std::uint32_t identity) {
  const auto group = static_cast<std::uint16_t>(identity >> 16);
  const auto number = static_cast<std::uint16_t>(identity & 0xFFFF);
  switch (group) {
    case kSignalGroup:
      if (number == 1) return top_reference();
      if (number == 0xFFFF) return bottom_reference();
      // Numbers 2 to 127 become Mid 1 to Mid 126, undoing the shift made in mid_reference.
      if (number >= 2 && number <= 127) return mid_reference(static_cast<std::uint16_t>(number - 1));
      break;
    case kPlaneGroup:
      if (number >= 1 && number <= 16) return plane_reference(number);
      break;
    case kMechanicalGroup:
      if (number >= 1) return mechanical_reference(number);
      break;
    case kSpecialGroup:
      // Numbers 6 to 26 become special indexes 0 to 20, the whole range of kSpecialNames.
      if (number >= 6 && number <= 26) return special_reference(static_cast<std::uint8_t>(number - 6));
      break;
    default: break;
  }
  // Unknown groups and numbers outside the ranges above, such as mechanical 0, keep the full
  // identity both as v7 and in the name, so the value is not lost.
  return reference(identity, std::nullopt, {V7LayerName::Kind::UnknownSaved, identity}, std::nullopt, CopperPosition::None,
                   LayerFamily::Unknown);
}

// Gives the names that parse_legacy_layer_name reads back. Layers without one, such as NoLayer,
// Background or a mid layer above 30, give an empty result.
std::optional<std::string> legacy_layer_name(PcbLayer layer) {
  switch (layer.kind) {
    case PcbLayerKind::Top: return "TOP";
    case PcbLayerKind::Bottom: return "BOTTOM";
    case PcbLayerKind::Mid:
      if (layer.value < 1 || layer.value > 30) return std::nullopt;
      return fmt::format("MID{}", layer.value);
    case PcbLayerKind::InternalPlane:
      if (layer.value < 1 || layer.value > 16) return std::nullopt;
      return fmt::format("PLANE{}", layer.value);
    case PcbLayerKind::Mechanical:
      if (layer.value < 1 || layer.value > 16) return std::nullopt;
      return fmt::format("MECHANICAL{}", layer.value);
    case PcbLayerKind::TopOverlay:
    case PcbLayerKind::BottomOverlay:
    case PcbLayerKind::TopPaste:
    case PcbLayerKind::BottomPaste:
    case PcbLayerKind::TopSolder:
    case PcbLayerKind::BottomSolder:
    case PcbLayerKind::DrillGuide:
    case PcbLayerKind::Keepout:
    case PcbLayerKind::DrillDrawing:
    case PcbLayerKind::MultiLayer:
    // The listed kinds are special indexes 0 to 10, so the lookup finds each of them.
    case PcbLayerKind::Connect: return std::string(kSpecialNames[*special_index_of(layer.kind)]);
    default: return std::nullopt;
  }
}

std::optional<PcbLayer> parse_legacy_layer_name(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    // Only ASCII letters are raised, so the result does not depend on the locale.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (upper == "TOP") return PcbLayer::of(PcbLayerKind::Top);
  if (upper == "BOTTOM") return PcbLayer::of(PcbLayerKind::Bottom);
  // Stops at CONNECT, index 10, to accept just the special names that legacy_layer_name writes.
  // BACKGROUND and the later ones are not read.
  for (std::uint8_t i = 0; i <= 10; ++i) {
    if (upper == kSpecialNames[i]) return PcbLayer::of(kSpecialKinds[i]);
  }
  struct Numbered {
    std::string_view prefix;
    unsigned max;
    PcbLayerKind kind;
  };
  for (const Numbered& n : {Numbered{"MID", 30, PcbLayerKind::Mid}, Numbered{"PLANE", 16, PcbLayerKind::InternalPlane},
                            Numbered{"MECHANICAL", 16, PcbLayerKind::Mechanical}}) {
    if (upper.size() > n.prefix.size() && std::string_view(upper).starts_with(n.prefix)) {
      const auto ordinal = parse_layer_ordinal(std::string_view(upper).substr(n.prefix.size()), n.max);
      // An ordinal that is out of range or badly written does not end the search, but no other
      // prefix fits the same text, so MID31 ends as an empty result.
      if (ordinal) return PcbLayer{n.kind, *ordinal};
    }
  }
  return std::nullopt;
}

// Appends to the sink and does not clear it, so a caller can build a longer text around the name.
void legacy_layer_text_name(const V7LayerName& name, std::string& sink) {
  switch (name.kind) {
    case V7LayerName::Kind::NoLayer: sink += "NOLAYER"; return;
    case V7LayerName::Kind::Top: sink += "TOP"; return;
    case V7LayerName::Kind::Mid: sink += fmt::format("MID{}", name.value); return;
    case V7LayerName::Kind::Bottom: sink += "BOTTOM"; return;
    case V7LayerName::Kind::Plane: sink += fmt::format("PLANE{}", name.value); return;
    case V7LayerName::Kind::Mechanical: sink += fmt::format("MECHANICAL{}", name.value); return;
    // A special index past the table appends nothing, because special_layer_name returns an empty
    // view for it.
    case V7LayerName::Kind::Special: sink += special_layer_name(static_cast<std::uint8_t>(name.value)); return;
    // Unknown values are written in hexadecimal at a fixed width, two digits for a legacy byte and
    // eight for an identity: byte 83 gives UNKNOWN_LEGACY_53.
    case V7LayerName::Kind::UnknownLegacy: sink += fmt::format("UNKNOWN_LEGACY_{:02X}", name.value & 0xFF); return;
    case V7LayerName::Kind::UnknownSaved: sink += fmt::format("UNKNOWN_SAVED_{:08X}", name.value); return;
    case V7LayerName::Kind::UnknownTextV7: sink += fmt::format("UNKNOWN_TV7_{:08X}", name.value); return;
    case V7LayerName::Kind::UnknownText: sink += "UNKNOWN_TEXT"; return;
  }
}

std::string layer_text_to_string(const V7LayerName& name) {
  std::string out;
  legacy_layer_text_name(name, out);
  return out;
}

// Only builds the error; the range test is up to the caller. In the message 1..= means that both
// ends are included.
PcbError layer_ordinal_error(std::string_view family, std::uint16_t ordinal, std::uint16_t max) {
  return make_pcb_error(PcbErrorKind::InvalidLayer, {}, fmt::format("{} ordinal {} is outside 1..={}", family, ordinal, max));
}

}  // namespace norvex::pcb
