#pragma once

// A text of the compiled design's net rows, held once for all the rows that carry it. A net's
// items repeat the ids, designators and pins of its terminals and endpoints, the same endpoint
// stands in the nets of several scopes, and nearly every item names one of a few documents, so a
// compile's rows hold each such text as one shared copy, let go with the last row that holds it.
// A row still reads, compares, copies and writes the text as its own: the copy is never changed,
// only replaced. The rows of one compile are made through one SharedTextTable, which hands out
// the copy it holds of a text it has met before.

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/position_slots.hpp"

namespace norvex::design::compiled_design {

class SharedText {
 public:
  SharedText() = default;
  SharedText(std::string&& text);
  SharedText(const std::string& text) : SharedText(std::string(text)) {}
  SharedText(std::string_view text) : SharedText(std::string(text)) {}
  SharedText(const char* text) : SharedText(std::string(text)) {}
  SharedText(const SharedText& other) noexcept : held_(other.held_) { hold(); }
  SharedText(SharedText&& other) noexcept : held_(std::exchange(other.held_, nullptr)) {}
  SharedText& operator=(const SharedText& other) noexcept {
    SharedText(other).swap(*this);
    return *this;
  }
  SharedText& operator=(SharedText&& other) noexcept {
    SharedText(std::move(other)).swap(*this);
    return *this;
  }
  ~SharedText() { release(); }

  void swap(SharedText& other) noexcept { std::swap(held_, other.held_); }

  const std::string& text() const { return held_ == nullptr ? empty_text() : held_->text; }
  std::string_view view() const { return text(); }
  std::size_t size() const { return text().size(); }
  bool empty() const { return text().empty(); }
  const char* data() const { return text().data(); }
  const char* c_str() const { return text().c_str(); }
  operator const std::string&() const { return text(); }
  operator std::string_view() const { return text(); }

  // Whether two texts share one copy (equal texts made apart need not).
  bool shares_copy_with(const SharedText& other) const { return held_ == other.held_; }

  // One for each kind of text it meets, so that no comparison has two ways to convert.
  friend bool operator==(const SharedText& a, const SharedText& b) { return a.held_ == b.held_ || a.view() == b.view(); }
  friend bool operator==(const SharedText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const SharedText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const SharedText& a, const char* b) { return a.view() == b; }
  friend std::strong_ordering operator<=>(const SharedText& a, const SharedText& b) { return a.view() <=> b.view(); }
  friend std::strong_ordering operator<=>(const SharedText& a, std::string_view b) { return a.view() <=> b; }
  friend std::strong_ordering operator<=>(const SharedText& a, const std::string& b) {
    return a.view() <=> std::string_view(b);
  }
  friend std::strong_ordering operator<=>(const SharedText& a, const char* b) {
    return a.view() <=> std::string_view(b);
  }

 private:
  struct Held {
    std::string text;
    std::atomic<std::size_t> holders{1};
  };
  static const std::string& empty_text();
  void hold() const {
    if (held_ != nullptr) held_->holders.fetch_add(1, std::memory_order_relaxed);
  }
  void release() noexcept;

  Held* held_ = nullptr;  // none for the empty text
};

// The shared copies of the texts met so far: a text met again is handed out as the copy held.
class SharedTextTable {
 public:
  SharedText share(std::string&& text);
  SharedText share(std::string_view text);
  std::size_t size() const { return texts_.size(); }

 private:
  template <class Text>
  SharedText share_text(Text&& text);

  std::vector<SharedText> texts_;
  core::PositionSlots slots_;
};

}  // namespace norvex::design::compiled_design
