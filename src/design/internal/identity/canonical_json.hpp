#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "design/errors.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::identity {

// Canonical text: the one byte sequence written for a JSON value, so that equal values give
// equal bytes and a digest of them is the same on every run and machine. No white space, every
// character outside printable ASCII escaped as \uXXXX (so the text is pure ASCII; the escapes of
// core/json_ascii_text.hpp), integers in decimal. The identities are made in two forms, which
// part only where the form says:
//  - the graph's (kGraphIdentityForm): object members in ascending byte order of their names and
//    doubles in a fixed layout (1.0, 0.0001, 1e-05, 1e+16). Every value carries its depth, the
//    root 0 and each element or member value one deeper than its container; a depth above the
//    limit fails. Its texts are measured first and written into a buffer of exactly that length.
//  - the prepared design's (kDesignIdentityForm): members as they are stored and doubles as every
//    design product writes them (core::json_double_text: 0.00001); no limit.
// One writer, CanonicalTextWriter, makes both, over a sink that counts, fills a buffer or grows.

struct CanonicalForm {
  bool members_by_name;
  bool fixed_double_layout;
};
inline constexpr CanonicalForm kGraphIdentityForm{true, true};
inline constexpr CanonicalForm kDesignIdentityForm{false, false};

inline constexpr std::string_view kGraphIdentityPhase = "graph_identity";
inline constexpr std::uint64_t kNoDepthLimit = UINT64_MAX;

// The members of an object in ascending byte order of their names, as references. An identity
// object has a handful of members, so up to kInline of them are ordered in place and only a
// larger object takes a list of its own (a failed one is AllocationFailed {graph identity
// phase, resource, members}).
class SortedMembers {
 public:
  using Member = std::pair<std::string, core::JsonValue>;
  static constexpr std::size_t kInline = 16;

  static DesignResult<SortedMembers> of(const core::JsonValue::Object& object, std::string_view resource);
  std::span<const Member* const> members() const {
    return heap_.empty() ? std::span<const Member* const>(inline_.data(), size_) : std::span<const Member* const>(heap_);
  }

 private:
  std::array<const Member*, kInline> inline_{};
  std::vector<const Member*> heap_;
  std::size_t size_ = 0;
};

// The length of the text's canonical string literal, quotes included.
std::uint64_t string_literal_length(std::string_view text);
// Appends the text's canonical string literal, quotes included, without a test of room: for a
// writer that has admitted the measured length of all it appends.
void append_string_literal(std::string& out, std::string_view text);

// --- Sinks --------------------------------------------------------------------------------
// A sink takes the pieces that stand as they are (put) and string literals, quotes included
// (put_literal), and refuses a piece with the error it names.

// The measuring pass: the length of the text, without building it. The length does not depend
// on the order of an object's members, so they are taken as stored.
class CanonicalByteCount {
 public:
  static constexpr bool kOrderFree = true;

  DesignResult<void> put(std::string_view bytes) { return add(bytes.size()); }
  DesignResult<void> put_literal(std::string_view text);
  DesignResult<void> add(std::uint64_t bytes);
  std::uint64_t byte_count() const { return byte_count_; }

 private:
  std::uint64_t byte_count_ = 0;
};

// The writing pass, into a buffer the caller reserved at the measured length: no piece may pass
// it, and the finished text must have exactly that length.
class AdmittedText {
 public:
  AdmittedText(std::string buffer, std::uint64_t admitted_bytes)
      : text_(std::move(buffer)), admitted_bytes_(admitted_bytes) {}

  DesignResult<void> put(std::string_view bytes);
  DesignResult<void> put_literal(std::string_view text);
  // An object is put in order only when the admitted length could hold its members, so that no
  // text makes the ordering take more room than the text itself.
  DesignResult<void> admit_members(std::size_t count) const;
  DesignResult<std::string> finish() &&;

 private:
  DesignResult<void> admit(std::uint64_t piece_bytes);

  std::string text_;
  std::uint64_t admitted_bytes_;
};

// A text that grows as it is written; it never refuses. A buffer handed to it is written over,
// its room kept.
class CanonicalText {
 public:
  CanonicalText() = default;
  explicit CanonicalText(std::string room) : text_(std::move(room)) { text_.clear(); }

  DesignResult<void> put(std::string_view bytes) {
    text_.append(bytes);
    return {};
  }
  DesignResult<void> put_literal(std::string_view text) {
    append_string_literal(text_, text);
    return {};
  }
  const std::string& text() const { return text_; }
  std::string take() && { return std::move(text_); }
  void reserve(std::size_t bytes) { text_.reserve(bytes); }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};

// --- The writer ---------------------------------------------------------------------------

// Writes a canonical text of a form piece by piece into its sink. An element (a value, a
// literal, an array or a text already canonical) written inside an array that open_array opened
// follows its comma; other pieces go where the caller puts them. The first refusal is kept
// (status) and every later piece does nothing.
template <class Sink, CanonicalForm Form>
class CanonicalTextWriter {
 public:
  CanonicalTextWriter()
    requires std::default_initializable<Sink>
  = default;
  explicit CanonicalTextWriter(std::uint64_t depth_limit)
    requires std::default_initializable<Sink>
      : depth_limit_(depth_limit) {}
  CanonicalTextWriter(Sink sink, std::uint64_t depth_limit) : sink_(std::move(sink)), depth_limit_(depth_limit) {}

  // Bytes that stand as they are: punctuation, or a text the caller knows needs no escape.
  CanonicalTextWriter& raw(std::string_view bytes) {
    if (!error_) keep(sink_.put(bytes));
    return *this;
  }
  // A value at a depth.
  CanonicalTextWriter& value(const core::JsonValue& value, std::uint64_t depth = 0) {
    if (!error_) {
      element();
      write(value, depth);
    }
    return *this;
  }
  CanonicalTextWriter& string(std::string_view text) {
    if (!error_) {
      element();
      keep(sink_.put_literal(text));
    }
    return *this;
  }
  // A string whose body is already escaped (core::append_json_ascii_string_body).
  CanonicalTextWriter& escaped_string(std::string_view body) {
    if (!error_) {
      element();
      if (keep(sink_.put("\"")) && keep(sink_.put(body))) keep(sink_.put("\""));
    }
    return *this;
  }
  // An element that is already canonical text (a value written earlier).
  CanonicalTextWriter& canonical(std::string_view text) {
    if (!error_) {
      element();
      keep(sink_.put(text));
    }
    return *this;
  }
  CanonicalTextWriter& null() { return canonical("null"); }
  CanonicalTextWriter& integer(std::int64_t value);
  CanonicalTextWriter& open_array() {
    if (!error_) {
      element();
      if (keep(sink_.put("["))) filled_.push_back('0');
    }
    return *this;
  }
  CanonicalTextWriter& close_array() {
    if (!error_ && keep(sink_.put("]")) && !filled_.empty()) filled_.pop_back();
    return *this;
  }

  // The first refusal of a piece, or success.
  DesignResult<void> status() const {
    if (error_) return std::unexpected(*error_);
    return {};
  }
  Sink& sink() { return sink_; }
  const Sink& sink() const { return sink_; }
  // The sink's finished text; a caller reads status() first, as a refused piece also leaves the
  // text short.
  DesignResult<std::string> finish() &&
    requires requires(Sink s) { std::move(s).finish(); }
  {
    return std::move(sink_).finish();
  }

  // For a text that grows: what is written so far, room for more, and empty again (its room kept
  // for the next text).
  const std::string& text() const
    requires std::same_as<Sink, CanonicalText>
  {
    return sink_.text();
  }
  std::string take() &&
    requires std::same_as<Sink, CanonicalText>
  {
    return std::move(sink_).take();
  }
  void reserve(std::size_t bytes)
    requires std::same_as<Sink, CanonicalText>
  {
    sink_.reserve(bytes);
  }
  void clear()
    requires std::same_as<Sink, CanonicalText>
  {
    sink_.clear();
    filled_.clear();
  }

 private:
  bool keep(DesignResult<void> piece) {
    if (!piece) error_.emplace(std::move(piece.error()));
    return !error_;
  }
  // The comma before an element of an open array that holds one already.
  void element() {
    if (filled_.empty()) return;
    if (filled_.back() == '1') keep(sink_.put(","));
    filled_.back() = '1';
  }
  void write(const core::JsonValue& value, std::uint64_t depth);
  void write_container(const core::JsonValue& value, std::uint64_t depth);

  Sink sink_;
  std::uint64_t depth_limit_ = kNoDepthLimit;
  // Per array opened by open_array, '1' once it holds an element: a short string, so that the
  // few levels an identity nests need no allocation of their own.
  std::string filled_;
  std::optional<DesignError> error_;
};

// The writers made: the graph's measuring and writing passes, a graph text grown as it goes, and
// the prepared design's identity texts.
using GraphIdentityCounter = CanonicalTextWriter<CanonicalByteCount, kGraphIdentityForm>;
using GraphIdentityWriter = CanonicalTextWriter<AdmittedText, kGraphIdentityForm>;
using GraphIdentityText = CanonicalTextWriter<CanonicalText, kGraphIdentityForm>;
using DesignIdentityText = CanonicalTextWriter<CanonicalText, kDesignIdentityForm>;

extern template class CanonicalTextWriter<CanonicalByteCount, kGraphIdentityForm>;
extern template class CanonicalTextWriter<AdmittedText, kGraphIdentityForm>;
extern template class CanonicalTextWriter<CanonicalText, kGraphIdentityForm>;
extern template class CanonicalTextWriter<CanonicalText, kDesignIdentityForm>;

// The canonical text of a value in the graph's form, held to the limits: its depth to
// json_recursion_depth, its length to generated_string_bytes, total_generated_string_bytes and
// json_output_bytes.
DesignResult<std::string> render_canonical_json(const core::JsonValue& value, const project::DesignLimits& limits);

// An empty text with room for exactly `length` bytes (AllocationFailed "generated_string_bytes").
DesignResult<std::string> reserve_canonical_text(std::uint64_t length);

}  // namespace norvex::design::internal::identity
