#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// One field's key and value texts, valid while the map they came from is unchanged.
struct FieldText {
  std::string_view key;
  std::string_view value;
  friend bool operator==(const FieldText&, const FieldText&) = default;
  friend bool operator==(const FieldText& a, const std::pair<std::string, std::string>& b) {
    return a.key == b.first && a.value == b.second;
  }
};
std::ostream& operator<<(std::ostream& out, const FieldText& field);

class RawFields;

// The fields of a map in stored order, as key and value texts; valid while the map is unchanged.
class FieldRange {
 public:
  class iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = FieldText;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = FieldText;

    iterator() = default;
    iterator(const RawFields* map, std::size_t at) : map_(map), at_(at) {}
    FieldText operator*() const;
    iterator& operator++() {
      ++at_;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++at_;
      return before;
    }
    difference_type operator-(const iterator& other) const {
      return static_cast<difference_type>(at_) - static_cast<difference_type>(other.at_);
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    const RawFields* map_ = nullptr;
    std::size_t at_ = 0;
  };
  using const_iterator = iterator;
  using value_type = FieldText;

  FieldRange(const RawFields& map, std::size_t size) : map_(&map), size_(size) {}
  iterator begin() const { return iterator(map_, 0); }
  iterator end() const { return iterator(map_, size_); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  FieldText operator[](std::size_t i) const { return *iterator(map_, i); }
  FieldText front() const { return (*this)[0]; }
  FieldText back() const { return (*this)[size_ - 1]; }
  // An owning copy of the fields.
  FieldList to_list() const;

  friend bool operator==(const FieldRange& a, const FieldRange& b);
  friend bool operator==(const FieldRange& a, const FieldList& b);

 private:
  const RawFields* map_;
  std::size_t size_;
};

// The fields of one schematic text record in stored order, found by key without regard to
// ASCII case. Keys keep the spelling under which they were stored or first set. A record read
// from a stream also remembers its stored bytes, so that it can be written back unchanged.
//
// Fields read from a stream are views of the stream's bytes (or, for the few whose text differs
// from their bytes, of one buffer decoded for the record); the map holds a share of every buffer
// it views, so its texts stay valid however long it lives. A field set later owns its text.
class RawFields {
 public:
  RawFields() = default;
  RawFields(const RawFields& other) = default;
  RawFields(RawFields&& other) noexcept;
  RawFields& operator=(const RawFields& other) = default;
  RawFields& operator=(RawFields&& other) noexcept;
  ~RawFields() = default;

  // Duplicates: the first plain field wins; among "%UTF8%" twins the last value wins, kept at
  // the first twin's position and spelling.
  static RawFields from_pairs(FieldList pairs);
  // The fields of a text payload (the closing NUL excluded) that lies within `stream`,
  // duplicates merged as above. `spans` is scratch space a caller may reuse across records.
  static RawFields from_stored(const std::shared_ptr<const std::string>& stream, std::string_view payload,
                               std::vector<std::string_view>& spans);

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
  FieldRange fields() const;
  // Drops the space of removed fields now; readers on several threads need a compact map.
  void compact();
  // The same fields with every value trimmed of Unicode white space at both ends, without the
  // source (trimmed fields are no longer what the stored bytes hold).
  RawFields with_trimmed_values() const;
  // The position of a key's field in `fields()`.
  std::optional<std::size_t> position(std::string_view key) const;
  // The fields at these positions of `fields()` (each at most once), in this order, without
  // the source.
  RawFields reordered(std::span<const std::size_t> positions) const;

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
  friend class FieldRange::iterator;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // A text that lives in a shared buffer rather than in one of the map's own strings.
  static constexpr std::uint32_t kShared = static_cast<std::uint32_t>(-1);
  // Small maps are searched directly; larger ones get a hash index.
  static constexpr std::size_t kIndexThreshold = 24;

  // A field's texts: views of a shared buffer, or the map's own strings by number.
  struct Field {
    std::string_view key;
    std::string_view value;
    std::uint32_t key_slot = kShared;
    std::uint32_t value_slot = kShared;
  };

  std::string_view key_at(std::size_t i) const {
    const Field& f = fields_[i];
    return f.key_slot == kShared ? f.key : std::string_view(owned_[f.key_slot]);
  }
  std::string_view value_at(std::size_t i) const {
    const Field& f = fields_[i];
    return f.value_slot == kShared ? f.value : std::string_view(owned_[f.value_slot]);
  }
  bool removed_at(std::size_t i) const { return removed_count_ != 0 && removed_[i] != 0; }

  std::size_t find(std::string_view key) const;
  void set_value(std::size_t at, std::string value);
  void append(std::string key, std::string value);
  void merge_duplicates();
  void compact_fields(bool drop_unused_strings);
  // An empty map that holds a share of this map's buffers, for fields copied from it.
  RawFields sharing_buffers() const;
  // Appends field `i` of `from` (which shares this map's buffers) with `value`, its value text
  // or a part of it.
  void push_field_of(const RawFields& from, std::size_t i, std::string_view value);
  void build_index() const;
  void index_field(std::size_t at) const;

  std::vector<Field> fields_;
  // The texts of fields set after reading, by slot number.
  std::vector<std::string> owned_;
  // The buffers that fields view: the stored stream, and the texts decoded for this record.
  std::shared_ptr<const std::string> stream_;
  std::shared_ptr<const char[]> decoded_;
  // Removed fields stay in place (flagged) until the next compaction, so that removing many
  // fields from a large record costs no more than one pass.
  std::vector<std::uint8_t> removed_;
  std::size_t removed_count_ = 0;
  // Built only for records with many fields: open addressing over field positions plus one,
  // hashed by the canonical form of the key; most records are searched directly.
  mutable std::vector<std::uint32_t> index_;
  std::optional<RecordSource> source_;
  bool matches_source_ = false;
};

inline FieldText FieldRange::iterator::operator*() const { return FieldText{map_->key_at(at_), map_->value_at(at_)}; }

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
