#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sch/fields/raw_fields.hpp"
#include "sch/sch_error.hpp"
#include "sch/fields/tracked_field.hpp"

namespace norvex::sch {

// Identity of a managed collection membership: two tokens are the same only when they come from
// the same `fresh` call; copies of an attached record share it. A token is a number drawn once
// from a process-wide count, so it is one word wide and never reused, and none is zero.
class CollectionToken {
 public:
  CollectionToken() = default;
  CollectionToken(std::nullptr_t) {}
  // A token no other has.
  static CollectionToken fresh() { return fresh_block(1); }
  // The first of `count` consecutive new tokens; `nth` gives the others.
  static CollectionToken fresh_block(std::uint64_t count);
  CollectionToken nth(std::uint64_t offset) const {
    CollectionToken t;
    t.id_ = id_ + offset;
    return t;
  }
  explicit operator bool() const { return id_ != 0; }
  void reset() { id_ = 0; }
  friend bool operator==(const CollectionToken&, const CollectionToken&) = default;
  friend auto operator<=>(const CollectionToken&, const CollectionToken&) = default;

 private:
  std::uint64_t id_ = 0;
};

// A font a record carries with it until it is bound to a document's or library's font table.
struct CarriedFont {
  std::string name;
  std::int64_t size = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  std::uint8_t slot = 0;  // 0, 1 or 2
};

// The part every typed record has: ownership, sheet index, access and identity fields, the
// record's kept field map, and its tie to a managed collection. Members "as read" hold the
// value read (or authored) so that the writer rewrites only what changed.
//
// Every document has one of these per record, so it is kept small: members are ordered to leave
// no padding, integers are as wide as the values the readers and editors let through (OwnerIndex
// and IndexInSheet are signed 32-bit in the file), the flags and the presence of the optional
// integers are single bits, and the carried
// fonts, which only records moved between libraries have, live out of line. The texts of the
// typed record that holds it may view the stream its kept fields were read from: the kept fields
// hold a share of that stream for the record's life.
struct RecordCommon {
 public:
  RawFields kept_fields;
  CollectionToken collection_token;
  OutOfLine<std::vector<CarriedFont>> carried_fonts;
  OptionalText unique_id;
  std::int32_t owner_index = 0;
  std::int32_t owner_index_as_read = 0;

 private:
  // The optional integers' values (0 when absent); their presence is kept among the flags below.
  std::int32_t index_in_sheet_ = 0;
  std::int32_t index_in_sheet_as_read_ = 0;
  std::int16_t owner_part_id_ = 0;
  std::int16_t owner_part_id_as_read_ = 0;
  std::uint8_t owner_part_display_mode_ = 0;
  std::uint8_t owner_part_display_mode_as_read_ = 0;
  // One bit per optional integer above, in the order of the kPresence constants.
  std::uint8_t presence_ : 6 = 0;

 public:
  bool is_not_accessible : 1 = false;  // key "IsNotAccesible"
  bool is_not_accessible_as_read : 1 = false;
  bool graphically_locked : 1 = false;
  bool graphically_locked_as_read : 1 = false;
  // Writers of kinds that leave an authored identity out unless asked write it when set.
  bool force_unique_id : 1 = false;
  bool loaded : 1 = false;
  bool force_graphically_locked : 1 = false;
  bool identity_lock : 1 = false;
  // Whether the owner was last committed as a record of Additional ("OwnerIndexAdditionalList"
  // is then "T" in the kept fields).
  bool owner_index_additional_list : 1 = false;

  void clear_unique_id() { unique_id.reset(); }
  void set_unique_id(std::string_view id) { unique_id = id; }

  // The optional integers (IndexInSheet, OwnerPartId, OwnerPartDisplayMode), each with its value
  // as read; none when the field is absent.
  std::optional<std::int32_t> index_in_sheet() const { return get(kIndexInSheet, index_in_sheet_); }
  std::optional<std::int32_t> index_in_sheet_as_read() const { return get(kIndexInSheetAsRead, index_in_sheet_as_read_); }
  std::optional<std::int16_t> owner_part_id() const { return get(kOwnerPartId, owner_part_id_); }
  std::optional<std::int16_t> owner_part_id_as_read() const { return get(kOwnerPartIdAsRead, owner_part_id_as_read_); }
  std::optional<std::uint8_t> owner_part_display_mode() const { return get(kDisplayMode, owner_part_display_mode_); }
  std::optional<std::uint8_t> owner_part_display_mode_as_read() const {
    return get(kDisplayModeAsRead, owner_part_display_mode_as_read_);
  }
  void set_index_in_sheet(std::optional<std::int32_t> v) { put(kIndexInSheet, index_in_sheet_, v); }
  void set_index_in_sheet_as_read(std::optional<std::int32_t> v) { put(kIndexInSheetAsRead, index_in_sheet_as_read_, v); }
  void set_owner_part_id(std::optional<std::int16_t> v) { put(kOwnerPartId, owner_part_id_, v); }
  void set_owner_part_id_as_read(std::optional<std::int16_t> v) { put(kOwnerPartIdAsRead, owner_part_id_as_read_, v); }
  void set_owner_part_display_mode(std::optional<std::uint8_t> v) { put(kDisplayMode, owner_part_display_mode_, v); }
  void set_owner_part_display_mode_as_read(std::optional<std::uint8_t> v) {
    put(kDisplayModeAsRead, owner_part_display_mode_as_read_, v);
  }
  // Both the value and the value as read.
  void set_index_in_sheet_both(std::optional<std::int32_t> v) {
    put(kIndexInSheet, index_in_sheet_, v);
    put(kIndexInSheetAsRead, index_in_sheet_as_read_, v);
  }
  void set_owner_part_id_both(std::optional<std::int16_t> v) {
    put(kOwnerPartId, owner_part_id_, v);
    put(kOwnerPartIdAsRead, owner_part_id_as_read_, v);
  }
  void set_owner_part_display_mode_both(std::optional<std::uint8_t> v) {
    put(kDisplayMode, owner_part_display_mode_, v);
    put(kDisplayModeAsRead, owner_part_display_mode_as_read_, v);
  }

 private:
  static constexpr std::uint8_t kIndexInSheet = 1;
  static constexpr std::uint8_t kIndexInSheetAsRead = 2;
  static constexpr std::uint8_t kOwnerPartId = 4;
  static constexpr std::uint8_t kOwnerPartIdAsRead = 8;
  static constexpr std::uint8_t kDisplayMode = 16;
  static constexpr std::uint8_t kDisplayModeAsRead = 32;

  template <class T>
  std::optional<T> get(std::uint8_t bit, T value) const {
    return (presence_ & bit) != 0 ? std::optional<T>(value) : std::nullopt;
  }
  // An absent value is kept as 0, so that copies compare alike whatever was there before.
  template <class T>
  void put(std::uint8_t bit, T& slot, std::optional<T> v) {
    presence_ = static_cast<std::uint8_t>(v ? (presence_ | bit) : (presence_ & ~bit));
    slot = v.value_or(T{});
  }
};

// The text of the record's RECORD field. Nearly every record stores it first, under exactly that
// key; keys are unique, so that field is the one a lookup would find, and it is taken without one.
std::optional<std::string_view> record_number_text(const RawFields& fields);

// Reads the common fields and keeps the whole map; fails only for an OwnerPartDisplayMode
// outside 0 to 255.
SchResult<RecordCommon> parse_record_common(RawFields fields);
// The same, read into a common part made new (as it stands when made); on a failure `out` is
// left part read.
SchResult<void> read_record_common(RawFields fields, RecordCommon& out);
// The texts the common part is read from, for a reader that has found them in the fields already.
struct RecordCommonTexts {
  std::optional<std::string_view> owner_index;
  std::optional<std::string_view> owner_part_id;
  std::optional<std::string_view> owner_part_display_mode;
  std::optional<std::string_view> is_not_accessible;
  std::optional<std::string_view> graphically_locked;
  std::optional<std::string_view> index_in_sheet;
  std::optional<std::string_view> unique_id;
};
// The texts of the common keys as the fields hold them.
RecordCommonTexts record_common_texts(const RawFields& fields);
// The common part read from those texts, the fields kept.
SchResult<RecordCommon> parse_record_common(RawFields fields, const RecordCommonTexts& texts);
// The same into a common part made new, as read_record_common above.
SchResult<void> read_record_common(RawFields fields, const RecordCommonTexts& texts, RecordCommon& out);
// A copy of the kept fields with RECORD and the changed common fields written.
RawFields write_record_common(const RecordCommon& common, std::uint8_t record_number);
// The same with UniqueID and its twin left as kept, for the writers that settle the identifier
// from the stored fields themselves.
RawFields write_record_common_leaving_unique_id(const RecordCommon& common, std::uint8_t record_number);
// The same for a common part whose kept fields already hold every other common field as the
// writer would write it (RECORD, flags, indexes and identifier unchanged since they were read
// from those fields): only a changed owner index is written.
RawFields write_record_common_owner_only(const RecordCommon& common);
// Appends the record those fields make, framed, as `append_raw_record` appends them; from the
// stored bytes where it can, without a changed copy of the fields.
SchResult<void> append_record_common_owner_only(std::string& out, const RecordCommon& common, std::size_t index);

// The common part of a brand-new record: OwnerIndex, OwnerPartId and IndexInSheet -1,
// OwnerPartDisplayMode 0 (as read too), not loaded, and one fresh UniqueID drawn from `state`.
RecordCommon new_authored_record_common(std::uint64_t& state);

// Whether a text is nothing but up to 18 digits after an optional '-', as nearly every integer
// text is, and then its value.
[[gnu::always_inline]] inline bool read_plain_i64(std::string_view text, std::int64_t& out) {
  if (text.empty() || text.size() > 18 || static_cast<unsigned>(text.back() - '0') > 9) return false;
  const bool negative = text.front() == '-';
  std::int64_t value = 0;
  for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
    const auto d = static_cast<unsigned>(static_cast<unsigned char>(text[i]) - '0');
    if (d > 9) return false;
    value = value * 10 + static_cast<std::int64_t>(d);
  }
  out = negative ? -value : value;
  return true;
}
// Any integer text, by the rules below.
std::optional<std::int64_t> parse_i64_by_full_rules(std::string_view text);

// Integer texts: ASCII white space around, trailing NULs, an optional sign, decimal digits.
// Plain digits are read in line: an optional handed back from a call is built in memory a part
// at a time and read back whole, which the processor cannot forward, and that stall was half of
// every integer read; in line, the value never leaves the registers.
[[gnu::always_inline]] inline std::optional<std::int64_t> parse_trimmed_i64(std::string_view text) {
  std::int64_t value = 0;
  if (read_plain_i64(text, value)) return value;
  return parse_i64_by_full_rules(text);
}
// The same within the signed 32-bit range; none outside it.
[[gnu::always_inline]] inline std::optional<std::int32_t> parse_trimmed_i32(std::string_view text) {
  std::int64_t value = 0;
  if (!read_plain_i64(text, value)) {
    const auto v = parse_i64_by_full_rules(text);
    if (!v) return std::nullopt;
    value = *v;
  }
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}
SchResult<std::int64_t> parse_integer_field(std::string_view text, std::string_view field);
SchResult<void> check_field_range(std::string_view field, std::int64_t value, std::int64_t min, std::int64_t max);

void write_integer_field(RawFields& fields, std::string_view key, const TrackedInteger& field, bool forced);
void write_unique_id_field(RawFields& fields, const std::optional<std::string>& unique_id, const TrackedText& stored,
                           bool forced);

}  // namespace norvex::sch
