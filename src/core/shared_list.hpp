#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace norvex::core {

// A list of values that the copies of a record hold as one: copying the list copies a pointer,
// and the list is let go with its last holder. It reads as a const std::vector does (and is one
// where a function asks for that); a holder that changes it works on a copy of its own first,
// so no other holder ever sees the change. Only `edit` and the members that change the list
// make such a copy, so reading through a holder that is not const never does.
template <class T>
class SharedList {
 public:
  using value_type = T;
  using size_type = typename std::vector<T>::size_type;
  using const_iterator = typename std::vector<T>::const_iterator;
  using iterator = const_iterator;
  using const_reference = const T&;
  using reference = const T&;

  SharedList() noexcept = default;
  // An empty list holds nothing, so that an empty member allocates nothing.
  SharedList(std::vector<T> list) : held_(list.empty() ? nullptr : new Held{std::move(list)}) {}
  SharedList(std::initializer_list<T> list) : SharedList(std::vector<T>(list)) {}
  SharedList(const SharedList& other) noexcept : held_(other.held_) {
    if (held_ != nullptr) held_->holders.fetch_add(1, std::memory_order_relaxed);
  }
  SharedList(SharedList&& other) noexcept : held_(std::exchange(other.held_, nullptr)) {}
  SharedList& operator=(const SharedList& other) noexcept {
    SharedList(other).swap(*this);
    return *this;
  }
  SharedList& operator=(SharedList&& other) noexcept {
    SharedList(std::move(other)).swap(*this);
    return *this;
  }
  SharedList& operator=(std::vector<T> list) {
    SharedList(std::move(list)).swap(*this);
    return *this;
  }
  SharedList& operator=(std::initializer_list<T> list) { return *this = std::vector<T>(list); }
  ~SharedList() { release(); }

  void swap(SharedList& other) noexcept { std::swap(held_, other.held_); }

  const std::vector<T>& list() const { return held_ == nullptr ? none() : held_->list; }
  operator const std::vector<T>&() const { return list(); }

  size_type size() const { return list().size(); }
  bool empty() const { return held_ == nullptr || held_->list.empty(); }
  size_type capacity() const { return list().capacity(); }
  const_iterator begin() const { return list().begin(); }
  const_iterator end() const { return list().end(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  const T& operator[](size_type at) const { return list()[at]; }
  const T& front() const { return list().front(); }
  const T& back() const { return list().back(); }
  const T* data() const { return list().data(); }

  // The list made this holder's own, to change in place. Copying a list another holder shares
  // can throw std::bad_alloc, as copying a std::vector can; the list is then as it was.
  std::vector<T>& edit() {
    if (held_ == nullptr) {
      held_ = new Held{};
    } else if (held_->holders.load(std::memory_order_acquire) != 1) {
      Held* own = new Held{held_->list};
      release();
      held_ = own;
    }
    return held_->list;
  }
  void reserve(size_type count) { edit().reserve(count); }
  void push_back(const T& value) { edit().push_back(value); }
  void push_back(T&& value) { edit().push_back(std::move(value)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    return edit().emplace_back(std::forward<Args>(args)...);
  }
  void clear() noexcept { release(); }

  // Whether two lists are one held list (equal lists made apart are not).
  bool shares_with(const SharedList& other) const { return held_ != nullptr && held_ == other.held_; }

  friend bool operator==(const SharedList& a, const SharedList& b) {
    return a.held_ == b.held_ || a.list() == b.list();
  }
  friend bool operator==(const SharedList& a, const std::vector<T>& b) { return a.list() == b; }

 private:
  struct Held {
    std::vector<T> list;
    std::atomic<std::uint32_t> holders{1};
  };
  static const std::vector<T>& none() {
    static const std::vector<T> kNone;
    return kNone;
  }
  void release() noexcept {
    if (held_ != nullptr && held_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete held_;
    held_ = nullptr;
  }

  Held* held_ = nullptr;
};

}  // namespace norvex::core
