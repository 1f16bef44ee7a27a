#pragma once

// The position of the first row carrying each id, so that a look-up by id answers what a scan of
// the list from its start would, in constant time. Built once over a list that does not change
// while the index is used; it holds views of the list's ids.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "design/seeded_hash.hpp"

namespace norvex::design {

class FirstIdIndex {
 public:
  FirstIdIndex() = default;

  // `id_of(row)` gives the id of each row of `rows`; a repeated id keeps its first position.
  template <class Rows, class IdOf>
  FirstIdIndex(const Rows& rows, IdOf&& id_of) {
    positions_.reserve(std::size(rows));
    std::size_t position = 0;
    for (const auto& row : rows) positions_.try_emplace(std::string_view(id_of(row)), position++);
  }

  std::optional<std::size_t> find(std::string_view id) const {
    const auto found = positions_.find(id);
    if (found == positions_.end()) return std::nullopt;
    return found->second;
  }
  bool contains(std::string_view id) const { return positions_.contains(id); }
  std::size_t size() const { return positions_.size(); }
  // Enters an id at a position unless it has one already.
  void insert(std::string_view id, std::size_t position) { positions_.try_emplace(id, position); }

 private:
  std::unordered_map<std::string_view, std::size_t, StringHash, std::equal_to<>> positions_;
};

// The same for keys made for the look-up (such as the JSON text of a source key): the index
// holds its own copies.
class FirstTextIndex {
 public:
  void reserve(std::size_t n) { positions_.reserve(n); }
  void insert(std::string text, std::size_t position) { positions_.try_emplace(std::move(text), position); }
  std::optional<std::size_t> find(std::string_view text) const {
    const auto found = positions_.find(text);
    if (found == positions_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>> positions_;
};

// A set of texts that answers whether a text was met before; the texts are its own copies.
class SeenTexts {
 public:
  void reserve(std::size_t n) { texts_.reserve(n); }
  // True when the text is new (and is now held).
  bool insert(std::string_view text) { return texts_.emplace(text).second; }
  bool contains(std::string_view text) const { return texts_.find(text) != texts_.end(); }

 private:
  std::unordered_set<std::string, StringHash, std::equal_to<>> texts_;
};

}  // namespace norvex::design
