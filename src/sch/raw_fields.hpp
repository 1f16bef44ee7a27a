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
// Fields read from a stream are offsets into the stream's bytes, kept with those of every other
// record of the stream in one shared store, so that reading a record allocates nothing for its
// fields. The few fields whose text differs from their bytes, and every field set later, keep
// their texts in the map's own text buffer. Copies share the store and the own texts until one
// of them changes, so copying an unchanged map allocates nothing.
class RawFields {
 public:
  // The fields of the records of one stream, shared by the maps read from it.
  class Store;

  RawFields() = default;
  RawFields(const RawFields& other) = default;
  RawFields(RawFields&& other) noexcept;
  RawFields& operator=(const RawFields& other) = default;
  RawFields& operator=(RawFields&& other) noexcept;
  ~RawFields() = default;

  // Duplicates: the first plain field wins; among "%UTF8%" twins the last value wins, kept at
  // the first twin's position and spelling.
  static RawFields from_pairs(FieldList pairs);
  // A store for the records of `stream`, for `from_stored`.
  static std::shared_ptr<Store> new_store(std::shared_ptr<const std::string> stream);
  // The fields of a text payload (the closing NUL excluded) that lies within the store's stream,
  // duplicates merged as above. `spans` is scratch space a caller may reuse across records.
  static RawFields from_stored(const std::shared_ptr<Store>& store, std::string_view payload,
                               std::vector<core::FieldSpan>& spans);
  // The same with a store of its own.
  static RawFields from_stored(const std::shared_ptr<const std::string>& stream, std::string_view payload,
                               std::vector<core::FieldSpan>& spans);

  std::optional<std::string_view> get(std::string_view key) const;
  std::optional<std::string_view> stored_key(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != kNone; }
  // Replaces the value in place (keeping the stored spelling) or appends the pair.
  void set(std::string_view key, std::string_view value);
  void set(std::string_view key, std::string&& value) { set(key, std::string_view(value)); }
  void set(std::string_view key, const char* value) { set(key, std::string_view(value)); }
  // Removes the field; later fields move down one place.
  std::optional<std::string> remove(std::string_view key);

  std::size_t size() const { return size_ - removed_count(); }
  bool empty() const { return size() == 0; }
  // The fields in stored order.
  FieldRange fields() const;
  // Drops the space of removed fields now; readers on several threads need a compact map.
  void compact();
  // The same fields with every value trimmed of Unicode white space at both ends, without the
  // source (trimmed fields are no longer what the stored bytes hold).
  RawFields with_trimmed_values() const;
  // The fields with each "%UTF8%" twin folded into its plain field: a plain field takes the
  // value of its twin (pipe escapes undone), and a twin without a plain field adds that field at
  // the end under the twin's spelling. Without the source.
  RawFields with_twins_folded() const;
  // The position of a key's field in `fields()`.
  std::optional<std::size_t> position(std::string_view key) const;
  // The fields at these positions of `fields()` (each at most once), in this order, without
  // the source.
  RawFields reordered(std::span<const std::size_t> positions) const;

  std::optional<RecordSource> source() const;
  void set_source(std::optional<RecordSource> source);
  // The source of fields that are exactly what its stored bytes decode to, in the same order, so
  // that a writer can copy the bytes without decoding them again. Any change of a field clears
  // the mark; the source stays.
  void set_matching_source(RecordSource source);
  bool matches_source() const { return (flags_ & kMatchesSource) != 0; }
  // Whether the fields are what the source's stored bytes decode to, when that is known without
  // decoding them: a map read whole from a stream still knows the fields it was read as.
  std::optional<bool> same_as_stored() const;

  // Same fields, same order, byte for byte (the source is not compared).
  bool same_fields(const RawFields& other) const;

  // The record's extent (header included) in the store's stream, for a map read by
  // `from_stored`: its source, matching when no duplicate was merged away.
  void set_stored_extent(std::size_t start, std::size_t end);
  // The source's stored bytes (header included); none without a source or when its extent does
  // not lie within its stream.
  std::optional<std::string_view> source_bytes() const;

 private:
  friend class FieldRange::iterator;
  struct Edits;
  // One field's place: offsets and sizes into the stream's bytes or, with the own-text bit set,
  // into the map's own texts. The top bit of `key_size` marks a removed field, which therefore
  // never has the size of a key looked up.
  struct Field {
    std::uint32_t key_at;
    std::uint32_t key_size;
    std::uint32_t value_at;
    std::uint32_t value_size;
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Small maps are searched directly; larger ones get a hash index.
  static constexpr std::size_t kIndexThreshold = 24;

  static constexpr std::uint32_t kRemovedBit = 1u << 31;
  static constexpr std::uint32_t kOwnKeyBit = 1u << 30;
  // The key is a placeholder's ("UNHANDLED" and a number), kept once for every map.
  static constexpr std::uint32_t kPlaceholderKeyBit = 1u << 29;
  static constexpr std::uint32_t kKeySizeMask = kPlaceholderKeyBit - 1;
  static constexpr std::uint32_t kOwnValueBit = 1u << 31;
  static constexpr std::uint32_t kValueSizeMask = kOwnValueBit - 1;

  // Flags.
  static constexpr std::uint8_t kHasSource = 1;
  static constexpr std::uint8_t kMatchesSource = 2;
  // The fields are those the store holds for the record (else the edits' own copy).
  static constexpr std::uint8_t kOwnFields = 4;
  // The map's fields as read from the stream are kept (in the store) for comparison: read whole,
  // no duplicate merged away, the source still that record.
  static constexpr std::uint8_t kKnowsReadFields = 8;
  // The source's stream is the store's (else the edits hold it).
  static constexpr std::uint8_t kSourceInStore = 16;

  const char* own_text() const;
  static const char* placeholder_keys();
  std::string_view key_text(const Field& f) const {
    const char* base = (f.key_size & kOwnKeyBit) != 0           ? own_text()
                       : (f.key_size & kPlaceholderKeyBit) != 0 ? placeholder_keys()
                                                                : stream_base_;
    return {base + f.key_at, f.key_size & kKeySizeMask};
  }
  std::string_view value_text(const Field& f) const {
    return {((f.value_size & kOwnValueBit) != 0 ? own_text() : stream_base_) + f.value_at, f.value_size & kValueSizeMask};
  }
  std::string_view key_at(std::size_t i) const { return key_text(fields_[i]); }
  std::string_view value_at(std::size_t i) const { return value_text(fields_[i]); }
  bool removed_at(std::size_t i) const { return (fields_[i].key_size & kRemovedBit) != 0; }
  std::size_t removed_count() const;

  std::size_t find(std::string_view key) const;
  [[gnu::noinline]] std::size_t find_passing(std::string_view key) const;
  // The map's own edits (created, or copied when shared) and fields (copied from the store).
  Edits& own_edits();
  Field* own_fields();
  // Appends a text to the own texts; `text` may lie in them.
  std::uint32_t own_text_append(std::string_view text);
  void set_value(std::size_t at, std::string_view value);
  void append(std::string_view key, std::string_view value);
  void drop_source_knowledge();
  void compact_fields(bool drop_unused_text);
  // An empty map that views the same stream, with a copy of this map's own texts, for fields
  // copied from this map.
  RawFields sharing_texts() const;
  // Merges duplicates among the first `count` fields and returns how many stay.
  std::size_t merge_duplicates(Field* fields, std::size_t count);
  void finish_reading(std::size_t count);
  void build_index();
  void index_field(std::size_t at);

  // The stream's store; the fields viewed in it are immutable.
  std::shared_ptr<const Store> store_;
  // Own fields and texts, shared between copies until one of them changes.
  std::shared_ptr<Edits> edits_;
  const Field* fields_ = nullptr;
  const char* stream_base_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint8_t flags_ = 0;
  // One bit per key by its length and end characters, so that most absent keys are ruled out
  // without a search.
  std::uint64_t key_filter_ = 0;
  std::size_t source_start_ = 0;
  std::size_t source_end_ = 0;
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
