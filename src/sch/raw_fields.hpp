#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/record_encoding.hpp"

namespace norvex::sch {

using core::FieldList;

// Where a record read from a stream lies: the whole stream's bytes (shared by every record of
// that stream) and the extent of the record, header included.
struct RecordSource {
  std::shared_ptr<const std::string> stream;
  std::size_t start = 0;
  std::size_t end = 0;
  // For a record cut short by the end of its stream: the fields as first decoded, which the
  // stored bytes alone cannot give again. Unset for every complete record.
  std::shared_ptr<const FieldList> fields_as_read;
};

// The lookup form of a key: ASCII lower case, except that a leading exact "%UTF8%" stays.
std::string canonical_field_key(std::string_view key);
// Whether two keys have the same canonical form (no allocation).
bool same_canonical_key(std::string_view a, std::string_view b);

// The fields of one schematic text record in stored order, found by key without regard to
// ASCII case. Keys keep the spelling under which they were stored or first set. A record read
// from a stream also remembers its stored bytes, so that it can be written back unchanged.
class RawFields {
 public:
  RawFields() = default;
  RawFields(const RawFields& other);
  RawFields(RawFields&& other) noexcept;
  RawFields& operator=(const RawFields& other);
  RawFields& operator=(RawFields&& other) noexcept;
  ~RawFields() = default;

  // Duplicates: the first plain field wins; among "%UTF8%" twins the last value wins, kept at
  // the first twin's position and spelling.
  static RawFields from_pairs(FieldList pairs);

  std::optional<std::string_view> get(std::string_view key) const;
  std::optional<std::string_view> stored_key(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != kNone; }
  // Replaces the value in place (keeping the stored spelling) or appends the pair.
  void set(std::string_view key, std::string_view value);
  void set(std::string_view key, std::string&& value);
  void set(std::string_view key, const char* value) { set(key, std::string_view(value)); }
  // Removes the field; later fields move down one place.
  std::optional<std::string> remove(std::string_view key);

  std::size_t size() const { return fields_.size() - removed_count_; }
  bool empty() const { return size() == 0; }
  // The fields in stored order.
  const FieldList& fields() const;
  // Drops the space of removed fields now; readers on several threads need a compact map.
  void compact();

  const std::optional<RecordSource>& source() const { return source_; }
  void set_source(std::optional<RecordSource> source) {
    source_ = std::move(source);
    matches_source_ = false;
  }
  // The source of fields that are exactly what its stored bytes decode to, in the same order, so
  // that a writer can copy the bytes without decoding them again. Any change of a field clears
  // the mark; the source stays.
  void set_matching_source(RecordSource source) {
    source_ = std::move(source);
    matches_source_ = true;
  }
  bool matches_source() const { return matches_source_ && source_.has_value(); }

  // Same fields, same order, byte for byte (the source is not compared).
  bool same_fields(const RawFields& other) const;

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Small maps are searched directly; larger ones get a hash index.
  static constexpr std::size_t kIndexThreshold = 24;

  std::size_t find(std::string_view key) const;
  void append(std::string key, std::string value);
  void build_index() const;

  // Removed fields stay in place (flagged) until the next compaction, so that removing many
  // fields from a large record costs no more than one pass.
  using Index = std::unordered_map<std::string, std::size_t>;
  mutable FieldList fields_;
  mutable std::vector<std::uint8_t> removed_;
  mutable std::size_t removed_count_ = 0;
  // Built only for records with many fields; most records are searched directly.
  mutable std::unique_ptr<Index> index_;
  std::optional<RecordSource> source_;
  bool matches_source_ = false;
};

// The key as given, the key as given again, the key in ASCII upper case.
std::array<std::string, 3> key_lookup_spellings(std::string_view key);

// The field map with every value trimmed of white space at both ends; unchanged (stored bytes
// kept) when nothing needs trimming or when any key or value contains "%UTF8%".
RawFields trim_field_values(RawFields fields);

// The value under "%UTF8%" + key when that field exists, else under the key.
std::optional<std::string_view> get_text_preferring_utf8(const RawFields& fields, std::string_view key);

// Whether the text holds the "%UTF8%" marker of a twin field anywhere.
bool contains_twin_marker(std::string_view text);

}  // namespace norvex::sch
