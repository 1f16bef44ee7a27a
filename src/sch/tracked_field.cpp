/*
 * Implements a small text type that keeps its characters inline, on the heap or as a view of text
 * owned elsewhere, and builds tracked texts from it. The last byte tells the heap and view forms
 * apart, and only the heap form is freed. A view, and every copy of it, is valid only while the
 * viewed characters live.
 */
#include "sch/tracked_field.hpp"

#include <cstring>
#include <ostream>
#include <utility>

namespace norvex::sch {

const char* CompactText::far_pointer() const noexcept {
  const char* pointer = nullptr;
  std::memcpy(&pointer, bytes_, sizeof pointer);
  return pointer;
}

std::uint32_t CompactText::far_size() const noexcept {
  std::uint32_t size = 0;
  std::memcpy(&size, bytes_ + 8, sizeof size);
  return size;
}

// The pointer sits at the start, the 32-bit size at byte 8 and the tag in byte 15; the readers
// above rely on the same places.
void CompactText::set_far(std::uint8_t tag, const char* pointer, std::size_t size) noexcept {
  const auto size32 = static_cast<std::uint32_t>(size);
  std::memcpy(bytes_, &pointer, sizeof pointer);
  std::memcpy(bytes_ + 8, &size32, sizeof size32);
  bytes_[15] = static_cast<char>(tag);
}

CompactText CompactText::viewing(std::string_view kept) noexcept {
  CompactText text;
  // Texts past four gigabytes cannot come from a record, whose payload is far smaller.
  text.set_far(kViewTag, kept.data(), kept.size());
  return text;
}

// Overwrites the bytes without freeing what they held, so it must not be called on a text that
// owns heap memory.
void CompactText::assign_copy(std::string_view text) {
  if (text.size() <= kInlineCapacity) {
    // An empty view may have a null data pointer, which memcpy must not be given.
    if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());
    set_inline_size(text.size());
    return;
  }
  char* heap = new char[text.size()];
  std::memcpy(heap, text.data(), text.size());
  set_far(kHeapTag, heap, text.size());
}

void CompactText::release() noexcept {
  if (tag_byte() == kHeapTag) delete[] far_pointer();
}

CompactText::CompactText(const CompactText& other) {
  if (other.tag_byte() == kHeapTag) {
    assign_copy(other.view());
  } else {
    // Inline and view forms copy as plain bytes; a copied view still points at the same
    // characters.
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  }
}

CompactText::CompactText(CompactText&& other) noexcept {
  std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  // Emptying the source leaves one owner of a heap block, which would otherwise be freed twice.
  other.set_inline_size(0);
}

CompactText& CompactText::operator=(const CompactText& other) {
  if (this != &other) {
    // The copy is made first, so a failed allocation leaves this text unchanged.
    CompactText copy(other);
    *this = std::move(copy);
  }
  return *this;
}

CompactText& CompactText::operator=(CompactText&& other) noexcept {
  if (this != &other) {
    release();
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.set_inline_size(0);
  }
  return *this;
}

CompactText& CompactText::operator+=(std::string_view more) {
  if (more.empty()) return *this;
  // Joining into a separate string lets more point into this very text, whose block is freed only
  // on assignment.
  std::string joined;
  joined.reserve(size() + more.size());
  joined.append(view()).append(more);
  *this = CompactText(joined);
  return *this;
}

std::ostream& operator<<(std::ostream& out, const CompactText& text) { return out << text.view(); }

TrackedText TrackedText::from_text(std::string_view text) {
  TrackedText t;
  t.value_as_read = CompactText(text);
  t.value = t.value_as_read;
  return t;
}

TrackedText TrackedText::from_text_with_flags(std::string_view text, bool present, bool utf8_present,
                                              bool plain_present) {
  TrackedText t = from_text(text);
  t.present = present;
  t.utf8_present = utf8_present;
  t.plain_present = plain_present;
  return t;
}

TrackedText TrackedText::from_kept_text_with_flags(std::string_view kept, bool present, bool utf8_present,
                                                   bool plain_present) {
  TrackedText t;
  // Both texts view the same characters, so nothing is allocated and kept must outlive them.
  t.value = t.value_as_read = CompactText::viewing(kept);
  t.present = present;
  t.utf8_present = utf8_present;
  t.plain_present = plain_present;
  return t;
}

}  // namespace norvex::sch
