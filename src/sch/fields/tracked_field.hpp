#pragma once

#include <compare>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace norvex::sch {

// A text of a typed record in twelve bytes: short texts are held inline, longer ones on the
// heap, and a text read from a record can instead view the stored stream that the record keeps
// a share of (its kept fields), so that reading a document copies none of its texts. Copies of a
// viewing text view the same bytes, which outlive every copy of the record. Twelve bytes at a
// four-byte alignment let a tracked text (value, value as read and its flags) fit 28 bytes.
class CompactText {
 public:
  CompactText() noexcept { set_inline_size(0); }
  CompactText(std::string_view text) { assign_copy(text); }
  CompactText(const std::string& text) : CompactText(std::string_view(text)) {}
  CompactText(const char* text) : CompactText(std::string_view(text)) {}
  // A text viewing `kept`, which must stay valid as long as this text and its copies live. A
  // text too long for a view's size (16 MiB and more) is copied instead.
  static CompactText viewing(std::string_view kept);

  CompactText(const CompactText& other);
  // Moves and the end of a text are inline: most texts own no heap block, so nothing is called.
  CompactText(CompactText&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.set_inline_size(0);
  }
  CompactText& operator=(const CompactText& other);
  CompactText& operator=(CompactText&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      other.set_inline_size(0);
    }
    return *this;
  }
  ~CompactText() { release(); }

  std::string_view view() const noexcept {
    const std::uint8_t tag = tag_byte();
    if (tag <= kInlineCapacity) return std::string_view(bytes_, tag);
    return far_view();
  }
  operator std::string_view() const noexcept { return view(); }
  explicit operator std::string() const { return std::string(view()); }
  std::string str() const { return std::string(view()); }

  const char* data() const noexcept { return view().data(); }
  std::size_t size() const noexcept { return view().size(); }
  bool empty() const noexcept { return size() == 0; }
  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + size(); }
  char front() const noexcept { return view().front(); }
  char back() const noexcept { return view().back(); }
  std::string_view substr(std::size_t pos, std::size_t count = std::string_view::npos) const {
    return view().substr(pos, count);
  }
  bool starts_with(std::string_view prefix) const noexcept { return view().starts_with(prefix); }
  // Appends to the text, which then owns its bytes.
  CompactText& operator+=(std::string_view more);
  void clear() noexcept {
    release();
    set_inline_size(0);
  }
  // Whether the text views bytes it does not own.
  bool is_view() const noexcept { return tag_byte() == kViewTag; }

  friend bool operator==(const CompactText& a, const CompactText& b) noexcept { return a.view() == b.view(); }
  friend bool operator==(const CompactText& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const CompactText& a, const std::string& b) noexcept { return a.view() == b; }
  friend bool operator==(const CompactText& a, const char* b) noexcept { return a.view() == b; }
  friend std::strong_ordering operator<=>(const CompactText& a, const CompactText& b) noexcept {
    return a.view() <=> b.view();
  }
  friend std::strong_ordering operator<=>(const CompactText& a, std::string_view b) noexcept {
    return a.view() <=> b;
  }

 private:
  static constexpr std::uint8_t kInlineCapacity = 11;
  static constexpr std::uint8_t kViewTag = 0x40;
  static constexpr std::uint8_t kHeapTag = 0x41;
  // On the heap, with the length in the eight bytes before the text: for texts too long for
  // the three bytes of length a far text has in place.
  static constexpr std::uint8_t kLongHeapTag = 0x42;
  static constexpr std::size_t kLongestFarSize = (std::size_t{1} << 24) - 1;
  static constexpr std::size_t kLongHeapPrefix = sizeof(std::size_t);

  std::uint8_t tag_byte() const noexcept { return static_cast<std::uint8_t>(bytes_[kTagAt]); }
  void set_inline_size(std::size_t size) noexcept { bytes_[kTagAt] = static_cast<char>(size); }
  const char* far_pointer() const noexcept;
  std::string_view far_view() const noexcept;
  void set_far(std::uint8_t tag, const char* pointer, std::size_t size) noexcept;
  void assign_copy(std::string_view text);
  bool owns_heap_block() const noexcept {
    return static_cast<std::uint8_t>(tag_byte() - kHeapTag) <= kLongHeapTag - kHeapTag;
  }
  void release() noexcept {
    if (owns_heap_block()) release_heap_block();
  }
  void release_heap_block() noexcept;

  friend class OptionalText;
  // The tag of an OptionalText that holds no text; such a text is never viewed.
  static constexpr std::uint8_t kAbsentTag = 0x7F;

  // Inline: the text in bytes 0 to 10 and its length in byte 11. Otherwise byte 11 is a tag,
  // bytes 0 to 7 hold the pointer and 8 to 10 the length (unused for a long heap text).
  static constexpr std::size_t kTagAt = 11;
  alignas(4) char bytes_[12];
};
std::ostream& operator<<(std::ostream& out, const CompactText& text);

// A text that may be absent, in the twelve bytes of a CompactText (absence is one more tag), for
// the texts every record has a place for and most store: read and used as an optional string
// is, without the optional string's forty bytes. It always owns its text (never a view), so it
// may be copied between records freely.
class OptionalText {
 public:
  OptionalText() noexcept { text_.bytes_[CompactText::kTagAt] = static_cast<char>(CompactText::kAbsentTag); }
  OptionalText(std::nullopt_t) noexcept : OptionalText() {}
  OptionalText(std::string_view text) : text_(text) {}
  OptionalText(const std::string& text) : text_(text) {}
  OptionalText(const char* text) : text_(text) {}
  OptionalText(const CompactText& text) : text_(text.view()) {}
  OptionalText(const std::optional<std::string>& text) : OptionalText() {
    if (text) text_ = CompactText(*text);
  }

  bool has_value() const noexcept { return text_.tag_byte() != CompactText::kAbsentTag; }
  explicit operator bool() const noexcept { return has_value(); }
  void reset() noexcept { *this = OptionalText(); }
  // The text; only when there is one.
  std::string_view view() const noexcept { return text_.view(); }
  // The text, valid while this holds it unchanged; only when there is one.
  std::string_view operator*() const noexcept { return view(); }
  // What `->` reaches through, for calls such as `id->empty()`.
  struct Arrow {
    std::string_view text;
    const std::string_view* operator->() const noexcept { return &text; }
  };
  Arrow operator->() const noexcept { return Arrow{view()}; }
  std::string value_or(std::string_view fallback) const { return std::string(has_value() ? view() : fallback); }
  operator std::optional<std::string>() const {
    return has_value() ? std::optional<std::string>(std::string(view())) : std::nullopt;
  }

  friend bool operator==(const OptionalText& a, const OptionalText& b) noexcept {
    return a.has_value() == b.has_value() && (!a.has_value() || a.view() == b.view());
  }
  friend bool operator==(const OptionalText& a, const std::optional<std::string>& b) noexcept {
    return a.has_value() == b.has_value() && (!a.has_value() || a.view() == *b);
  }
  friend bool operator==(const OptionalText& a, std::string_view b) noexcept { return a.has_value() && a.view() == b; }
  friend bool operator==(const OptionalText& a, const std::string& b) noexcept { return a.has_value() && a.view() == b; }
  friend bool operator==(const OptionalText& a, const char* b) noexcept { return a.has_value() && a.view() == b; }
  friend bool operator==(const OptionalText& a, std::nullopt_t) noexcept { return !a.has_value(); }

 private:
  CompactText text_;
};
std::ostream& operator<<(std::ostream& out, const OptionalText& text);

// A part of a record that few records have, held on the heap so that the records without it
// stay small: empty or one value, copied with the record like any other member.
template <class T>
class OutOfLine {
 public:
  OutOfLine() = default;
  OutOfLine(T value) : value_(std::make_unique<T>(std::move(value))) {}
  OutOfLine(const OutOfLine& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
  OutOfLine(OutOfLine&& other) noexcept = default;
  OutOfLine& operator=(const OutOfLine& other) {
    if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
    return *this;
  }
  OutOfLine& operator=(OutOfLine&& other) noexcept = default;
  ~OutOfLine() = default;

  bool has_value() const noexcept { return value_ != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }
  T& operator*() noexcept { return *value_; }
  const T& operator*() const noexcept { return *value_; }
  T* operator->() noexcept { return value_.get(); }
  const T* operator->() const noexcept { return value_.get(); }
  void reset() noexcept { value_.reset(); }
  // The value held, or one default-made value shared by every empty holder.
  const T& value_or_default() const {
    static const T kDefault{};
    return value_ ? *value_ : kDefault;
  }
  // Holds `value`, or nothing when it is one that `is_default` takes for T's defaults.
  template <class IsDefault>
  void assign_unless(T value, IsDefault&& is_default) {
    if (is_default(value)) {
      value_.reset();
    } else {
      value_ = std::make_unique<T>(std::move(value));
    }
  }
  // The value held, made from T's defaults first when there is none.
  T& ensure() {
    if (!value_) value_ = std::make_unique<T>();
    return *value_;
  }

 private:
  std::unique_ptr<T> value_;
};

// The tracked values of the record kinds: the current value (which editing code may change),
// the value as read (fixed at reading) and whether the record held the key, so that writers
// emit only what changed.

struct TrackedText {
  CompactText value;
  CompactText value_as_read;
  bool present = false;       // either the plain key or its "%UTF8%" twin was stored
  bool utf8_present = false;  // the twin was stored
  bool plain_present = false; // the plain key was stored

  // Value and value as read both the text; presence flags clear.
  static TrackedText from_text(std::string_view text);
  static TrackedText from_text_with_flags(std::string_view text, bool present, bool utf8_present, bool plain_present);
  // The same with both values viewing `kept`, bytes that the record keeps alive.
  static TrackedText from_kept_text_with_flags(std::string_view kept, bool present, bool utf8_present,
                                               bool plain_present);
};

// The current text of a tracked text that holds its text as read in the same twelve bytes
// while the two are alike, as they are in every record read and not edited: the first edit
// stores both texts in one block (the length of the text as read, that text, then the current
// one), and an edit back to the text as read holds it once again. Editing code assigns to it
// as to a text, also from another such value (which sets the current text only, as assigning
// one record's text to another's always has); the record's writers ask it whether it changed.
class TrackedTextValue {
 public:
  TrackedTextValue() = default;
  // A text as read, current and as read alike; a viewing text stays a view.
  explicit TrackedTextValue(CompactText text) noexcept : text_(std::move(text)) {}
  // A copy has both texts.
  TrackedTextValue(const TrackedTextValue& other) = default;
  TrackedTextValue(TrackedTextValue&& other) noexcept : text_(std::move(other.text_)), edited_(other.edited_) {
    other.edited_ = false;
  }
  TrackedTextValue& operator=(const TrackedTextValue& other) { return *this = other.view(); }
  TrackedTextValue& operator=(TrackedTextValue&& other) { return *this = other.view(); }
  ~TrackedTextValue() = default;
  // Both texts of `other`, as a copy of the whole tracked text takes them.
  void copy_from(const TrackedTextValue& other) {
    text_ = other.text_;
    edited_ = other.edited_;
  }
  void move_from(TrackedTextValue&& other) noexcept {
    text_ = std::move(other.text_);
    edited_ = other.edited_;
    other.edited_ = false;
  }

  // Sets the current text; the text as read stays.
  TrackedTextValue& operator=(std::string_view text) {
    hold(as_read(), text);
    return *this;
  }
  TrackedTextValue& operator=(const std::string& text) { return *this = std::string_view(text); }
  TrackedTextValue& operator=(const char* text) { return *this = std::string_view(text); }
  TrackedTextValue& operator=(const CompactText& text) { return *this = text.view(); }

  std::string_view view() const noexcept { return edited_ ? edited_value() : text_.view(); }
  std::string_view as_read() const noexcept { return edited_ ? edited_as_read() : text_.view(); }
  bool changed() const noexcept { return edited_; }
  // Both texts become `text`, as a reader sets them.
  void reset(CompactText text) noexcept {
    text_ = std::move(text);
    edited_ = false;
  }
  // Sets the text as read; the current text stays.
  void set_as_read(std::string_view text);
  // Appends to the current text.
  TrackedTextValue& operator+=(std::string_view more);
  // Empties the current text; the text as read stays.
  void clear() { *this = std::string_view(); }
  // Whether the text, as read and not edited, views bytes it does not own.
  bool is_view() const noexcept { return !edited_ && text_.is_view(); }

  operator std::string_view() const noexcept { return view(); }
  explicit operator std::string() const { return std::string(view()); }
  std::string str() const { return std::string(view()); }
  const char* data() const noexcept { return view().data(); }
  std::size_t size() const noexcept { return view().size(); }
  bool empty() const noexcept { return view().empty(); }
  std::string_view substr(std::size_t pos, std::size_t count = std::string_view::npos) const {
    return view().substr(pos, count);
  }

  friend bool operator==(const TrackedTextValue& a, const TrackedTextValue& b) noexcept {
    return a.view() == b.view();
  }
  friend bool operator==(const TrackedTextValue& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const TrackedTextValue& a, const std::string& b) noexcept { return a.view() == b; }
  friend bool operator==(const TrackedTextValue& a, const char* b) noexcept { return a.view() == b; }

 private:
  // Holds the two texts: once when they are alike, else both in one block.
  void hold(std::string_view as_read, std::string_view current);
  std::string_view edited_as_read() const noexcept;
  std::string_view edited_value() const noexcept;

  CompactText text_;
  bool edited_ = false;
};
std::ostream& operator<<(std::ostream& out, const TrackedTextValue& text);

struct TrackedText;

// A tracked text in sixteen bytes, for the texts that many records of a document hold: the
// current text keeps the text as read itself, and the presence flags are bits in the room the
// text leaves at its end.
struct CompactTrackedText {
  [[no_unique_address]] TrackedTextValue value;
  bool present : 1 = false;        // either the plain key or its "%UTF8%" twin was stored
  bool utf8_present : 1 = false;   // the twin was stored
  bool plain_present : 1 = false;  // the plain key was stored

  CompactTrackedText() = default;
  // A text as a reader gives it; a viewing text stays a view. Most texts read are empty, as an
  // absent key reads, and need no more than their flags.
  CompactTrackedText(TrackedText text)
      : present(text.present), utf8_present(text.utf8_present), plain_present(text.plain_present) {
    if (!text.value.empty() || !text.value_as_read.empty()) take_texts(std::move(text));
  }
  CompactTrackedText(const CompactTrackedText& other) = default;
  CompactTrackedText(CompactTrackedText&& other) noexcept = default;
  CompactTrackedText& operator=(const CompactTrackedText& other) {
    if (this != &other) {
      value.copy_from(other.value);
      copy_flags(other);
    }
    return *this;
  }
  CompactTrackedText& operator=(CompactTrackedText&& other) noexcept {
    if (this != &other) {
      value.move_from(std::move(other.value));
      copy_flags(other);
    }
    return *this;
  }
  ~CompactTrackedText() = default;

  std::string_view value_as_read() const noexcept { return value.as_read(); }

 private:
  void copy_flags(const CompactTrackedText& other) noexcept {
    present = other.present;
    utf8_present = other.utf8_present;
    plain_present = other.plain_present;
  }
  // Holds the texts of a text read that are not both empty.
  void take_texts(TrackedText&& text);
};
inline bool changed(const CompactTrackedText& text) { return text.value.changed(); }
inline bool is_unset(const CompactTrackedText& text) {
  return text.value.empty() && text.value_as_read().empty() && !text.present && !text.utf8_present &&
         !text.plain_present;
}

struct TrackedInteger {
  std::int64_t value = 0;
  std::int64_t value_as_read = 0;
  bool present = false;
};

// A tracked integer held at the width its field has in the file, for fields whose readers let
// through no value beyond that width and whose editors set none.
template <class T>
struct TrackedNarrowInteger {
  T value = 0;
  T value_as_read = 0;
  bool present = false;
};
using TrackedByte = TrackedNarrowInteger<std::uint8_t>;
using TrackedShort = TrackedNarrowInteger<std::int16_t>;

struct TrackedBool {
  bool value = false;
  bool value_as_read = false;
  bool present = false;
};

// A tracked flag in one byte, for records that hold many: read and set as a TrackedBool is.
struct TrackedFlag {
  bool value : 1 = false;
  bool value_as_read : 1 = false;
  bool present : 1 = false;

  TrackedFlag() = default;
  TrackedFlag(const TrackedBool& flag) noexcept
      : value(flag.value), value_as_read(flag.value_as_read), present(flag.present) {}
  operator TrackedBool() const noexcept { return TrackedBool{value, value_as_read, present}; }
};
inline bool changed(const TrackedFlag& flag) { return flag.value != flag.value_as_read; }

struct TrackedDecimal {
  double value = 0.0;
  bool present = false;
  std::optional<std::string> text_as_read;
};

// Whether a tracked value is as a record without its key has it: empty or zero, as read too,
// and not stored.
inline bool is_unset(const TrackedText& text) {
  return text.value.empty() && text.value_as_read.empty() && !text.present && !text.utf8_present &&
         !text.plain_present;
}
inline bool is_unset(const TrackedInteger& field) { return field.value == 0 && field.value_as_read == 0 && !field.present; }
inline bool is_unset(const TrackedBool& field) { return !field.value && !field.value_as_read && !field.present; }

// A value a new record starts with: the same as read, and not stored yet.
inline TrackedInteger authored_integer(std::int64_t value) { return TrackedInteger{value, value, false}; }
inline TrackedBool authored_flag(bool value) { return TrackedBool{value, value, false}; }

// The flag inverted, value and value as read, for a key stored in the negative ("Not...").
inline TrackedBool negated(const TrackedBool& flag) { return TrackedBool{!flag.value, !flag.value_as_read, flag.present}; }

// The area colour new filled records start with (silver, 0xC0C0C0).
inline constexpr std::uint32_t kSilverAreaColor = 12632256;

// A colour that may be absent, in five bytes at an alignment of one: used as an optional colour
// is, without the optional's three bytes of padding, so that a tracked colour takes ten bytes
// and two of them pack beside the flags of a record.
class OptionalColor {
 public:
  constexpr OptionalColor() noexcept = default;
  constexpr OptionalColor(std::nullopt_t) noexcept {}
  constexpr OptionalColor(std::uint32_t value) noexcept { assign(value); }
  constexpr OptionalColor(const std::optional<std::uint32_t>& value) noexcept {
    if (value) assign(*value);
  }

  constexpr bool has_value() const noexcept { return present_; }
  constexpr explicit operator bool() const noexcept { return present_; }
  // The colour; only when there is one.
  constexpr std::uint32_t operator*() const noexcept {
    return static_cast<std::uint32_t>(bytes_[0]) | static_cast<std::uint32_t>(bytes_[1]) << 8 |
           static_cast<std::uint32_t>(bytes_[2]) << 16 | static_cast<std::uint32_t>(bytes_[3]) << 24;
  }
  constexpr std::uint32_t value_or(std::uint32_t fallback) const noexcept { return present_ ? **this : fallback; }
  constexpr void reset() noexcept { *this = OptionalColor(); }

  // Equal when both are absent or both hold the same colour.
  friend constexpr bool operator==(const OptionalColor& a, const OptionalColor& b) noexcept {
    return a.present_ == b.present_ && (!a.present_ || *a == *b);
  }
  friend constexpr bool operator==(const OptionalColor& a, std::uint32_t b) noexcept { return a.present_ && *a == b; }

 private:
  constexpr void assign(std::uint32_t value) noexcept {
    for (std::uint8_t& byte : bytes_) {
      byte = static_cast<std::uint8_t>(value);
      value >>= 8;
    }
    present_ = true;
  }

  std::uint8_t bytes_[4] = {};
  bool present_ = false;
};
std::ostream& operator<<(std::ostream& out, const OptionalColor& color);

struct TrackedColor {
  OptionalColor value;
  OptionalColor value_as_read;
};
static_assert(sizeof(TrackedColor) == 10 && alignof(TrackedColor) == 1);

inline bool changed(const TrackedBool& f) { return f.value != f.value_as_read; }
inline bool changed(const TrackedText& f) { return f.value != f.value_as_read; }
inline bool changed(const TrackedColor& f) { return f.value != f.value_as_read; }

}  // namespace norvex::sch
