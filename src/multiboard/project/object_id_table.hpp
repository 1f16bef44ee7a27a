#pragma once

// Object ids numbered 0, 1, 2, ... in the order they are first entered, looked up by value.
// A system holds hundreds of thousands of pin ids; a node-based map keyed by ObjectId costs a
// node, a copy of the id's path on the heap and several scattered reads per lookup. Here the
// copies sit back to back in one number list and the lookup goes through PositionSlots.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "multiboard/mbsdoc/object_id.hpp"
#include "multiboard/project/position_slots.hpp"

namespace norvex::multiboard::project {

class ObjectIdTable {
 public:
  // The id's position and whether it was entered now; an unknown id takes the next position.
  std::pair<std::size_t, bool> intern(const mbsdoc::ObjectId& id);
  std::optional<std::size_t> find(const mbsdoc::ObjectId& id) const;
  std::size_t size() const { return records_.size(); }
  void reserve(std::size_t ids);

  static std::uint64_t hash_of(std::string_view scope, std::span<const std::int32_t> numbers);

 private:
  struct Record {
    std::uint32_t offset = 0;  // into numbers_
    std::uint32_t length = 0;
    std::uint32_t scope = 0;  // into scopes_
  };

  std::optional<std::uint32_t> scope_of(const std::string& scope) const;
  // hash_of over a scope already hashed: the scope text is hashed once, when it is entered.
  static std::uint64_t hash_after_scope(std::uint64_t scope_hash, std::span<const std::int32_t> numbers);
  bool holds(std::size_t position, std::uint32_t scope, const mbsdoc::ObjectId& id) const;

  std::vector<Record> records_;
  std::vector<std::int32_t> numbers_;
  // The distinct scope texts; a system document has one or a few, so the first is tried first.
  std::vector<std::string> scopes_;
  std::vector<std::uint64_t> scope_hashes_;
  std::unordered_map<std::string, std::uint32_t> scope_index_;
  PositionSlots slots_;
};

}  // namespace norvex::multiboard::project
