#include "sch/record/record_common.hpp"

#include <fmt/format.h>

#include <atomic>
#include <cstring>
#include <limits>

#include "core/unicode_text.hpp"
#include "sch/fields/field_rewrite.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/record/record_identity.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {

namespace {

// The value of a 32-bit field's text as found (0 when it does not parse within 32 bits), none
// when absent. The lookups stay with the caller, whose keys' filter bits are worked out when
// compiling.
[[gnu::always_inline]] inline std::optional<std::int64_t> i32_range_value(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  const auto v = parse_trimmed_i64(*text);
  if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max()) return 0;
  return *v;
}

bool is_exact_t(std::optional<std::string_view> text) { return text && *text == "T"; }

template <class T>
void write_optional_integer(RawFields& out, bool loaded, std::string_view key, std::optional<T> value,
                            std::optional<T> as_read) {
  if (loaded && value == as_read) return;
  out.remove(key);
  if (value && *value != 0) out.set(key, IntegerText(*value));
}

void write_flag(RawFields& out, bool loaded, std::string_view key, bool value, bool as_read) {
  if (loaded && value == as_read) return;
  out.remove(key);
  if (value) out.set(key, "T");
}

// Every record read holds one of these; the presence of the optional integers shares a word with
// the flags and the collection token is one word, so that it stays this small.
static_assert(sizeof(RecordCommon) <= 104);

// Zero stays the token of no collection.
std::atomic<std::uint64_t> next_collection_token{1};

}  // namespace

CollectionToken CollectionToken::fresh_block(std::uint64_t count) {
  CollectionToken t;
  t.id_ = next_collection_token.fetch_add(count, std::memory_order_relaxed);
  return t;
}

std::optional<std::int64_t> parse_i64_by_full_rules(std::string_view text) {
  std::size_t b = 0;
  while (b < text.size() && core::is_ascii_space(text[b])) ++b;
  std::size_t e = text.size();
  while (e > b && text[e - 1] == '\0') --e;
  while (e > b && core::is_ascii_space(text[e - 1])) --e;
  text = text.substr(b, e - b);
  if (text.empty()) return std::nullopt;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Up to 18 digits cannot overflow, which covers every value a record stores; they are summed
  // without a bound check per digit.
  if (text.size() <= 18) {
    std::int64_t value = 0;
    for (char c : text) {
      const auto d = static_cast<unsigned>(static_cast<unsigned char>(c) - '0');
      if (d > 9) return std::nullopt;
      value = value * 10 + static_cast<std::int64_t>(d);
    }
    return negative ? -value : value;
  }
  // Accumulate as a negative number so that the most negative value fits.
  std::int64_t acc = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int d = c - '0';
    if (acc < (std::numeric_limits<std::int64_t>::min() + d) / 10) return std::nullopt;
    acc = acc * 10 - d;
  }
  if (negative) return acc;
  if (acc == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
  return -acc;
}

SchResult<std::int64_t> parse_integer_field(std::string_view text, std::string_view field) {
  if (auto v = parse_trimmed_i64(text)) return *v;
  return std::unexpected(invalid_value_error("parse-record-metadata", field, "expected a signed integer"));
}

SchResult<void> check_field_range(std::string_view field, std::int64_t value, std::int64_t min, std::int64_t max) {
  if (min <= value && value <= max) return {};
  return std::unexpected(invalid_value_error("record-metadata-width", field,
                                             fmt::format("expected a value in [{}, {}], got {}", min, max, value)));
}

namespace {

// The keys every record is read for, their filter bits worked out when compiling rather than
// for each record read.
constexpr PresetKey kCommonOwnerIndexKey("OwnerIndex");
constexpr PresetKey kCommonOwnerPartIdKey("OwnerPartId");
constexpr PresetKey kCommonOwnerPartDisplayModeKey("OwnerPartDisplayMode");
constexpr PresetKey kCommonIsNotAccesibleKey("IsNotAccesible");
constexpr PresetKey kCommonGraphicallyLockedKey("GraphicallyLocked");
constexpr PresetKey kCommonIndexInSheetKey("IndexInSheet");
constexpr PresetKey kCommonUniqueIdKey("UniqueID");

}  // namespace

namespace {

// Inline in both readers below, so that the one that looks the texts up makes no further call.
[[gnu::always_inline]] inline SchResult<void> read_common(RawFields& fields, const RecordCommonTexts& texts,
                                                          RecordCommon& c) {
  c.owner_index = i32_range_value(texts.owner_index).value_or(0);
  c.owner_index_as_read = c.owner_index;
  if (auto id = i32_range_value(texts.owner_part_id)) {
    c.set_owner_part_id_both(static_cast<std::int16_t>(static_cast<std::uint16_t>(*id & 0xFFFF)));
  }
  if (auto mode = i32_range_value(texts.owner_part_display_mode)) {
    if (auto ok = check_field_range("OwnerPartDisplayMode", *mode, 0, 255); !ok) return platform::forward_error(ok);
    c.set_owner_part_display_mode_both(static_cast<std::uint8_t>(*mode));
  }
  c.is_not_accessible = is_exact_t(texts.is_not_accessible);
  c.is_not_accessible_as_read = c.is_not_accessible;
  c.graphically_locked = is_exact_t(texts.graphically_locked);
  c.graphically_locked_as_read = c.graphically_locked;
  c.set_index_in_sheet_both(static_cast<std::int32_t>(i32_range_value(texts.index_in_sheet).value_or(0)));
  if (texts.unique_id) c.unique_id = *texts.unique_id;
  c.kept_fields = std::move(fields);
  c.loaded = true;
  return {};
}

// The common part made in the result it is returned in, so that it is not moved there.
[[gnu::always_inline]] inline SchResult<RecordCommon> made_common(RawFields& fields, const RecordCommonTexts& texts) {
  SchResult<RecordCommon> c(std::in_place);
  if (auto read = read_common(fields, texts, *c); !read) return platform::forward_error(read);
  return c;
}

[[gnu::always_inline]] inline RecordCommonTexts common_texts(const RawFields& fields) {
  return {fields.get(kCommonOwnerIndexKey),       fields.get(kCommonOwnerPartIdKey),
          fields.get(kCommonOwnerPartDisplayModeKey), fields.get(kCommonIsNotAccesibleKey),
          fields.get(kCommonGraphicallyLockedKey),  fields.get(kCommonIndexInSheetKey),
          fields.get(kCommonUniqueIdKey)};
}

}  // namespace

std::optional<std::string_view> record_number_text(const RawFields& fields) {
  const FieldRange range = fields.fields();
  if (!range.empty()) {
    // Compared as six bytes in line: every record typed or dumped asks this first.
    const FieldText first = range.front();
    if (first.key.size() == 6 && std::memcmp(first.key.data(), "RECORD", 6) == 0) return first.value;
  }
  return fields.get("RECORD");
}

RecordCommonTexts record_common_texts(const RawFields& fields) { return common_texts(fields); }

SchResult<RecordCommon> parse_record_common(RawFields fields) { return made_common(fields, common_texts(fields)); }

SchResult<void> read_record_common(RawFields fields, RecordCommon& out) {
  return read_common(fields, common_texts(fields), out);
}

SchResult<RecordCommon> parse_record_common(RawFields fields, const RecordCommonTexts& texts) {
  return made_common(fields, texts);
}

SchResult<void> read_record_common(RawFields fields, const RecordCommonTexts& texts, RecordCommon& out) {
  return read_common(fields, texts, out);
}

namespace {

// A changed owner index is written anew at the end of the fields; none is written for 0.
bool owner_index_changed(const RecordCommon& c) { return !(c.loaded && c.owner_index == c.owner_index_as_read); }

void write_owner_index(RawFields& out, const RecordCommon& c) {
  if (owner_index_changed(c)) {
    out.remove("OwnerIndex");
    if (c.owner_index != 0) out.set("OwnerIndex", IntegerText(c.owner_index));
  }
}

RawFields write_common_fields(const RecordCommon& c, std::uint8_t record_number, bool write_unique_id) {
  RawFields out = c.kept_fields;
  out.set("RECORD", IntegerText(record_number));
  write_owner_index(out, c);
  write_flag(out, c.loaded, "IsNotAccesible", c.is_not_accessible, c.is_not_accessible_as_read);
  if (c.index_in_sheet() == -2) {
    out.remove("IndexInSheet");
  } else {
    write_optional_integer(out, c.loaded, "IndexInSheet", c.index_in_sheet(), c.index_in_sheet_as_read());
  }
  write_optional_integer(out, c.loaded, "OwnerPartId", c.owner_part_id(), c.owner_part_id_as_read());
  write_optional_integer(out, c.loaded, "OwnerPartDisplayMode", c.owner_part_display_mode(),
                         c.owner_part_display_mode_as_read());
  if (c.force_graphically_locked) {
    out.remove("GraphicallyLocked");
    if (c.graphically_locked) out.set("GraphicallyLocked", "T");
  } else {
    write_flag(out, c.loaded, "GraphicallyLocked", c.graphically_locked, c.graphically_locked_as_read);
  }
  if (write_unique_id && c.unique_id && !c.unique_id->empty()) out.set("UniqueID", *c.unique_id);
  return out;
}

}  // namespace

RawFields write_record_common(const RecordCommon& c, std::uint8_t record_number) {
  return write_common_fields(c, record_number, true);
}

RawFields write_record_common_leaving_unique_id(const RecordCommon& c, std::uint8_t record_number) {
  return write_common_fields(c, record_number, false);
}

RawFields write_record_common_owner_only(const RecordCommon& c) {
  RawFields out = c.kept_fields;
  write_owner_index(out, c);
  return out;
}

SchResult<void> append_record_common_owner_only(std::string& out, const RecordCommon& c, std::size_t index) {
  if (!owner_index_changed(c)) return append_raw_record(out, c.kept_fields, index);
  if (c.owner_index == 0) return append_raw_record_with(out, c.kept_fields, "OwnerIndex", std::nullopt, index);
  const IntegerText text(c.owner_index);
  return append_raw_record_with(out, c.kept_fields, "OwnerIndex", text.view(), index);
}

RecordCommon new_authored_record_common(std::uint64_t& state) {
  RecordCommon c;
  c.owner_index = c.owner_index_as_read = -1;
  c.set_owner_part_id_both(std::int16_t{-1});
  c.set_owner_part_display_mode_both(std::uint8_t{0});
  c.set_index_in_sheet_both(-1);
  c.unique_id = next_unique_id(state);
  return c;
}

void write_integer_field(RawFields& fields, std::string_view key, const TrackedInteger& field, bool forced) {
  if (field.value != 0) {
    if (forced || field.present || field.value != field.value_as_read) fields.set(key, std::to_string(field.value));
    return;
  }
  if (forced || field.value_as_read != 0) {
    fields.remove(key);
  } else if (field.present) {
    fields.set(key, std::string_view("0"));
  }
}

void write_unique_id_field(RawFields& fields, const std::optional<std::string>& unique_id, const TrackedText& stored,
                           bool forced) {
  if (stored.utf8_present && !stored.plain_present) fields.remove("UniqueID");
  write_utf8_twin(fields, "UniqueID", unique_id.value_or(std::string()), stored.value_as_read, forced);
}

}  // namespace norvex::sch
