#pragma once

// A text that many rows of one compile repeat, held once for all the rows that carry it. A net's
// items repeat the ids, designators and pins of its terminals and endpoints, the same endpoint
// stands in the nets of several scopes, the compiler's copies of its net lists repeat every text
// of the lists they copy, and nearly every item names one of a few documents. A row holding the
// text as a SharedText copies it as one pointer; the copy is let go with the last row that holds
// it. A row still reads, compares and writes the text as its own: the copy is never changed, only
// replaced. Rows that meet the same text apart can be made through one SharedTextTable, which
// hands out the copy it holds of a text it has met before.
//
// The copies are kept in slabs of a few dozen, so that making a shared text is not an allocation
// of its own; a slab is let go with the last text it holds.

#include <array>
#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/position_slots.hpp"

namespace norvex::core {

class SharedText {
 public:
  using size_type = std::string::size_type;
  using const_iterator = std::string::const_iterator;
  static constexpr size_type npos = std::string::npos;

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
  // Most texts let go are empty or moved from: they hold nothing and are done here.
  ~SharedText() {
    if (held_ != nullptr) release();
  }

  void swap(SharedText& other) noexcept { std::swap(held_, other.held_); }

  const std::string& text() const { return held_ == nullptr ? empty_text() : held_->text; }
  // Read without the shared empty std::string, which is made on its first use.
  std::string_view view() const { return held_ == nullptr ? std::string_view("") : std::string_view(held_->text); }
  operator const std::string&() const { return text(); }
  operator std::string_view() const { return view(); }

  // The reading members of the text, as std::string has them.
  size_type size() const { return held_ == nullptr ? 0 : held_->text.size(); }
  size_type length() const { return size(); }
  bool empty() const { return size() == 0; }
  const char* data() const { return text().data(); }
  const char* c_str() const { return text().c_str(); }
  const_iterator begin() const { return text().begin(); }
  const_iterator end() const { return text().end(); }
  char operator[](size_type k) const { return text()[k]; }
  char front() const { return text().front(); }
  char back() const { return text().back(); }
  std::string substr(size_type at = 0, size_type count = npos) const { return text().substr(at, count); }
  size_type find(std::string_view part, size_type at = 0) const { return view().find(part, at); }
  size_type find(char c, size_type at = 0) const { return view().find(c, at); }
  size_type rfind(std::string_view part, size_type at = npos) const { return view().rfind(part, at); }
  size_type rfind(char c, size_type at = npos) const { return view().rfind(c, at); }
  size_type find_first_of(std::string_view chars, size_type at = 0) const { return view().find_first_of(chars, at); }
  size_type find_last_of(std::string_view chars, size_type at = npos) const { return view().find_last_of(chars, at); }
  bool starts_with(std::string_view part) const { return view().starts_with(part); }
  bool starts_with(char c) const { return view().starts_with(c); }
  bool ends_with(std::string_view part) const { return view().ends_with(part); }
  bool ends_with(char c) const { return view().ends_with(c); }
  bool contains(std::string_view part) const { return view().find(part) != npos; }
  bool contains(char c) const { return view().find(c) != npos; }
  int compare(std::string_view other) const { return view().compare(other); }

  // Whether two texts share one copy (equal texts made apart need not).
  bool shares_copy_with(const SharedText& other) const { return held_ == other.held_; }
  // Asks the cache for the copy and its count of holders, reading neither (nothing for the empty
  // text): for a walk over texts made long before, which fetches the copies of the texts some
  // places ahead of the one it reads, shares or lets go. A copy can stand across two lines.
  void prefetch_copy() const noexcept {
    if (held_ == nullptr) return;
    __builtin_prefetch(held_, 1);
    __builtin_prefetch(&held_->holders, 1);
  }

  // One for each kind of text it meets, so that no comparison has two ways to convert.
  // Inline wherever it is used: the text tables compare copies on their hottest paths.
  [[gnu::always_inline]] friend bool operator==(const SharedText& a, const SharedText& b) {
    return a.held_ == b.held_ || a.view() == b.view();
  }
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
  // A text joined to others is a new std::string, as the joining of two std::strings is.
  friend std::string operator+(const SharedText& a, std::string_view b) { return std::string(a.view()).append(b); }
  friend std::string operator+(std::string_view a, const SharedText& b) { return std::string(a).append(b.view()); }
  friend std::string operator+(const SharedText& a, const SharedText& b) { return std::string(a.view()).append(b.view()); }
  friend std::string operator+(const SharedText& a, const std::string& b) { return std::string(a.view()).append(b); }
  friend std::string operator+(const std::string& a, const SharedText& b) { return std::string(a).append(b.view()); }
  friend std::string operator+(const SharedText& a, const char* b) { return std::string(a.view()).append(b); }
  friend std::string operator+(const char* a, const SharedText& b) { return std::string(a).append(b.view()); }
  friend std::string operator+(const SharedText& a, char b) { return std::string(a.view()) + b; }
  friend std::string operator+(char a, const SharedText& b) { return a + std::string(b.view()); }
  friend std::ostream& operator<<(std::ostream& out, const SharedText& text);

 private:
  friend class SharedTextTable;

  struct Held {
    // The low bits of `noted` are where the copy sits in its slab, which is found from it; the
    // bits above are one past the position of the entry that holds this very copy in the table
    // that entered it last (none is 0), so that the table finds it without a look-up.
    static constexpr unsigned kPlaceBits = 6;
    static constexpr std::uint32_t kPlaceMask = (std::uint32_t{1} << kPlaceBits) - 1;
    std::uint32_t place() const { return noted.load(std::memory_order_relaxed) & kPlaceMask; }
    std::uint32_t noted_entry() const { return noted.load(std::memory_order_relaxed) >> kPlaceBits; }

    std::string text;
    std::atomic<std::uint32_t> holders{1};
    std::atomic<std::uint32_t> noted{0};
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
  // A shared text met again through the same copy is found by that copy, without reading or
  // hashing its text again.
  SharedText share(const SharedText& text);
  // As share, but a text the table has not met is entered as the given copy itself rather than
  // a copy of its bytes: for a caller whose rows would hold that copy's bytes anyway, such as
  // one that lets its own holder go as the table takes the text.
  SharedText adopt(const SharedText& text);
  // As adopt, for a caller that gives its text up: the text is left empty once the table's copy
  // is handed out, and when that copy is the text's own it is handed on without a new holder.
  // A table refused memory leaves the text as it was.
  SharedText adopt(SharedText&& text) {
    if (hands_on_as_is(text)) return std::move(text);
    return adopt_entering(std::move(text));
  }
  // Whether adopt hands `text` on as it is, reading nothing but the table's note of the copies it
  // met lately: an empty text, or the table's own copy met through that very copy. Rows rebuilt
  // from rows the table made meet nearly all their texts so, and are answered inline; adopt can
  // then allocate nothing.
  // The note is read inline wherever this is asked, the copies met lately out of line.
  [[gnu::always_inline]] bool hands_on_as_is(const SharedText& text) const {
    return text.held_ == nullptr || noted_position(text.held_) != kNotNoted || met_as_is(text.held_);
  }
  // Room for this many distinct texts, so that a table sized once does not grow; refused memory
  // is thrown as std::bad_alloc, the table unchanged.
  void reserve(std::size_t texts);
  std::size_t size() const { return entries_.size(); }
  // Where the table entered the text, counted from 0 in the order the texts were first met, or
  // none for a text it has not met (the empty text among them); nothing is entered. A text met
  // through a copy the table holds as its own is found by the copy's note, without reading or
  // hashing its text.
  std::optional<std::size_t> position(std::string_view text) const;
  std::optional<std::size_t> position(const SharedText& text) const;

 private:
  struct Entry {
    SharedText text;
  };
  // A copy met lately and the position of its text. The copy may have gone since and another
  // text taken its address, so a text found this way is compared before it is handed out.
  struct Met {
    const void* copy = nullptr;
    std::uint32_t position = 0;
  };
  static constexpr std::size_t kMetSlots = 4096;
  static constexpr std::size_t kNotNoted = static_cast<std::size_t>(-1);

  // The position of the entry that holds `held` itself, as the copy notes it, or kNotNoted when
  // the note is of no entry of this table (the copy was entered last by another, or never).
  [[gnu::always_inline]] std::size_t noted_position(const SharedText::Held* held) const {
    const std::size_t noted = held->noted_entry();
    if (noted == 0 || noted > entries_.size() || entries_[noted - 1].text.held_ != held) return kNotNoted;
    return noted - 1;
  }
  // Notes in the copy of the entry at `position` that the entry holds it.
  void note_entry(std::size_t position);
  // Whether `held` is the table's own copy, met lately through that very copy.
  bool met_as_is(const SharedText::Held* held) const;

  // The copies sit 40 bytes apart in their slabs: their addresses above the low bits spread them.
  static std::size_t met_slot(const void* copy) { return (reinterpret_cast<std::uintptr_t>(copy) >> 4) % kMetSlots; }
  SharedText adopt_entering(SharedText&& text);
  template <class Text>
  std::size_t position_of(Text&& text);
  // The position of the copy the table holds of `text`, met lately through the same copy.
  template <class Enter>
  std::size_t position_of_held(const SharedText& text, Enter&& enter);

  std::vector<Entry> entries_;
  core::PositionSlots slots_;
  std::array<Met, kMetSlots> met_{};
};

}  // namespace norvex::core
