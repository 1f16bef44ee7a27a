#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pcb/pcb_error.hpp"

namespace norvex::pcb {

// The layer of a primitive or layer record, in the three forms the files store: a one-byte
// legacy layer number in primitive records, a 32-bit saved V7 identity (group in the high 16
// bits, number in the low 16) and an upper-case name in property text.

enum class PcbLayerKind : std::uint8_t {
  NoLayer,
  Top,
  Mid,  // value: ordinal 1..30
  Bottom,
  TopOverlay,
  BottomOverlay,
  TopPaste,
  BottomPaste,
  TopSolder,
  BottomSolder,
  InternalPlane,  // value: ordinal 1..16
  DrillGuide,
  Keepout,
  Mechanical,  // value: ordinal 1..16
  DrillDrawing,
  MultiLayer,
  Connect,
  Background,
  DrcError,
  Highlight,
  GridColor1,
  GridColor10,
  PadHole,
  ViaHole,
  Unknown,  // value: the raw legacy byte
};

// A layer value; `value` is meaningful for Mid, InternalPlane, Mechanical and Unknown only and
// zero for every other kind.
struct PcbLayer {
  PcbLayerKind kind = PcbLayerKind::NoLayer;
  std::uint8_t value = 0;

  static PcbLayer of(PcbLayerKind kind) { return {kind, 0}; }
  static PcbLayer mid(std::uint8_t n) { return {PcbLayerKind::Mid, n}; }
  static PcbLayer internal_plane(std::uint8_t n) { return {PcbLayerKind::InternalPlane, n}; }
  static PcbLayer mechanical(std::uint8_t n) { return {PcbLayerKind::Mechanical, n}; }
  static PcbLayer unknown(std::uint8_t b) { return {PcbLayerKind::Unknown, b}; }

  bool operator==(const PcbLayer&) const = default;
};

// "Mid(3)", "Unknown(200)", "Top".
std::string pcb_layer_debug_text(PcbLayer layer);

struct PcbLayerHash {
  std::size_t operator()(PcbLayer layer) const noexcept {
    return (static_cast<std::size_t>(layer.kind) << 8) | layer.value;
  }
};

// The fixed layers without an ordinal; the V7 number in group 0x0103 is the index plus 6.
inline constexpr std::uint8_t kSpecialLayerCount = 21;
std::string_view special_layer_name(std::uint8_t index);
// The layer of a special index; nothing for TOPPADMASTER, BOTTOMPADMASTER and DRCDETAILMARKERS.
std::optional<PcbLayer> special_layer_legacy(std::uint8_t index);

// A layer's name in V7 terms.
struct V7LayerName {
  enum class Kind : std::uint8_t {
    NoLayer,
    Top,
    Mid,         // value: ordinal
    Bottom,
    Plane,       // value: ordinal
    Mechanical,  // value: ordinal
    Special,     // value: special layer index
    UnknownLegacy,  // value: legacy byte
    UnknownSaved,   // value: saved V7 identity
    UnknownTextV7,
    UnknownText,
  };
  Kind kind = Kind::NoLayer;
  std::uint32_t value = 0;

  bool operator==(const V7LayerName&) const = default;
};

enum class LayerFamily : std::uint8_t { None = 0, Signal = 1, Plane = 2, Mechanical = 3, Special = 4, Unknown = 8 };
enum class CopperPosition : std::uint8_t { Top = 0, Inner = 1, Bottom = 2, None = 3 };

// One layer seen from both storage schemes.
struct LayerReference {
  std::optional<std::uint32_t> v7_identity;
  std::optional<std::uint16_t> ordinal;  // present exactly for Mid, Plane and Mechanical
  V7LayerName name;
  std::optional<PcbLayer> legacy;  // absent where no legacy byte exists
  CopperPosition position = CopperPosition::None;
  LayerFamily family = LayerFamily::None;

  bool operator==(const LayerReference&) const = default;
};

inline constexpr std::uint32_t v7_identity(std::uint16_t group, std::uint16_t number) {
  return (static_cast<std::uint32_t>(group) << 16) | number;
}
inline constexpr std::uint16_t kSignalGroup = 0x0100;
inline constexpr std::uint16_t kPlaneGroup = 0x0101;
inline constexpr std::uint16_t kMechanicalGroup = 0x0102;
inline constexpr std::uint16_t kSpecialGroup = 0x0103;
inline constexpr std::uint16_t kDielectricGroup = 0x0104;

PcbLayer decode_legacy_layer(std::uint8_t byte);
// The legacy byte of a layer; nothing for an ordinal outside its range (Mid 1..30,
// InternalPlane and Mechanical 1..16).
std::optional<std::uint8_t> legacy_layer_byte(PcbLayer layer);
// The reference of the canonical layer of the layer's legacy byte; InvalidLayer "legacy layer
// has an invalid numbered ordinal" when it has none.
PcbResult<LayerReference> encode_legacy_layer(PcbLayer layer);
LayerReference layer_reference_from_v7(std::uint32_t identity);

// "TOP", "MID3", "PLANE2", "MECHANICAL16", "KEEPOUT" ...; nothing for layers without a legacy name.
std::optional<std::string> legacy_layer_name(PcbLayer layer);
// The inverse, ignoring ASCII case.
std::optional<PcbLayer> parse_legacy_layer_name(std::string_view text);
void legacy_layer_text_name(const V7LayerName& name, std::string& sink);
std::string layer_text_to_string(const V7LayerName& name);

// InvalidLayer "{family} ordinal {ordinal} is outside 1..={max}" with an empty context.
PcbError layer_ordinal_error(std::string_view family, std::uint16_t ordinal, std::uint16_t max);

}  // namespace norvex::pcb
