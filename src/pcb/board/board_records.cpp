/*
 * Reads single fields out of board property records and writes two small output forms, framed
 * blocks and byte lists. Lookups of numbers walk the raw bytes and parse the one value found,
 * while lookups of text decode the pairs first and then compare keys without regard to case. Rules
 * are indexed into a map instead, and their number parser is the one reader here that can report
 * an error; the others answer a missing or unusable value with nothing, zero or an empty result.
 */
#include "pcb/board/board_records.hpp"

#include <cmath>
#include <limits>
#include <unordered_map>

#include <fmt/format.h>

#include "core/bytes.hpp"
#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "pcb/records/property_values.hpp"

namespace norvex::pcb {
namespace {

// Every "_" stands between two ASCII digits (so none leads or ends the text).
bool underscores_between_digits(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '_') continue;
    // In "1__0" the first underscore has another underscore on its right, so the text is refused.
    if (i == 0 || i + 1 == text.size() || !core::is_ascii_digit(text[i - 1]) || !core::is_ascii_digit(text[i + 1])) return false;
  }
  return true;
}

}  // namespace

RecordPropertyMap index_record_properties(std::string_view payload) {
  RecordPropertyMap map(kRulePropertyRules);
  core::RecordPairWalker walker(payload, core::kBoardRecordWalk);
  while (const auto field = walker.next()) {
    const std::string decoded = core::decode_field_text(field->text);
    // Decoding comes before the split, and the split is at the first '=', so a value may itself
    // contain '='.
    const std::size_t eq = decoded.find('=');
    if (eq == std::string::npos) continue;
    std::string key = upper_property_key(trim_number_white_space(std::string_view(decoded).substr(0, eq)));
    if (key.empty()) continue;
    map.add(std::move(key), decoded.substr(eq + 1));
  }
  return map;
}

PcbError rules_record_error(std::string_view message) {
  PcbErrorContext context;
  context.stream = "Rules6/Data";
  return make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), message);
}

PcbResult<std::optional<double>> parse_rule_number(std::string_view text) {
  const std::string_view trimmed = trim_number_white_space(text);
  if (trimmed.empty()) return std::optional<double>{};
  // Trimming has already run, so a Unicode space at either end does not count as non-ASCII here.
  if (!core::is_ascii_text(trimmed)) return std::unexpected(rules_record_error("non-ASCII rule numeric syntax is unsupported"));
  // Singles out literals such as "1e999" or "inf", which parse to a non-finite value and must
  // become an error rather than a number. A text without underscores passes this condition too;
  // whatever is not refused here goes on to the final parse.
  if (!trimmed.starts_with('_') && underscores_between_digits(trimmed)) {
    std::string digits;
    for (char c : trimmed) {
      if (c != '_') digits += c;
    }
    const auto literal = parse_decimal_float(digits);
    if (literal && !std::isfinite(*literal)) return std::unexpected(rules_record_error("rule numeric token must be finite"));
  }
  return parse_float_with_separators(trimmed);
}

std::optional<bool> parse_flag_text(std::string_view text) {
  const std::string upper = upper_property_key(trim_number_white_space(text));
  if (upper == "0" || upper == "F" || upper == "NO" || upper == "FALSE") return false;
  if (upper == "1" || upper == "T" || upper == "YES" || upper == "TRUE") return true;
  return std::nullopt;
}

std::string_view record_property_text(std::string_view payload) { return payload.substr(0, payload.find('\0')); }
std::string_view record_property_text(const PropertyRecord& record) { return record_property_text(record.payload); }
std::string_view record_property_text(const RuleRecord& record) { return record_property_text(record.payload); }

PropertyPairIter record_property_iter(const PropertyRecord& record) {
  return PropertyPairIter(record_property_text(record), PropertyTrim::Raw);
}

std::optional<double> rotation_property(std::string_view text) {
  PropertyPairIter iter(text, PropertyTrim::Raw);
  const auto value = find_property_bytes(iter, "ROTATION");
  if (!value) return std::nullopt;
  return parse_property_float(*value);
}

std::optional<std::int64_t> find_property_integer(std::string_view text, std::string_view key) {
  PropertyPairIter iter(text, PropertyTrim::Raw);
  const auto value = find_property_bytes(iter, key);
  if (!value) return std::nullopt;
  // An absent key and an unreadable number both give nothing, so callers cannot tell them apart.
  return parse_property_integer(trim_ascii_space(*value));
}

ClassKind class_kind(std::string_view text) {
  const auto kind = find_property_integer(text, "KIND");
  // The range is checked before the cast to eight bits; otherwise a KIND of 257 would wrap to 1.
  if (!kind || *kind < 1 || *kind > 7 || *kind == 5) return 0;
  return static_cast<ClassKind>(*kind);
}

std::vector<std::string> class_members(std::string_view text) {
  const PropertyPairs pairs = decode_property_text(text);
  // The first value of every upper-cased key, so that each member is found in one step.
  std::unordered_map<std::string, const std::string*> by_upper;
  // try_emplace ignores later duplicates, which is what makes the first value win. The map holds
  // pointers into `pairs`, so `pairs` must stay unchanged while the map is used.
  for (const auto& [key, value] : pairs) by_upper.try_emplace(upper_property_key(key), &value);
  std::vector<std::string> members;
  // Needs no upper limit: each pass must find a different key, so the loop ends after at most as
  // many members as there are keys.
  for (std::uint64_t n = 0;; ++n) {
    const auto it = by_upper.find(fmt::format("M{}", n));
    if (it == by_upper.end()) break;
    members.push_back(*it->second);
  }
  return members;
}

const std::string* find_decoded_property(const PropertyPairs& pairs, std::string_view key) {
  const std::string wanted = upper_property_key(key);
  for (const auto& pair : pairs) {
    // The result points into `pairs` and is valid only as long as that container is.
    if (upper_property_key(pair.first) == wanted) return &pair.second;
  }
  return nullptr;
}

std::string read_property_text(std::string_view text, std::string_view key) {
  return read_decoded_property(decode_property_text(record_property_text(text)), key);
}

std::string read_decoded_property(const PropertyPairs& pairs, std::string_view key) {
  // The pairs are already decoded, so the key has to be decoded as well before a non-ASCII letter
  // in it can match.
  const std::string* value = find_decoded_property(pairs, core::decode_windows_1252(key));
  return value == nullptr ? std::string() : *value;
}

std::string record_name_property(std::string_view text) {
  for (auto& [key, value] : decode_property_text(text)) {
    // Unlike find_decoded_property, this trims the key, so "| name =n" matches. The pairs are a
    // temporary of this loop, so the value can be moved out.
    if (core::ascii_equal_ignore_case(trim_number_white_space(key), "NAME")) return std::move(value);
  }
  return {};
}

PcbStatus write_u32_framed_block(std::string& out, std::string_view block, std::string_view name) {
  // Checked before anything is appended, since the cast below would silently shorten the length.
  if (block.size() > std::numeric_limits<std::uint32_t>::max()) {
    PcbErrorContext context;
    context.operation = "author source-free PcbLib";
    return std::unexpected(
        make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), fmt::format("{} exceeds the u32 file field", name)));
  }
  core::append_le(out, static_cast<std::uint32_t>(block.size()));
  out += block;
  return {};
}

std::string format_byte_list(std::string_view bytes) {
  std::string out;
  // A byte takes at most three digits and a comma.
  core::reserve_bounded(out, bytes.size() * 4);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) out += ',';
    // Going through unsigned char keeps a byte such as 0xC8 at 200 where char is signed.
    out += std::to_string(static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
  }
  return out;
}

}  // namespace norvex::pcb
