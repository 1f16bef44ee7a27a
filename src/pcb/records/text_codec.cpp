/*
 * Converts between stored property text, fields split by "|" in Windows-1252, and UTF-8 key and
 * value pairs. Characters outside ASCII are carried a second time in companion fields, whose
 * values list UTF-16 code units in decimal. Decoding splits the text and then lets each matching
 * companion replace its target's value; encoding drops the old companions and markers, writes the
 * plain fields and generates companions afresh. Given the source text, encoding reuses the stored
 * bytes of unchanged fields. The remaining functions frame text with lengths or terminators and
 * trim it.
 */
#include "pcb/records/text_codec.hpp"

#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "core/bytes.hpp"
#include "core/case_mapping.hpp"
#include "core/checked_reserve.hpp"
#include "core/text_decoders.hpp"
#include "core/unicode_text.hpp"
#include "core/utf16.hpp"
#include "core/windows_1252.hpp"
#include "platform/fallible_alloc.hpp"

namespace norvex::pcb {
namespace {

// Stands in as the key of a field without "=", followed by a running number; format_pair_text
// recognises it and writes the value alone, so "abc" is read as UNHANDLED0 and written as "abc"
// again.
constexpr std::string_view kUnhandled = "UNHANDLED";

// The key after its first nine characters (the length of "UNICODE__" in the companion's own
// spelling, which upper-casing may have changed).
std::string_view after_nine_characters(std::string_view key) {
  std::size_t pos = 0;
  // Steps by code point, not by byte, since a character of the key may take several bytes. A
  // shorter key leaves an empty rest.
  for (int i = 0; i < 9 && pos < key.size(); ++i) (void)core::next_code_point(key, pos);
  return key.substr(pos);
}

// The upper-cased base key of a companion, or nothing when the key is no companion.
std::optional<std::string> companion_base(std::string_view key) {
  // The prefix is tested on the upper-cased key, but the base is cut from the key as given and
  // upper-cased afterwards, because upper-casing may change lengths. "Unicode__Name" gives "NAME".
  const std::string upper = upper_property_key(key);
  if (upper.size() < kCompanionPrefix.size() || !upper.starts_with(kCompanionPrefix)) return std::nullopt;
  return upper_property_key(after_nine_characters(key));
}

// From the upper-cased key of every pair that is no companion to the first such pair.
class CompanionTargets {
 public:
  explicit CompanionTargets(const PropertyPairs& pairs) {
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      std::string upper = upper_property_key(pairs[i].first);
      if (upper.starts_with(kCompanionPrefix)) continue;
      // try_emplace keeps the first index when several keys differ only in case. The indices are
      // valid only for the pairs passed in, in their present order.
      by_upper_.try_emplace(std::move(upper), i);
    }
  }
  std::optional<std::size_t> find(std::string_view companion_key) const {
    const auto base = companion_base(companion_key);
    if (!base) return std::nullopt;
    const auto it = by_upper_.find(*base);
    if (it == by_upper_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::unordered_map<std::string, std::size_t> by_upper_;
};

// The code units of a companion value; nothing when a piece is not a decimal 0..65535.
std::optional<std::u16string> read_companion_code_units(std::string_view value) {
  std::u16string units;
  while (true) {
    const std::size_t comma = value.find(',');
    std::string_view piece = value.substr(0, comma);
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    if (piece.empty()) return std::nullopt;
    std::uint32_t unit = 0;
    for (char c : piece) {
      if (c < '0' || c > '9') return std::nullopt;
      unit = unit * 10 + static_cast<std::uint32_t>(c - '0');
      // Checking after every digit keeps the unit at 65535 or less before the next multiplication,
      // so a long run of digits cannot wrap the 32-bit value.
      if (unit > 0xFFFF) return std::nullopt;
    }
    units.push_back(static_cast<char16_t>(unit));
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return units;
}

// Empty pieces are passed on too: an empty text gives one empty piece, and the callback has to
// cope with it.
template <class F>
void for_each_piece(std::string_view text, char separator, F&& f) {
  while (true) {
    const std::size_t at = text.find(separator);
    f(text.substr(0, at));
    if (at == std::string_view::npos) return;
    text.remove_prefix(at + 1);
  }
}

}  // namespace

// Every key comparison for companions goes through this function, so both sides must be mapped
// here to match.
std::string upper_property_key(std::string_view key) {
  return core::is_ascii_text(key) ? core::ascii_upper(key) : core::full_uppercase_system(key);
}

std::vector<std::string_view> split_property_fields(std::string_view text) {
  std::vector<std::string_view> fields;
  core::RecordPairWalker walker(text, kPropertyFieldWalk);
  while (const auto field = walker.next()) fields.push_back(field->text);
  return fields;
}

SplitProperties split_property_pairs(std::string_view text) {
  SplitProperties out;
  core::RecordFields pairs(kPropertyPairRules);
  std::uint64_t unhandled = 0;
  core::RecordPairWalker walker(text, kPropertyFieldWalk);
  while (const auto field = walker.next()) {
    std::string key;
    std::string value;
    if (!field->has_equals) {
      // The counter advances only for fields without "=", so their numbers follow their order
      // among themselves.
      key = fmt::format("{}{}", kUnhandled, unhandled++);
      value = core::decode_windows_1252(field->text);
    } else {
      // A field such as "=5" has no key and is dropped without a trace in either list.
      if (field->key.empty()) continue;
      key = core::decode_windows_1252(field->key);
      value = core::decode_windows_1252(field->value);
    }
    // Made before the key is moved into the pairs, and kept only when the pair was accepted, so no
    // raw entry stands for a refused pair.
    RawPropertyField raw{key, field->text};
    if (pairs.add(std::move(key), std::move(value))) out.raw.push_back(std::move(raw));
  }
  out.pairs = pairs.take();
  return out;
}

std::optional<std::string> find_companion_target(std::string_view key, const PropertyPairs& pairs) {
  const auto base = companion_base(key);
  if (!base) return std::nullopt;
  // Returns the key in the spelling of the pairs, not the upper-cased one. A base that itself
  // begins with the companion prefix finds nothing, since a companion is never a target.
  for (const auto& [k, v] : pairs) {
    const std::string upper = upper_property_key(k);
    if (upper == *base && !upper.starts_with(kCompanionPrefix)) return k;
  }
  return std::nullopt;
}

// Works on a copy and marks pairs for removal, leaving the input untouched, so that indices and
// the views used as map keys stay valid until the final pass.
PropertyPairs apply_unicode_companions(const PropertyPairs& pairs) {
  PropertyPairs result = pairs;
  std::vector<bool> removed(pairs.size(), false);
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_key;
  for (std::size_t i = 0; i < pairs.size(); ++i) by_key[pairs[i].first].push_back(i);
  const CompanionTargets targets(pairs);

  for (const auto& [key, value] : pairs) {
    const auto target = targets.find(key);
    if (!target) continue;
    // A companion with a target is always removed, readable or not.
    for (std::size_t at : by_key[key]) removed[at] = true;
    if (value.empty()) continue;
    const auto units = read_companion_code_units(value);
    if (!units) continue;
    // The target is the first pair of its key, and no companion shares its key.
    if (units->size() != core::scalar_count(pairs[*target].second)) continue;
    result[*target].second = core::utf16_to_utf8(*units);
  }

  // The first "UNICODE" pair still standing decides. If its value is "EXISTS", every pair with
  // that exact key goes, whatever its value; otherwise all of them stay.
  for (std::size_t i = 0; i < result.size(); ++i) {
    if (removed[i] || result[i].first != "UNICODE") continue;
    if (result[i].second == "EXISTS") {
      for (std::size_t j = i; j < result.size(); ++j) {
        if (result[j].first == "UNICODE") removed[j] = true;
      }
    }
    break;
  }

  PropertyPairs kept;
  core::reserve_bounded(kept, result.size());
  for (std::size_t i = 0; i < result.size(); ++i) {
    if (!removed[i]) kept.push_back(std::move(result[i]));
  }
  return kept;
}

PropertyPairs decode_property_text(std::string_view text) {
  return apply_unicode_companions(split_property_pairs(text).pairs);
}

std::string format_pair_text(std::string_view key, std::string_view value) {
  if (key.starts_with(kUnhandled)) return std::string(value);
  std::string out;
  core::reserve_bounded(out, key.size() + value.size() + 1);
  out += key;
  out += '=';
  out += value;
  return out;
}

std::string encode_unicode_companions(const PropertyPairs& pairs) {
  std::string text;
  for (const auto& [key, value] : pairs) {
    // The pair is formatted and split again because a value may itself contain "|" and would be
    // read back as several fields. For key A with value "x|B=é" the pieces are "A=x" and "B=é",
    // and only B gets a companion, with the value 233.
    for_each_piece(format_pair_text(key, value), '|', [&](std::string_view piece) {
      const std::size_t eq = piece.find('=');
      if (eq == std::string_view::npos || eq == 0) return;
      const std::string_view value_part = piece.substr(eq + 1);
      if (core::is_ascii_text(value_part)) return;
      text += '|';
      text += kCompanionPrefix;
      text += upper_property_key(piece.substr(0, eq));
      text += '=';
      text += encode_utf16_code_list(value_part);
    });
  }
  return core::encode_windows_1252(text);
}

std::string encode_property_text(const PropertyPairs& pairs, std::optional<std::string_view> source_text,
                                 bool keep_leading_separator) {
  const CompanionTargets targets(pairs);
  PropertyPairs plain;
  core::reserve_bounded(plain, pairs.size());
  // Markers and companions that have a target are left out because they are generated again below.
  // A companion without a target stays as an ordinary pair.
  for (const auto& pair : pairs) {
    if (pair.first == "UNICODE" && pair.second == "EXISTS") continue;
    if (targets.find(pair.first)) continue;
    plain.push_back(pair);
  }

  // The stored field of each key whose decoded value is known, first occurrence winning.
  std::unordered_map<std::string_view, std::pair<std::string_view, std::string_view>> stored;
  // Both must outlive the loop that writes the body, because the stored map holds views into them.
  SplitProperties source;
  PropertyPairs source_pairs;
  if (source_text) {
    source = split_property_pairs(*source_text);
    source_pairs = apply_unicode_companions(source.pairs);
    // Unchanged pairs give back the source bytes up to the first NUL, with the leading separator
    // as the source has it, whatever keep_leading_separator says.
    if (source_pairs == plain) return std::string(source_text->substr(0, source_text->find('\0')));
    std::unordered_map<std::string_view, std::string_view> raw_by_key;
    for (const auto& raw : source.raw) raw_by_key.try_emplace(raw.key, raw.stored);
    for (const auto& [key, value] : source_pairs) {
      const auto raw = raw_by_key.find(key);
      if (raw != raw_by_key.end()) stored.try_emplace(key, value, raw->second);
    }
  }

  std::string body;
  bool any_non_ascii = false;
  for (const auto& [key, value] : plain) {
    const std::string text = format_pair_text(key, value);
    // Tests key and value together, so a non-ASCII key alone brings the opening marker, while
    // companions depend on the value only.
    any_non_ascii = any_non_ascii || !core::is_ascii_text(text);
    body += '|';
    const auto it = stored.find(key);
    // The stored bytes are reused only if the value still equals what they decoded to; an edited
    // value is encoded anew.
    if (it != stored.end() && it->second.first == value) {
      body += it->second.second;
    } else {
      body += core::encode_windows_1252(text);
    }
  }
  if (!keep_leading_separator && body.starts_with('|')) body.erase(0, 1);

  const std::string companions = encode_unicode_companions(plain);
  std::string out;
  core::reserve_bounded(out, body.size() + companions.size() + 2 * kUnicodeMarker.size());
  if (any_non_ascii) out += kUnicodeMarker;
  out += body;
  if (!companions.empty()) {
    out += companions;
    out += kUnicodeMarker;
  }
  return out;
}

PcbResult<std::string> frame_property_text(std::string_view text) {
  // The length also counts the closing NUL, so the text has to be at least one byte shorter than
  // the largest u32.
  if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
    PcbErrorContext context;
    context.operation = "frame PCB property record";
    return std::unexpected(make_pcb_error(PcbErrorKind::InvalidValue, std::move(context),
                                          "property text does not fit a u32 record length"));
  }
  std::string out;
  // Four bytes of length and one NUL: "A=1" is framed as the length 4, three characters and the
  // NUL, 8 bytes in all.
  if (!platform::try_reserve(out, text.size() + 5)) {
    PcbErrorContext context;
    context.operation = "frame PCB property record";
    return std::unexpected(
        make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), "could not reserve property record"));
  }
  core::append_le(out, static_cast<std::uint32_t>(text.size() + 1));
  out += text;
  out += '\0';
  return out;
}

PcbResult<std::string> frame_property_record(const PropertyPairs& pairs, std::optional<std::string_view> source_text) {
  return frame_property_text(encode_property_text(pairs, source_text, true));
}

// A character above U+FFFF gives two numbers, its surrogate pair: U+1F600 becomes "55357,56832".
std::string encode_utf16_code_list(std::string_view text) {
  std::string out;
  for (char16_t unit : core::utf8_to_utf16(text)) {
    if (!out.empty()) out += ',';
    out += std::to_string(static_cast<unsigned>(unit));
  }
  return out;
}

std::string with_nul(std::string text) {
  text.push_back('\0');
  return text;
}

// Trims bytes up to 0x20 at both ends, control characters included. Text with nothing to trim is
// returned as given, so characters the code page lacks survive; otherwise the result has passed
// through the code page.
std::string trim_code_page_text(std::string_view text) {
  const std::string bytes = core::encode_windows_1252(text);
  std::size_t begin = 0;
  std::size_t end = bytes.size();
  while (begin < end && static_cast<unsigned char>(bytes[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(bytes[end - 1]) <= 0x20) --end;
  if (begin == 0 && end == bytes.size()) return std::string(text);
  return core::decode_windows_1252(std::string_view(bytes).substr(begin, end - begin));
}

bool fits_code_page(std::string_view text) { return core::decode_windows_1252(core::encode_windows_1252(text)) == text; }

std::expected<std::string, PcbTextError> encode_pascal_string(std::string_view text) {
  std::string bytes = core::encode_windows_1252(text);
  // The length is a single byte and counts encoded bytes, not UTF-8 ones: "é" counts as one. 255
  // is the longest that fits.
  if (bytes.size() >= 256) return std::unexpected(PcbTextError{PcbTextError::TooLong{bytes.size()}});
  bytes.insert(bytes.begin(), static_cast<char>(bytes.size()));
  return bytes;
}

std::expected<std::string, PcbTextError> encode_framed_pascal_string(std::string_view text) {
  auto pascal = encode_pascal_string(text);
  if (!pascal) return pascal;
  std::string out;
  // The outer length includes the inner length byte, so "abc" is framed with 4, then 3, then the
  // text.
  core::append_le(out, static_cast<std::uint32_t>(pascal->size()));
  out += *pascal;
  return out;
}

std::string encode_utf16le(std::string_view text) { return core::utf8_to_utf16le_bytes(text); }

std::string decode_utf16le_lossy(std::string_view bytes) {
  // An odd last byte cannot form a code unit and is cut off, so five bytes decode as four.
  return core::decode_utf16_bytes(bytes.substr(0, bytes.size() - bytes.size() % 2), core::ByteOrder::Little);
}

}  // namespace norvex::pcb
