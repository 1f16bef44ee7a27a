#include "sch/fields/tracked_field.hpp"

#include <bit>
#include <cstring>
#include <ostream>
#include <utility>

#include "core/checked_reserve.hpp"

namespace norvex::sch {

const char* CompactText::far_pointer() const noexcept {
  const char* pointer = nullptr;
  std::memcpy(&pointer, bytes_, sizeof pointer);
  return pointer;
}

std::string_view CompactText::far_view() const noexcept {
  const char* pointer = far_pointer();
  if (tag_byte() == kLongHeapTag) {
    std::size_t size = 0;
    std::memcpy(&size, pointer - kLongHeapPrefix, sizeof size);
    return std::string_view(pointer, size);
  }
  // The length's three bytes and the tag, read at once; the length is stored low byte first.
  std::uint32_t size_and_tag = 0;
  std::memcpy(&size_and_tag, bytes_ + 8, sizeof size_and_tag);
  static_assert(std::endian::native == std::endian::little);
  return std::string_view(pointer, size_and_tag & 0xFFFFFFu);
}

void CompactText::set_far(std::uint8_t tag, const char* pointer, std::size_t size) noexcept {
  std::memcpy(bytes_, &pointer, sizeof pointer);
  // The length's three bytes and the tag, stored at once as they are read: stored a byte at a
  // time, they were read back whole before the stores could be forwarded, a stall on every text
  // made so.
  static_assert(std::endian::native == std::endian::little);
  const std::uint32_t size_and_tag = static_cast<std::uint32_t>(size & 0xFFFFFFu) | std::uint32_t{tag} << 24;
  std::memcpy(bytes_ + 8, &size_and_tag, sizeof size_and_tag);
}

CompactText CompactText::viewing(std::string_view kept) {
  if (kept.size() > kLongestFarSize) return CompactText(kept);
  CompactText text;
  text.set_far(kViewTag, kept.data(), kept.size());
  return text;
}

void CompactText::assign_copy(std::string_view text) {
  if (text.size() <= kInlineCapacity) {
    if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());
    set_inline_size(text.size());
    return;
  }
  if (text.size() > kLongestFarSize) {
    char* block = new char[kLongHeapPrefix + text.size()];
    const std::size_t size = text.size();
    std::memcpy(block, &size, sizeof size);
    std::memcpy(block + kLongHeapPrefix, text.data(), text.size());
    set_far(kLongHeapTag, block + kLongHeapPrefix, 0);
    return;
  }
  char* heap = new char[text.size()];
  std::memcpy(heap, text.data(), text.size());
  set_far(kHeapTag, heap, text.size());
}

void CompactText::release_heap_block() noexcept {
  // owns_heap_block() tells the two owning tags by one range test.
  static_assert(kLongHeapTag == kHeapTag + 1 && kViewTag < kHeapTag && kAbsentTag > kLongHeapTag);
  if (tag_byte() == kHeapTag) {
    delete[] far_pointer();
  } else {
    delete[] (far_pointer() - kLongHeapPrefix);
  }
}

CompactText::CompactText(const CompactText& other) {
  if (other.tag_byte() == kHeapTag || other.tag_byte() == kLongHeapTag) {
    assign_copy(other.view());
  } else {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  }
}

CompactText& CompactText::operator=(const CompactText& other) {
  if (this != &other) {
    CompactText copy(other);
    *this = std::move(copy);
  }
  return *this;
}

CompactText& CompactText::operator+=(std::string_view more) {
  if (more.empty()) return *this;
  std::string joined;
  core::reserve_bounded(joined, size() + more.size());
  joined.append(view()).append(more);
  *this = CompactText(joined);
  return *this;
}

std::ostream& operator<<(std::ostream& out, const CompactText& text) { return out << text.view(); }

std::ostream& operator<<(std::ostream& out, const OptionalColor& color) {
  if (!color) return out << "(none)";
  return out << *color;
}

std::ostream& operator<<(std::ostream& out, const OptionalText& text) {
  if (!text) return out << "(none)";
  return out << text.view();
}

void TrackedTextValue::hold(std::string_view as_read, std::string_view current) {
  if (as_read == current) {
    // The text as read once again, held once; an unedited text stays as it is (a view stays one).
    if (edited_) reset(CompactText(current));
    return;
  }
  // Built apart first: either text may view the block it replaces.
  std::string block(sizeof(std::uint32_t), '\0');
  const auto as_read_size = static_cast<std::uint32_t>(as_read.size());
  std::memcpy(block.data(), &as_read_size, sizeof as_read_size);
  block.append(as_read).append(current);
  text_ = CompactText(block);
  edited_ = true;
}

std::string_view TrackedTextValue::edited_as_read() const noexcept {
  std::uint32_t as_read_size = 0;
  std::memcpy(&as_read_size, text_.data(), sizeof as_read_size);
  return text_.substr(sizeof as_read_size, as_read_size);
}

std::string_view TrackedTextValue::edited_value() const noexcept {
  return text_.substr(sizeof(std::uint32_t) + edited_as_read().size());
}

void TrackedTextValue::set_as_read(std::string_view text) { hold(text, view()); }

TrackedTextValue& TrackedTextValue::operator+=(std::string_view more) {
  if (more.empty()) return *this;
  std::string joined(view());
  joined.append(more);
  return *this = std::string_view(joined);
}

std::ostream& operator<<(std::ostream& out, const TrackedTextValue& text) { return out << text.view(); }

void CompactTrackedText::take_texts(TrackedText&& text) {
  // A text as read is most often one view held twice, which is equal without its bytes compared.
  const std::string_view current = text.value.view();
  const std::string_view as_read = text.value_as_read.view();
  if ((current.data() == as_read.data() && current.size() == as_read.size()) || current == as_read) {
    value.reset(std::move(text.value));
  } else {
    value.reset(std::move(text.value_as_read));
    value = text.value.view();
  }
}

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
  t.value = t.value_as_read = CompactText::viewing(kept);
  t.present = present;
  t.utf8_present = utf8_present;
  t.plain_present = plain_present;
  return t;
}

}  // namespace norvex::sch
