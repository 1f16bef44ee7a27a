#pragma once

// The chain of "id" numbers of an object id, held inline up to a few ids. Object ids are
// copied into every pin, link, join and closed net of a system, and their paths are short
// (a module, a connection and its pins, a harness and its pairs): a heap block per copy was
// the largest share of a system's allocations. Longer paths spill to the heap.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <vector>

namespace norvex::multiboard::mbsdoc {

class ObjectIdPath {
 public:
  using value_type = std::int32_t;
  using size_type = std::size_t;
  using iterator = std::int32_t*;
  using const_iterator = const std::int32_t*;

  // The deepest path the reader makes holds four ids (a pin pair under its physical connection,
  // entries connection and connection); six keep a margin and fill the object to 32 bytes.
  static constexpr std::size_t kInlineCount = 6;

  ObjectIdPath() noexcept {}
  ObjectIdPath(std::initializer_list<std::int32_t> ids) { assign(ids.begin(), ids.end()); }
  template <std::forward_iterator It>
  ObjectIdPath(It first, It last) {
    assign(first, last);
  }
  explicit ObjectIdPath(std::span<const std::int32_t> ids) { assign(ids.begin(), ids.end()); }
  ObjectIdPath(const ObjectIdPath& other) { assign(other.begin(), other.end()); }
  ObjectIdPath(ObjectIdPath&& other) noexcept { take(other); }
  ObjectIdPath& operator=(const ObjectIdPath& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  ObjectIdPath& operator=(ObjectIdPath&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~ObjectIdPath() { release(); }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  bool is_inline() const noexcept { return capacity_ == kInlineCount; }
  std::int32_t* data() noexcept { return is_inline() ? inline_ : heap_; }
  const std::int32_t* data() const noexcept { return is_inline() ? inline_ : heap_; }
  iterator begin() noexcept { return data(); }
  iterator end() noexcept { return data() + size_; }
  const_iterator begin() const noexcept { return data(); }
  const_iterator end() const noexcept { return data() + size_; }
  std::int32_t& operator[](std::size_t at) noexcept { return data()[at]; }
  std::int32_t operator[](std::size_t at) const noexcept { return data()[at]; }
  std::int32_t back() const noexcept { return data()[size_ - 1]; }

  void reserve(std::size_t count);
  void push_back(std::int32_t id) {
    if (size_ == capacity_) reserve(static_cast<std::size_t>(capacity_) * 2);
    data()[size_++] = id;
  }
  void clear() noexcept { size_ = 0; }
  template <std::forward_iterator It>
  void assign(It first, It last) {
    clear();
    reserve(static_cast<std::size_t>(std::distance(first, last)));
    std::int32_t* out = data();
    for (; first != last; ++first) *out++ = *first;
    size_ = static_cast<std::uint32_t>(out - data());
  }

  // For the readers whose own records keep a plain vector: the copy is theirs to make.
  std::vector<std::int32_t> to_vector() const { return {begin(), end()}; }

  friend bool operator==(const ObjectIdPath& a, const ObjectIdPath& b) noexcept {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }
  // Ordered as a vector of the same ids is.
  friend std::strong_ordering operator<=>(const ObjectIdPath& a, const ObjectIdPath& b) noexcept {
    return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  void release() noexcept;
  void take(ObjectIdPath& other) noexcept;

  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = kInlineCount;
  union {
    std::int32_t inline_[kInlineCount];
    std::int32_t* heap_;
  };
};

}  // namespace norvex::multiboard::mbsdoc
