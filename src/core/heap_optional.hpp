#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace norvex::core {

// An optional value kept on the heap, for a large member that most records leave empty: an empty
// holder takes the room of one pointer instead of the value's. It reads and compares as
// std::optional does; making a value allocates, so a caller that must not throw makes it inside
// platform::try_allocating.
template <class T>
class HeapOptional {
 public:
  HeapOptional() noexcept = default;
  HeapOptional(std::nullopt_t) noexcept {}
  HeapOptional(const HeapOptional& other) : held_(other.held_ ? std::make_unique<T>(*other.held_) : nullptr) {}
  HeapOptional(HeapOptional&&) noexcept = default;
  ~HeapOptional() = default;

  HeapOptional& operator=(const HeapOptional& other) {
    if (this != &other) held_ = other.held_ ? std::make_unique<T>(*other.held_) : nullptr;
    return *this;
  }
  HeapOptional& operator=(HeapOptional&&) noexcept = default;
  HeapOptional& operator=(std::nullopt_t) noexcept {
    held_.reset();
    return *this;
  }
  HeapOptional& operator=(T value) {
    emplace(std::move(value));
    return *this;
  }

  template <class... Args>
  T& emplace(Args&&... args) {
    held_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *held_;
  }
  void reset() noexcept { held_.reset(); }

  bool has_value() const noexcept { return held_ != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }
  T& operator*() noexcept { return *held_; }
  const T& operator*() const noexcept { return *held_; }
  T* operator->() noexcept { return held_.get(); }
  const T* operator->() const noexcept { return held_.get(); }

  friend bool operator==(const HeapOptional& a, const HeapOptional& b) {
    if (!a.held_ || !b.held_) return !a.held_ && !b.held_;
    return *a.held_ == *b.held_;
  }

 private:
  std::unique_ptr<T> held_;
};

}  // namespace norvex::core
