#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "design/design_error.hpp"
#include "design/project/design_limits.hpp"

namespace norvex::design::identity {

// The one byte sequence written for a JSON value, so that equal values give equal bytes and a
// digest of them is the same on every run and machine: no white space, object members in
// ascending byte order of their names, every character outside printable ASCII escaped as
// \uXXXX (so the text is pure ASCII), integers in decimal and doubles in a fixed layout (1.0,
// 0.0001, 1e-05, 1e+16). The text is measured first and written into a buffer of exactly that
// length. Every value carries its depth, the root 0 and each element or member value one
// deeper than its container; a depth above the limit fails.

inline constexpr std::string_view kGraphIdentityPhase = "graph_identity";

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

// The measuring pass: the length of the canonical text, without building it.
class CanonicalByteCounter {
 public:
  explicit CanonicalByteCounter(std::uint64_t depth_limit) : depth_limit_(depth_limit) {}

  DesignResult<void> measure_value(const core::JsonValue& value, std::uint64_t depth);
  DesignResult<void> measure_string(std::string_view text);
  DesignResult<void> add(std::uint64_t bytes);

  std::uint64_t byte_count() const { return byte_count_; }

 private:
  std::uint64_t byte_count_ = 0;
  std::uint64_t depth_limit_;
};

// Appends the text's canonical string literal, quotes included, without a test of room: for a
// writer that has admitted the measured length of all it appends.
void append_string_literal(std::string& out, std::string_view text);

// The writing pass, into a buffer the caller reserved at the measured length; no append may
// pass it, and the finished text must have exactly that length.
class CanonicalJsonWriter {
 public:
  CanonicalJsonWriter(std::string buffer, std::uint64_t admitted_bytes, std::uint64_t depth_limit)
      : text_(std::move(buffer)), admitted_bytes_(admitted_bytes), depth_limit_(depth_limit) {}

  DesignResult<void> write_value(const core::JsonValue& value, std::uint64_t depth);
  DesignResult<void> write_string(std::string_view text);
  // Appends bytes that the caller knows need no escaping (punctuation, a text already canonical).
  DesignResult<void> write_raw(std::string_view bytes);
  DesignResult<std::string> finish() &&;

 private:
  std::string text_;
  std::uint64_t admitted_bytes_;
  std::uint64_t depth_limit_;
};

// The canonical text of a value, held to the limits: its depth to json_recursion_depth, its
// length to generated_string_bytes, total_generated_string_bytes and json_output_bytes.
DesignResult<std::string> render_canonical_json(const core::JsonValue& value, const project::DesignLimits& limits);

// An empty text with room for exactly `length` bytes (AllocationFailed "generated_string_bytes").
DesignResult<std::string> reserve_canonical_text(std::uint64_t length);

}  // namespace norvex::design::identity
