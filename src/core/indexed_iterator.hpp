#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

namespace norvex::core {

// An iterator over a list whose elements are built on access: it keeps the list and a position
// and reads `list[position]`, so the list may store its elements in any packed form. A list that
// builds its elements gives them by value; one that finds them stored gives its reference.
template <class List>
class IndexedIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = typename List::value_type;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = std::conditional_t<std::is_reference_v<decltype(std::declval<const List&>()[std::size_t{}])>,
                                       decltype(std::declval<const List&>()[std::size_t{}]), value_type>;

  IndexedIterator() = default;
  IndexedIterator(const List* list, std::size_t at) : list_(list), at_(at) {}
  reference operator*() const { return (*list_)[at_]; }
  IndexedIterator& operator++() {
    ++at_;
    return *this;
  }
  IndexedIterator operator++(int) {
    IndexedIterator before = *this;
    ++at_;
    return before;
  }
  difference_type operator-(const IndexedIterator& other) const {
    return static_cast<difference_type>(at_) - static_cast<difference_type>(other.at_);
  }
  bool operator==(const IndexedIterator& other) const { return at_ == other.at_; }

 private:
  const List* list_ = nullptr;
  std::size_t at_ = 0;
};

}  // namespace norvex::core
