// Reading a record by a layout its kind was seen in before: most records of a document repeat
// the keys of an earlier record of their kind, so the keys are compared with those of that record
// and each value is checked for the form its kind writes back as stored, in one walk over the
// payload. The map made is the one the plain walk would make; what the walk found is kept with it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/byte_words.hpp"
#include "core/record_encoding.hpp"
#include "core/text_decoders.hpp"
#include "core/unicode_text.hpp"
#include "sch/raw_fields.hpp"
#include "sch/written_back_form.hpp"

namespace norvex::sch {

namespace detail {

// The keys of a record read plain, in order, with what each value must be.
struct KnownLayout {
  static constexpr std::size_t kMostFields = 24;
  struct Slot {
    // The key's place in `keys`, and its size; for an empty field, the size of its placeholder key.
    std::uint16_t key_at = 0;
    std::uint8_t key_size = 0;
    bool empty = false;
    WrittenBackValue value;
  };
  std::uint8_t count = 0;
  std::uint64_t key_filter = 0;
  std::array<Slot, kMostFields> slots{};
  std::string keys;
};

}  // namespace detail

namespace {

constexpr std::string_view kRecordLead = "|RECORD=";
constexpr std::size_t kLayoutsPerNumber = 4;

// The layouts one thread has met, by RECORD number, the one met last first.
using LayoutsOfNumber = std::array<std::unique_ptr<detail::KnownLayout>, kLayoutsPerNumber>;
thread_local std::array<std::unique_ptr<LayoutsOfNumber>, 256> known_layouts;

}  // namespace

bool RawFields::read_known_layout(const StoreRef& store, std::string_view payload) {
  const std::size_t size = payload.size();
  const char* bytes = payload.data();
  if (size <= kRecordLead.size() || size > kPlainPayloadBytes ||
      !core::same_bytes(bytes, kRecordLead.data(), kRecordLead.size())) {
    return false;
  }
  // The number as a writer writes it: up to three digits, the first not 0, at most 255.
  std::size_t number_end = kRecordLead.size();
  unsigned number = 0;
  while (number_end < size && number_end < kRecordLead.size() + 3) {
    const unsigned digit = static_cast<unsigned char>(bytes[number_end]) - unsigned{'0'};
    if (digit > 9) break;
    number = number * 10 + digit;
    ++number_end;
  }
  if (number == 0 || bytes[kRecordLead.size()] == '0' || number > 255 || (number_end < size && bytes[number_end] != '|')) {
    return false;
  }
  LayoutsOfNumber* layouts = known_layouts[number].get();
  const char* base = store->base();
  if (layouts == nullptr || base == nullptr || bytes < base ||
      static_cast<std::uint64_t>(bytes + size - base) > 0xFFFFFFFFu) {
    return false;
  }
  for (std::size_t i = 0; i < kLayoutsPerNumber && (*layouts)[i]; ++i) {
    if (read_with_layout(*(*layouts)[i], store, payload, number_end, static_cast<std::uint8_t>(number))) {
      std::rotate(layouts->begin(), layouts->begin() + static_cast<std::ptrdiff_t>(i),
                  layouts->begin() + static_cast<std::ptrdiff_t>(i + 1));
      return true;
    }
  }
  return false;
}

bool RawFields::read_with_layout(const detail::KnownLayout& layout, const StoreRef& store, std::string_view payload,
                                 std::size_t number_end, std::uint8_t number) {
  const char* bytes = payload.data();
  const std::size_t size = payload.size();
  const auto offset = static_cast<std::uint32_t>(bytes - store->base());
  const std::size_t count = layout.count;
  const char* keys = layout.keys.data();
  Field* fields = store->take(count);
  const auto mismatch = [&] {
    store->give_back(count);
    return false;
  };
  constexpr std::uint32_t kRecordKeySize = kRecordLead.size() - 2;
  fields[0] = Field{offset + 1, kRecordKeySize | static_cast<std::uint32_t>((number_end - kRecordLead.size()) << 8)};
  std::size_t start = number_end + 1;
  std::uint32_t empties = 0;
  for (std::size_t i = 1; i < count; ++i) {
    const detail::KnownLayout::Slot& slot = layout.slots[i];
    if (start >= size) return mismatch();
    if (slot.empty) {
      if (bytes[start] != '|') return mismatch();
      fields[i] = Field{empties++, kPlaceholderKey | (std::uint32_t{slot.key_size} << 8)};
      ++start;
      continue;
    }
    // The key holds no '=' or '|', so a field with the key's bytes and then '=' is cut there.
    const std::size_t equals = start + slot.key_size;
    if (equals >= size || bytes[equals] != '=' || !core::same_bytes(bytes + start, keys + slot.key_at, slot.key_size)) {
      return mismatch();
    }
    const std::size_t value_at = equals + 1;
    std::size_t end = size;
    if (slot.value.form == WrittenBackForm::Integer) {
      // A number is read where it lies and must end the field; a number never names a probe.
      const std::size_t digits =
          written_back_integer_size(bytes + value_at, size - value_at, slot.value.low, slot.value.high);
      if (digits == static_cast<std::size_t>(-1)) return mismatch();
      end = value_at + digits;
      if (end < size && bytes[end] != '|') return mismatch();
    } else {
      if (const void* bar = std::memchr(bytes + value_at, '|', size - value_at)) {
        end = static_cast<std::size_t>(static_cast<const char*>(bar) - bytes);
      }
      const std::string_view value(bytes + value_at, end - value_at);
      if (!has_written_back_value(slot.value, value, number)) return mismatch();
      // Only a twin's text may hold bytes other than ASCII, which are then well-formed UTF-8.
      if (slot.value.form == WrittenBackForm::Twin && !core::is_ascii_text(value) && core::find_utf8_error(value)) {
        return mismatch();
      }
    }
    fields[i] = Field{offset + static_cast<std::uint32_t>(start),
                      slot.key_size | static_cast<std::uint32_t>((end - equals - 1) << 8)};
    start = end + 1;
  }
  // A closing '|' ends the payload without a field.
  if (start < size) return mismatch();
  store_ = store;
  fields_ = fields;
  key_filter_ = layout.key_filter;
  flags_ |= kReadPlain | kKnowsReadFields | static_cast<std::uint16_t>(number << kWrittenBackShift);
  finish_reading(count);
  return true;
}

void RawFields::remember_written_back_layout(const RawFields& read, std::uint8_t number,
                                             std::span<const WrittenBackValue> values) {
  static_assert(detail::KnownLayout::kMostFields <= kIndexThreshold, "a layout's maps are searched directly");
  constexpr std::uint16_t kAsRead = kReadPlain | kKnowsReadFields;
  const std::size_t count = read.size_;
  if ((read.flags_ & (kAsRead | kOwnFields)) != kAsRead || number == 0 || count == 0 ||
      count > detail::KnownLayout::kMostFields || values.size() != count || read.key_at(0) != "RECORD" ||
      !is_written_back_integer(read.value_at(0), number, number) ||
      !has_written_back_value(values[0], read.value_at(0), number) || !read.keys_write_as_stored()) {
    return;
  }
  // Keys of ASCII, and no '%' but that of an exact twin prefix, leave the walk's rules for bytes
  // other than ASCII to the values: a twin of a twin, or a text other than ASCII in a field not a
  // twin's, is left to the plain walk. Keys hold no NUL or DEL, as values of the forms wanted do
  // not. An empty field has no value, which must then be as wanted.
  std::size_t key_bytes = 0;
  for (std::size_t i = 1; i < count; ++i) {
    const std::uint32_t kind = read.fields_[i].sizes & 0xFF;
    if (kind == kPlaceholderKey) {
      if (!has_written_back_value(values[i], {}, number)) return;
      continue;
    }
    if (kind >= kRemovedKey) return;
    const std::string_view key = read.key_at(i);
    const bool twin = key.starts_with(core::kUtf8Prefix);
    if (!core::is_ascii_text(key) || key.find('\0') != std::string_view::npos || key.find('\x7F') != std::string_view::npos ||
        key.find('%', twin ? core::kUtf8Prefix.size() : 0) != std::string_view::npos ||
        (values[i].form == WrittenBackForm::Twin && !twin)) {
      return;
    }
    key_bytes += key.size();
  }
  if (key_bytes > 0xFFFF) return;
  std::unique_ptr<LayoutsOfNumber>& layouts = known_layouts[number];
  if (!layouts) layouts = std::make_unique<LayoutsOfNumber>();
  // The least recently met layout makes room at the front; its memory is used again.
  std::rotate(layouts->begin(), layouts->end() - 1, layouts->end());
  std::unique_ptr<detail::KnownLayout>& layout = layouts->front();
  if (!layout) layout = std::make_unique<detail::KnownLayout>();
  layout->count = static_cast<std::uint8_t>(count);
  layout->key_filter = read.key_filter_;
  layout->keys.clear();
  for (std::size_t i = 1; i < count; ++i) {
    const Field& f = read.fields_[i];
    detail::KnownLayout::Slot& slot = layout->slots[i];
    slot = detail::KnownLayout::Slot{};
    slot.value = values[i];
    if ((f.sizes & 0xFF) == kPlaceholderKey) {
      slot.empty = true;
      slot.key_size = static_cast<std::uint8_t>(f.sizes >> 8);
      continue;
    }
    const std::string_view key = read.key_at(i);
    slot.key_at = static_cast<std::uint16_t>(layout->keys.size());
    slot.key_size = static_cast<std::uint8_t>(key.size());
    layout->keys += key;
  }
}

}  // namespace norvex::sch
