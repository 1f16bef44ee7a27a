/*
 * Writes mechanical layer kinds in two forms: a little-endian binary stream, and MECHKIND
 * properties edited into the header's registry text. Both paths validate an entry through the same
 * check before using it. For the text, a row is found by its saved layer identity, the row number
 * found there builds the key names, and a property is then either replaced or inserted behind an
 * anchor property. All text changes end in one splice routine, and errors are returned rather than
 * edits rolled back.
 */
#include "pcb/layers/layer_kind_mapping.hpp"

#include <array>
#include <limits>

#include <fmt/format.h>

#include "core/bytes.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb {
namespace {

// Indexed by the enum's numeric code, so the order must match MechanicalLayerKind exactly: code
// 26, Body3DTop, must land on "3DBodyTop". The 49 names cover codes 0 to 48, which leaves Unknown
// (49) just past the end.
constexpr std::array<std::string_view, 49> kMechanicalKindNames = {
    "Undefined",       "AssemblyTop",        "AssemblyBottom",         "AssemblyNotes",      "Board",
    "CoatingTop",      "CoatingBottom",      "ComponentCenterTop",     "ComponentCenterBottom",
    "ComponentOutlineTop", "ComponentOutlineBottom", "CourtyardTop",   "CourtyardBottom",    "DesignatorTop",
    "DesignatorBottom", "Dimensions",        "DimensionsTop",          "DimensionsBottom",   "FabNotes",
    "GluePointsTop",   "GluePointsBottom",   "GoldPlatingTop",         "GoldPlatingBottom",  "ValueTop",
    "ValueBottom",     "VCut",               "3DBodyTop",              "3DBodyBottom",       "RouteToolPath",
    "Sheet",           "BoardShape",         "OverlayTop",             "OverlayBottom",      "SolderTop",
    "SolderBottom",    "PasteTop",           "PasteBottom",            "TentingTop",         "TentingBottom",
    "CoveringTop",     "CoveringBottom",     "PluggingTop",            "PluggingBottom",     "Filling",
    "Capping",         "DiePadsTop",         "DiePadsBottom",          "WirebondingTop",     "WirebondingBottom"};

constexpr std::uint32_t kMechanicalIdentityBase = 16908288;  // group 0x0102, number 0

// The kind's name after the checks every entry passes first.
PcbResult<std::string_view> checked_kind_name(const MechanicalLayerKindEntry& entry) {
  // The layer number is tested before the kind, so an entry wrong in both reports its number.
  if (entry.layer == 0 || entry.layer > 32) {
    return std::unexpected(mechanical_kind_error(fmt::format("mechanical layer number must be in range 1..32: {}", entry.layer)));
  }
  const auto name = mechanical_layer_kind_name(entry.kind);
  if (!name) return std::unexpected(mechanical_kind_error("unknown mechanical-layer kinds cannot be authored"));
  return *name;
}

}  // namespace

std::optional<std::string_view> mechanical_layer_kind_name(MechanicalLayerKind kind) {
  const auto code = static_cast<std::uint32_t>(kind);
  if (code >= kMechanicalKindNames.size()) return std::nullopt;
  return kMechanicalKindNames[code];
}

PcbError mechanical_kind_error(std::string_view message) {
  PcbErrorContext context;
  context.operation = "author source-free mechanical-layer kind";
  return make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), message);
}

PcbResult<std::string> encode_layer_kind_mapping(std::span<const MechanicalLayerKindEntry> entries) {
  // The stream stores the count in 32 bits, so a larger one is refused before the narrowing cast
  // below.
  if (entries.size() > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(mechanical_kind_error("layer-kind mapping count does not fit u32"));
  }
  std::string out;
  // The fixed part is 4 + 8 + 4 + 4 = 20 bytes, and each entry adds two 32-bit words. Two entries
  // therefore make 36 bytes.
  if (!platform::try_reserve(out, 20 + 8 * static_cast<std::uint64_t>(entries.size()))) {
    return std::unexpected(mechanical_kind_error("could not reserve layer-kind mapping"));
  }
  core::append_le(out, std::uint32_t{8});
  // The length is passed explicitly because the text holds NUL bytes. The literal is split since
  // "\0" directly followed by "0" would be read as a single octal escape, losing a byte. The
  // 32-bit 8 written before it is this block's size.
  out.append("1\0.\0" "0\0\0\0", 8);
  core::append_le(out, std::uint32_t{0});
  core::append_le(out, static_cast<std::uint32_t>(entries.size()));
  for (const MechanicalLayerKindEntry& entry : entries) {
    const auto name = checked_kind_name(entry);
    if (!name) return platform::forward_error(name);
    // Layer 16 gives 72, while layer 17 gives 0x4000011 (67108881).
    const std::uint32_t value = entry.layer <= 16 ? 56u + entry.layer : 0x4000000u + entry.layer;
    core::append_le(out, value);
    core::append_le(out, static_cast<std::uint32_t>(entry.kind));
  }
  return out;
}

std::optional<std::pair<std::size_t, std::size_t>> find_registry_value(std::string_view text, std::string_view key) {
  // A key as long as the text leaves no room for "=", so it cannot match.
  if (key.empty() || key.size() >= text.size()) return std::nullopt;
  for (std::size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
    // The character before a match must be a boundary, otherwise looking for LAYER58MECHKIND would
    // hit inside XLAYER58MECHKIND. A rejected match resumes the search one character on.
    const bool starts_key = at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r' || text[at - 1] == '|';
    const std::size_t eq = at + key.size();
    if (!starts_key || eq >= text.size() || text[eq] != '=') continue;
    // The value stops at NUL, CR, "|" or the end of the text. The explicit length 3 keeps the
    // leading NUL in the search set. An empty value gives two equal offsets.
    const std::size_t end = text.find_first_of(std::string_view("\0\r|", 3), eq + 1);
    return std::pair{eq + 1, end == std::string_view::npos ? text.size() : end};
  }
  return std::nullopt;
}

PcbStatus splice_registry_text(std::string& text, std::size_t start, std::size_t end, std::string_view bytes) {
  // Checked first so that the size subtraction below cannot wrap.
  if (start > end || end > text.size()) return std::unexpected(mechanical_kind_error("mechanical layer registry length overflowed"));
  // The result is assembled in a second string and moved in at the end, so a failed reservation
  // leaves the text as it was.
  std::string spliced;
  if (!platform::try_reserve(spliced, static_cast<std::uint64_t>(text.size() - (end - start)) + bytes.size())) {
    return std::unexpected(mechanical_kind_error("could not reserve mechanical layer registry update"));
  }
  spliced.append(text, 0, start);
  spliced += bytes;
  spliced.append(text, end, std::string::npos);
  text = std::move(spliced);
  return {};
}

PcbStatus set_registry_property(std::string& text, std::string_view key, std::string_view value, std::string_view anchor) {
  // The text holds Windows-1252 bytes, so key, value and anchor are encoded before any comparison
  // or offset is taken.
  const std::string encoded_key = core::encode_windows_1252(key);
  const std::string encoded_value = core::encode_windows_1252(value);
  // An existing key is overwritten where it stands, and the anchor is then not needed at all.
  if (const auto span = find_registry_value(text, encoded_key)) {
    return splice_registry_text(text, span->first, span->second, encoded_value);
  }
  const auto anchor_span = find_registry_value(text, core::encode_windows_1252(anchor));
  if (!anchor_span) {
    return std::unexpected(mechanical_kind_error(fmt::format("mechanical layer insertion anchor {} not found", anchor)));
  }
  const std::string inserted = "|" + encoded_key + "=" + encoded_value;
  // Equal start and end make the splice a pure insertion. In "|LAYER57MECHENABLED=TRUE" the
  // anchor's value spans 20 to 24, so "|LAYER57MECHKIND=Board" goes in at 24.
  return splice_registry_text(text, anchor_span->second, anchor_span->second, inserted);
}

PcbResult<std::uint32_t> find_registry_row(std::string_view text, std::string_view prefix, std::string_view suffix,
                                           std::uint32_t identity) {
  constexpr std::string_view kLayerId = "LAYERID=";
  std::size_t at = text.find(prefix);
  while (at != std::string_view::npos) {
    std::size_t i = at + prefix.size();
    const std::size_t group_start = i;
    while (i < text.size() && core::is_ascii_digit(text[i])) ++i;
    const std::string_view group = text.substr(group_start, i - group_start);
    const std::size_t resume = i;
    std::string_view rest = text.substr(i);
    // The "=" is part of the match, so a property such as LAYERIDX is passed over.
    if (rest.starts_with(suffix) && rest.substr(suffix.size()).starts_with(kLayerId)) {
      const std::string_view digits_start = rest.substr(suffix.size() + kLayerId.size());
      std::size_t n = 0;
      std::uint64_t value = 0;
      bool overflow = false;
      while (n < digits_start.size() && core::is_ascii_digit(digits_start[n])) {
        value = value * 10 + static_cast<std::uint64_t>(digits_start[n] - '0');
        overflow = overflow || value > std::numeric_limits<std::uint32_t>::max();
        // Pinning the value just above the 32-bit maximum keeps further digits from wrapping the
        // 64-bit sum round to a false match. The flag stays set once raised.
        if (overflow) value = std::numeric_limits<std::uint32_t>::max() + std::uint64_t{1};
        ++n;
      }
      // The value ends at a non-digit or at the end of the text.
      if (n > 0 && !overflow && value == identity) {
        std::uint64_t g = 0;
        for (char c : group) {
          g = g * 10 + static_cast<std::uint64_t>(c - '0');
          // Stops at the first excess, before a long run of digits could wrap the 64-bit value.
          if (g > std::numeric_limits<std::uint32_t>::max()) break;
        }
        // Reached only once the identity has matched, so a malformed group number in some other
        // row does not end the search.
        if (group.empty() || g > std::numeric_limits<std::uint32_t>::max()) {
          return std::unexpected(mechanical_kind_error("indexed layer group does not fit u32"));
        }
        return static_cast<std::uint32_t>(g);
      }
    }
    // Continues after the digits already read. The at + 1 alternative guarantees progress when
    // nothing was consumed, as with an empty prefix.
    at = text.find(prefix, resume > at ? resume : at + 1);
  }
  return std::unexpected(
      mechanical_kind_error(fmt::format("mechanical layer registry row not found for saved layer id {}", identity)));
}

PcbStatus set_indexed_mechanical_kind(std::string& text, std::string_view prefix, std::string_view suffix,
                                      std::uint8_t layer, std::string_view kind_name) {
  // Layer 1 is looked up as 16908289. The row number returned is independent of the layer number,
  // so it has to be searched for.
  const auto group = find_registry_row(text, prefix, suffix, kMechanicalIdentityBase + layer);
  if (!group) return platform::forward_error(group);
  const std::string stem = fmt::format("{}{}{}", prefix, *group, suffix);
  // Tried in order of preference: the first property the row has decides where a new MECHKIND is
  // inserted.
  for (std::string_view anchor : {"MECHENABLED", "USEDBYPRIMS", "LAYERID", "NAME"}) {
    const std::string anchor_key = stem + std::string(anchor);
    if (find_registry_value(text, core::encode_windows_1252(anchor_key))) {
      return set_registry_property(text, stem + "MECHKIND", kind_name, anchor_key);
    }
  }
  return std::unexpected(mechanical_kind_error(fmt::format("indexed mechanical layer {} has no insertion anchor", layer)));
}

PcbStatus author_mechanical_layer_kinds(std::string& header_text, std::span<const MechanicalLayerKindEntry> entries,
                                        bool route_tool_path, std::uint8_t route_tool_path_layer) {
  // The route tool path layer is a mechanical layer like the entries; a number outside their
  // range would name a layer the library does not have.
  if (route_tool_path && (route_tool_path_layer == 0 || route_tool_path_layer > 32)) {
    return std::unexpected(mechanical_kind_error(
        fmt::format("mechanical layer number must be in range 1..32: {}", route_tool_path_layer)));
  }
  // Each entry updates three places: its LAYER or LAYERV7_ row, its LAYER_V8_ row and its
  // V9_CACHE_LAYER row. A repeated layer number overwrites the earlier kind here, whereas the
  // binary stream keeps both entries.
  for (const MechanicalLayerKindEntry& entry : entries) {
    const auto name = checked_kind_name(entry);
    if (!name) return platform::forward_error(name);
    std::string key;
    std::string anchor;
    // Layers 1 to 16 map straight to LAYER57 to LAYER72. Higher ones need a search for their
    // LAYERV7_ row. Only MECHENABLED serves as anchor in either case.
    if (entry.layer <= 16) {
      key = fmt::format("LAYER{}MECHKIND", 56 + entry.layer);
      anchor = fmt::format("LAYER{}MECHENABLED", 56 + entry.layer);
    } else {
      const auto group = find_registry_row(header_text, "LAYERV7_", "", kMechanicalIdentityBase + entry.layer);
      if (!group) return platform::forward_error(group);
      key = fmt::format("LAYERV7_{}MECHKIND", *group);
      anchor = fmt::format("LAYERV7_{}MECHENABLED", *group);
    }
    if (auto set = set_registry_property(header_text, key, *name, anchor); !set) return set;
    if (auto set = set_indexed_mechanical_kind(header_text, "LAYER_V8_", "", entry.layer, *name); !set) return set;
    if (auto set = set_indexed_mechanical_kind(header_text, "V9_CACHE_LAYER", "_", entry.layer, *name); !set) return set;
  }
  if (route_tool_path) {
    return set_registry_property(header_text, "ROUTETOOLPATHLAYER", fmt::format("MECHANICAL{}", route_tool_path_layer),
                                 "LAYERSET5FLIPBOARD");
  }
  return {};
}

}  // namespace norvex::pcb
