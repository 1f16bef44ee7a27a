#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "pcb/pcb_error.hpp"

namespace norvex::pcb {

// The kinds a footprint library gives its mechanical layers (assembly, courtyard, 3D body ...),
// written as the Library/LayerKindMapping Data stream and as MECHKIND keys into the rows of
// the library header's mechanical layer registry.

enum class MechanicalLayerKind : std::uint32_t {
  Undefined = 0, AssemblyTop, AssemblyBottom, AssemblyNotes, Board, CoatingTop, CoatingBottom,
  ComponentCenterTop, ComponentCenterBottom, ComponentOutlineTop, ComponentOutlineBottom, CourtyardTop,
  CourtyardBottom, DesignatorTop, DesignatorBottom, Dimensions, DimensionsTop, DimensionsBottom, FabNotes,
  GluePointsTop, GluePointsBottom, GoldPlatingTop, GoldPlatingBottom, ValueTop, ValueBottom, VCut,
  Body3DTop, Body3DBottom, RouteToolPath, Sheet, BoardShape, OverlayTop, OverlayBottom, SolderTop,
  SolderBottom, PasteTop, PasteBottom, TentingTop, TentingBottom, CoveringTop, CoveringBottom, PluggingTop,
  PluggingBottom, Filling, Capping, DiePadsTop, DiePadsBottom, WirebondingTop, WirebondingBottom,
  // A kind that can be held but never authored.
  Unknown = 49,
};

// The name written into header text ("AssemblyTop", "3DBodyTop"); nothing for Unknown.
std::optional<std::string_view> mechanical_layer_kind_name(MechanicalLayerKind kind);

struct MechanicalLayerKindEntry {
  std::uint8_t layer = 0;  // mechanical layer number, 1 to 32
  MechanicalLayerKind kind = MechanicalLayerKind::Undefined;
};

// The Data stream: u32 8, "1.0" in UTF-16LE with a zero unit, u32 0, u32 count, then per entry
// the layer value (56 + n up to 16, 0x4000000 + n above) and the kind code.
PcbResult<std::string> encode_layer_kind_mapping(std::span<const MechanicalLayerKindEntry> entries);

// Writes the MECHKIND key of every entry's registry rows into the header text (Windows-1252
// bytes, edited in place) and, when asked, ROUTETOOLPATHLAYER. The first failure stops; edits
// made before it stay, and the caller discards the text with the library.
PcbStatus author_mechanical_layer_kinds(std::string& header_text, std::span<const MechanicalLayerKindEntry> entries,
                                        bool route_tool_path, std::uint8_t route_tool_path_layer);

// The value span [first, second) of a key standing at the start of the text or after LF, CR or
// "|", followed by "=" (case-sensitive; the first match wins).
std::optional<std::pair<std::size_t, std::size_t>> find_registry_value(std::string_view text, std::string_view key);
// Sets the key's value in place, or inserts "|key=value" right after the anchor's value.
PcbStatus set_registry_property(std::string& text, std::string_view key, std::string_view value, std::string_view anchor);
// The group number g of the row "{prefix}{g}{suffix}LAYERID={identity}".
PcbResult<std::uint32_t> find_registry_row(std::string_view text, std::string_view prefix, std::string_view suffix,
                                           std::uint32_t identity);
PcbStatus set_indexed_mechanical_kind(std::string& text, std::string_view prefix, std::string_view suffix,
                                      std::uint8_t layer, std::string_view kind_name);
PcbStatus splice_registry_text(std::string& text, std::size_t start, std::size_t end, std::string_view bytes);

PcbError mechanical_kind_error(std::string_view message);

}  // namespace norvex::pcb
