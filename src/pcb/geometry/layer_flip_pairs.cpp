/*
 * Builds the table of layers that trade places when a board is flipped. The four fixed pairs go in
 * first; then the first Board6 record is scanned for mechanical pair keys, whose two halves may
 * appear in any order. The halves are collected by pair name, and pairs are added only after the
 * whole record has been read, so later keys can still replace earlier ones.
 */
#include "pcb/geometry/layer_flip_pairs.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "pcb/layers/layers.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/records/property_text.hpp"

namespace norvex::pcb {

namespace {

constexpr std::uint32_t kMechanicalBase = 16908288;  // V7 identity of mechanical n is this plus n
constexpr std::uint8_t kLegacyMechanicalBase = 56;   // legacy byte of mechanical n (1..16) is this plus n

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

struct PairKey {
  std::string pair;
  int side = 0;
};

// "MECHPAIR" digits "L" then "1" or "2"; the digits without leading zeros name the pair.
std::optional<PairKey> parse_pair_key(std::string_view key) {
  constexpr std::string_view kPrefix = "MECHPAIR";
  // Three more characters are the minimum: one digit, the "L" and the side. The comparison is
  // case-sensitive, so the caller upper-cases the key first.
  if (!key.starts_with(kPrefix) || key.size() < kPrefix.size() + 3) return std::nullopt;
  const char side = key.back();
  if ((side != '1' && side != '2') || key[key.size() - 2] != 'L') return std::nullopt;
  std::string_view digits = key.substr(kPrefix.size(), key.size() - kPrefix.size() - 2);
  if (!all_digits(digits)) return std::nullopt;
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  // The pair number stays text, so its length is not limited by an integer type, and "01" and "1"
  // give the same name.
  return PairKey{std::string(digits), side - '0'};
}

// "MECHANICAL" then an optional "+" and decimal digits giving 1 to 53.
std::optional<int> parse_mechanical_value(std::string_view value) {
  constexpr std::string_view kPrefix = "MECHANICAL";
  if (!value.starts_with(kPrefix)) return std::nullopt;
  std::string_view number = core::trim_unicode_white_space(value.substr(kPrefix.size()));
  if (number.starts_with('+')) number.remove_prefix(1);
  if (!all_digits(number)) return std::nullopt;
  while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
  // With leading zeros gone, three or more digits are beyond 53 anyway; stopping here also keeps
  // the sum below from overflowing.
  if (number.size() > 2) return std::nullopt;
  int n = 0;
  for (char c : number) n = n * 10 + (c - '0');
  if (n < 1 || n > 53) return std::nullopt;
  return n;
}

template <typename Map, typename Key>
void insert_both_ways(Map& map, Key a, Key b) {
  map[a] = b;
  map[b] = a;
}

}  // namespace

LayerFlipPairs read_layer_flip_pairs(const PcbDocument& board) {
  LayerFlipPairs pairs;
  constexpr std::uint8_t kFixed[][2] = {{1, 32}, {33, 34}, {35, 36}, {37, 38}};
  for (const auto& fixed : kFixed) {
    insert_both_ways(pairs.legacy, fixed[0], fixed[1]);
    // The V7 identities are derived by decoding the legacy byte and encoding the layer again. A
    // pair goes into the V7 map only if both sides have one.
    const auto a = encode_legacy_layer(decode_legacy_layer(fixed[0]));
    const auto b = encode_legacy_layer(decode_legacy_layer(fixed[1]));
    if (a && b && a->v7_identity && b->v7_identity) insert_both_ways(pairs.v7, *a->v7_identity, *b->v7_identity);
  }

  const PropertySection* section = board.property_section(PropertySectionKind::Board6);
  if (section == nullptr || section->records.empty()) return pairs;

  struct Declared {
    std::string name;
    std::optional<int> sides[2];
  };
  std::vector<Declared> declared;
  PropertyPairIter iter(section->records.front().text, PropertyTrim::TrimKey);
  while (auto pair = next_property_pair(iter)) {
    const auto key = parse_pair_key(core::ascii_upper(core::decode_windows_1252(pair->first)));
    if (!key) continue;
    const std::string value =
        core::ascii_upper(core::trim_unicode_white_space(core::decode_windows_1252(pair->second)));
    const auto mechanical = parse_mechanical_value(value);
    if (!mechanical) continue;
    Declared* slot = nullptr;
    for (Declared& d : declared) {
      if (d.name == key->pair) slot = &d;
    }
    if (slot == nullptr) slot = &declared.emplace_back(Declared{key->pair, {}});
    // The last valid value for a side wins. An invalid one was skipped above and leaves the
    // earlier value in place.
    slot->sides[key->side - 1] = *mechanical;
  }
  for (const Declared& d : declared) {
    // A pair needs both sides, and a layer cannot be its own partner.
    if (!d.sides[0] || !d.sides[1] || *d.sides[0] == *d.sides[1]) continue;
    const int a = *d.sides[0];
    const int b = *d.sides[1];
    // Mechanical 2 and 13 give legacy bytes 58 and 69 and V7 identities 16908290 and 16908301.
    // With 2 and 17, only the V7 pair is added.
    if (a <= 16 && b <= 16) {
      insert_both_ways(pairs.legacy, static_cast<std::uint8_t>(kLegacyMechanicalBase + a),
                       static_cast<std::uint8_t>(kLegacyMechanicalBase + b));
    }
    insert_both_ways(pairs.v7, kMechanicalBase + static_cast<std::uint32_t>(a), kMechanicalBase + static_cast<std::uint32_t>(b));
  }
  return pairs;
}

}  // namespace norvex::pcb
