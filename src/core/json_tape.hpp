#pragma once

// One complete JSON value taken out of a text and held compactly, so that it can be read more
// than once (each alternative of a value of several forms reads it from the start) without
// parsing the text again. It is a sequence of 16-byte entries in text order, a container
// followed by its elements or by its members' names and values; a string is a view of the text
// where it needs no decoding, and decoded strings share one arena. The entries are kept in
// blocks of fixed size, so that a large value is never copied to grow and holds at most one
// block of room it does not use. Views of a tape are cheap to copy and stay valid while the tape
// and the text it was read from live.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/json_number.hpp"
#include "core/json_text_reader.hpp"

namespace norvex::core {

class JsonTape;

enum class JsonTapeKind : std::uint8_t { Null, False, True, Unsigned, Signed, Float, String, Array, Object };

namespace json_tape_detail {
struct Entry {
  std::uint64_t kind_and_count;  // the kind in the low 8 bits; a string's length, a container's size above
  std::uint64_t payload;         // a string's address, a number's bits, a container's span in entries
};
static_assert(sizeof(Entry) == 16);
inline constexpr std::size_t kBlockShift = 16;  // 65536 entries, 1 MiB, per block
inline constexpr std::size_t kBlockEntries = std::size_t{1} << kBlockShift;
}  // namespace json_tape_detail

// A value on a tape.
class JsonTapeValue {
 public:
  JsonTapeValue() = default;

  JsonTapeKind kind() const { return static_cast<JsonTapeKind>(entry().kind_and_count & 0xFF); }
  bool is_null() const { return kind() == JsonTapeKind::Null; }
  bool is_bool() const { return kind() == JsonTapeKind::False || kind() == JsonTapeKind::True; }
  bool is_number() const {
    const JsonTapeKind k = kind();
    return k == JsonTapeKind::Unsigned || k == JsonTapeKind::Signed || k == JsonTapeKind::Float;
  }
  bool is_string() const { return kind() == JsonTapeKind::String; }
  bool is_array() const { return kind() == JsonTapeKind::Array; }
  bool is_object() const { return kind() == JsonTapeKind::Object; }

  bool as_bool() const { return kind() == JsonTapeKind::True; }
  JsonNumber as_number() const;
  std::string_view as_string() const {
    return std::string_view(reinterpret_cast<const char*>(entry().payload), entry().kind_and_count >> 8);
  }
  // The number of elements of an array or members of an object.
  std::size_t size() const { return static_cast<std::size_t>(entry().kind_and_count >> 8); }

  // The value after this one and everything inside it.
  JsonTapeValue next() const {
    const bool container = is_array() || is_object();
    return JsonTapeValue(blocks_, index_ + (container ? entry().payload : 1));
  }
  // The first element of an array; the name of the first member of an object, its value after it.
  JsonTapeValue first_child() const { return JsonTapeValue(blocks_, index_ + 1); }

  // Walks an array's elements: for (JsonTapeValue e : value.elements()).
  class Elements;
  Elements elements() const;
  // Walks an object's members in text order, a repeated name as often as it was written.
  class Members;
  Members members() const;

  // The value as a tree; a name repeated in an object keeps its first place and its last value.
  JsonValue to_json_value() const;

 private:
  friend class JsonTape;
  JsonTapeValue(const std::unique_ptr<json_tape_detail::Entry[]>* blocks, std::size_t index)
      : blocks_(blocks), index_(index) {}
  const json_tape_detail::Entry& entry() const {
    return blocks_[index_ >> json_tape_detail::kBlockShift][index_ & (json_tape_detail::kBlockEntries - 1)];
  }
  const std::unique_ptr<json_tape_detail::Entry[]>* blocks_ = nullptr;
  std::size_t index_ = 0;
};

class JsonTapeValue::Elements {
 public:
  class iterator {
   public:
    JsonTapeValue operator*() const { return at_; }
    iterator& operator++() {
      at_ = at_.next();
      --left_;
      return *this;
    }
    bool operator==(const iterator& other) const { return left_ == other.left_; }

   private:
    friend class Elements;
    iterator(JsonTapeValue at, std::size_t left) : at_(at), left_(left) {}
    JsonTapeValue at_;
    std::size_t left_;
  };
  iterator begin() const { return iterator(array_.first_child(), array_.size()); }
  iterator end() const { return iterator(JsonTapeValue(), 0); }

 private:
  friend class JsonTapeValue;
  explicit Elements(JsonTapeValue array) : array_(array) {}
  JsonTapeValue array_;
};

class JsonTapeValue::Members {
 public:
  struct Member {
    std::string_view name;
    JsonTapeValue value;
  };
  class iterator {
   public:
    Member operator*() const { return Member{at_.as_string(), at_.next()}; }
    iterator& operator++() {
      at_ = at_.next().next();
      --left_;
      return *this;
    }
    bool operator==(const iterator& other) const { return left_ == other.left_; }

   private:
    friend class Members;
    iterator(JsonTapeValue at, std::size_t left) : at_(at), left_(left) {}
    JsonTapeValue at_;
    std::size_t left_;
  };
  iterator begin() const { return iterator(object_.first_child(), object_.size()); }
  iterator end() const { return iterator(JsonTapeValue(), 0); }

 private:
  friend class JsonTapeValue;
  explicit Members(JsonTapeValue object) : object_(object) {}
  JsonTapeValue object_;
};

inline JsonTapeValue::Elements JsonTapeValue::elements() const { return Elements(*this); }
inline JsonTapeValue::Members JsonTapeValue::members() const { return Members(*this); }

class JsonTape {
 public:
  JsonTape() = default;
  JsonTape(JsonTape&&) = default;
  JsonTape& operator=(JsonTape&&) = default;

  // Takes the next whole value out of the reader (under its nesting allowance), replacing what
  // the tape held. False when the reader faults; the fault is the reader's.
  bool read(JsonTextReader& reader);

  // The value read; only on a tape that read one.
  JsonTapeValue root() const { return JsonTapeValue(blocks_.data(), 0); }
  // The bytes the tape holds of its own (entries and decoded strings).
  std::size_t memory_bytes() const;

 private:
  bool read_value(JsonTextReader& reader);
  std::string_view keep_decoded(std::string_view decoded);
  std::size_t push(const json_tape_detail::Entry& entry);
  json_tape_detail::Entry& at(std::size_t index) {
    return blocks_[index >> json_tape_detail::kBlockShift][index & (json_tape_detail::kBlockEntries - 1)];
  }

  // The entries, in blocks; a block once made is kept for the next value read.
  std::vector<std::unique_ptr<json_tape_detail::Entry[]>> blocks_;
  std::size_t used_ = 0;
  // Decoded strings, in chunks that never move once filled.
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::size_t chunk_used_ = 0;
  std::size_t chunk_size_ = 0;
  std::size_t arena_bytes_ = 0;
};

}  // namespace norvex::core
