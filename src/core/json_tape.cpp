/*
 * Records the value a JsonTextReader delivers as a flat sequence of entries, and turns entries
 * back into numbers or a JsonValue tree. JsonTape::read clears the tape and starts read_value,
 * which calls itself for nested values and so lays them out in text order. A container's header is
 * pushed before its contents and written again after them, once its count and span are known;
 * JsonTapeValue::next relies on that span to step over the whole container. Strings pass through
 * keep_decoded when they do not lie in the text itself.
 */
#include "core/json_tape.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "core/checked_reserve.hpp"

namespace norvex::core {

using TapeEntry = json_tape_detail::Entry;

namespace {

// Packs the kind under the count: a string of length 5 has kind 6, giving (5 << 8) | 6 = 1286.
// Counts therefore have 56 bits.
TapeEntry make_entry(JsonTapeKind kind, std::uint64_t count, std::uint64_t payload) {
  return TapeEntry{(count << 8) | static_cast<std::uint64_t>(kind), payload};
}

}  // namespace

JsonNumber JsonTapeValue::as_number() const {
  switch (kind()) {
    case JsonTapeKind::Unsigned: return JsonNumber::from_unsigned(entry().payload);
    case JsonTapeKind::Signed: return JsonNumber::from_signed(static_cast<std::int64_t>(entry().payload));
    // Taken as Float for any other kind, so the caller must know that the value is a number. The
    // bits are copied back just as read_value stored them.
    default: {
      double value = 0;
      std::memcpy(&value, &entry().payload, sizeof value);
      return JsonNumber::from_float(value);
    }
  }
}

JsonValue JsonTapeValue::to_json_value() const {
  switch (kind()) {
    case JsonTapeKind::Null: return JsonValue();
    case JsonTapeKind::False:
    case JsonTapeKind::True: return JsonValue::boolean(as_bool());
    case JsonTapeKind::Unsigned:
    case JsonTapeKind::Signed:
    case JsonTapeKind::Float: return JsonValue::number(as_number());
    case JsonTapeKind::String: return JsonValue::string(std::string(as_string()));
    case JsonTapeKind::Array: {
      JsonValue::Array items;
      core::reserve_bounded(items, size());
      for (JsonTapeValue element : elements()) items.push_back(element.to_json_value());
      return JsonValue::array(std::move(items));
    }
    case JsonTapeKind::Object: {
      JsonValue::Object members;
      // The index is keyed by views of the text or the arena, not of the strings in members, so it
      // stays good when members grows.
      core::reserve_bounded(members, size());
      // A repeated name replaces the value where the name first stood, found by an index.
      std::unordered_map<std::string_view, std::size_t> place;
      for (const auto& [name, value] : this->members()) {
        // members.size() is the place a new name is about to take. With {"a":1,"b":2,"a":3} the
        // second "a" finds place 0, and the result is a = 3, b = 2.
        const auto [at, added] = place.try_emplace(name, members.size());
        if (added) {
          members.emplace_back(std::string(name), value.to_json_value());
        } else {
          members[at->second].second = value.to_json_value();
        }
      }
      return JsonValue::object(std::move(members));
    }
  }
  return JsonValue();
}

std::size_t JsonTape::memory_bytes() const {
  // Counts whole blocks, used or not, so a tape with a single entry already reports 1 MiB.
  return blocks_.size() * json_tape_detail::kBlockEntries * sizeof(TapeEntry) + arena_bytes_;
}

std::size_t JsonTape::push(const TapeEntry& entry) {
  // True when every block is full, and also on a tape with no blocks yet. Adding a block leaves
  // the existing entries where they are.
  if (used_ == blocks_.size() * json_tape_detail::kBlockEntries) {
    blocks_.push_back(std::make_unique_for_overwrite<TapeEntry[]>(json_tape_detail::kBlockEntries));
  }
  at(used_) = entry;
  return used_++;
}

std::string_view JsonTape::keep_decoded(std::string_view decoded) {
  // The rest of the current chunk is given up when the string does not fit: with 60000 of 65536
  // bytes used, a string of 10000 starts a new chunk. One longer than 64 KiB gets a chunk of
  // exactly its size. Chunks are never enlarged, because entries hold addresses into them.
  if (decoded.size() > chunk_size_ - chunk_used_) {
    chunk_size_ = std::max<std::size_t>(decoded.size(), 64 * 1024);
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(chunk_size_));
    chunk_used_ = 0;
    arena_bytes_ += chunk_size_;
  }
  char* at = chunks_.back().get() + chunk_used_;
  std::memcpy(at, decoded.data(), decoded.size());
  chunk_used_ += decoded.size();
  return std::string_view(at, decoded.size());
}

bool JsonTape::read(JsonTextReader& reader) {
  // The blocks of entries are kept for the next value; a large one gives back all but the first.
  if (blocks_.size() > 1) blocks_.resize(1);
  // The root must be entry 0, where root() looks for it. Clearing the chunks ends the life of
  // decoded strings from the previous value.
  used_ = 0;
  chunks_.clear();
  chunk_used_ = 0;
  chunk_size_ = 0;
  arena_bytes_ = 0;
  return read_value(reader);
}

bool JsonTape::read_value(JsonTextReader& reader) {
  const std::string_view text = reader.text();
  // A string that needed decoding sits in the reader's scratch and is kept in the arena.
  const auto stable = [&](std::string_view s) {
    const bool in_text = s.data() >= text.data() && s.data() + s.size() <= text.data() + text.size();
    return in_text ? s : keep_decoded(s);
  };
  const auto push_string = [&](std::string_view s) {
    const std::string_view kept = stable(s);
    // The entry holds a bare address, so the string has to be in its lasting place before this.
    push(make_entry(JsonTapeKind::String, kept.size(), reinterpret_cast<std::uint64_t>(kept.data())));
  };
  JsonValueKind kind;
  if (!reader.peek_kind(kind)) return false;
  switch (kind) {
    case JsonValueKind::Null:
      if (!reader.read_null()) return false;
      push(make_entry(JsonTapeKind::Null, 0, 0));
      return true;
    case JsonValueKind::Boolean: {
      bool b = false;
      if (!reader.read_bool(b)) return false;
      push(make_entry(b ? JsonTapeKind::True : JsonTapeKind::False, 0, 0));
      return true;
    }
    case JsonValueKind::Number: {
      JsonNumber n;
      if (!reader.read_number(n)) return false;
      switch (n.kind()) {
        case JsonNumber::Kind::Unsigned: push(make_entry(JsonTapeKind::Unsigned, 0, n.unsigned_value())); break;
        case JsonNumber::Kind::Signed:
          // The cast keeps the bit pattern, and as_number casts it back to the same negative
          // number.
          push(make_entry(JsonTapeKind::Signed, 0, static_cast<std::uint64_t>(n.signed_value())));
          break;
        case JsonNumber::Kind::Float: {
          const double d = n.float_value();
          std::uint64_t bits = 0;
          std::memcpy(&bits, &d, sizeof bits);
          push(make_entry(JsonTapeKind::Float, 0, bits));
          break;
        }
      }
      return true;
    }
    case JsonValueKind::String: {
      std::string_view s;
      if (!reader.read_string(s)) return false;
      push_string(s);
      return true;
    }
    case JsonValueKind::Array: {
      if (!reader.begin_array()) return false;
      // Holds the header's place. Its index is kept, as the count and span are not known until the
      // elements have been read.
      const std::size_t header = push(make_entry(JsonTapeKind::Array, 0, 0));
      std::uint64_t count = 0;
      bool first = true;
      bool has = false;
      while (reader.next_element(first, has) && has) {
        if (!read_value(reader)) return false;
        ++count;
      }
      // The loop ends both after the last element and on a fault; only failed() tells the two
      // apart.
      if (reader.failed()) return false;
      // The span includes the header: [1,2] read first has its header at 0 and used_ at 3, so
      // count is 2, span is 3 and next() lands on entry 3.
      at(header) = make_entry(JsonTapeKind::Array, count, used_ - header);
      return true;
    }
    case JsonValueKind::Object: {
      if (!reader.begin_object()) return false;
      const std::size_t header = push(make_entry(JsonTapeKind::Object, 0, 0));
      std::uint64_t count = 0;
      bool first = true;
      bool has = false;
      std::string_view key;
      while (reader.next_key(first, key, has) && has) {
        // Pushed before the value is read, both because the name comes first on the tape and
        // because key may sit in scratch that reading the value can overwrite.
        push_string(key);
        if (!read_value(reader)) return false;
        ++count;
      }
      if (reader.failed()) return false;
      // The count is of members, while the span counts names and values apart: {"a":1} has count 1
      // and span 3.
      at(header) = make_entry(JsonTapeKind::Object, count, used_ - header);
      return true;
    }
  }
  return false;
}

}  // namespace norvex::core
