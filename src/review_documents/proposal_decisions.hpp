#pragma once

// The decisions of a rename proposal as read: for a net occurrence the name it is to take (or
// null), for an authored field what is to happen to it and its new value (or null). The readers
// take every combination of action and value; what a decision may say is judged after reading.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json_read/row_reader.hpp"
#include "design/compiled_view/queries/query_rows.hpp"
#include "design/json_output/source_key_types.hpp"
#include "review_documents/field_explanations.hpp"
#include "review_documents/review_words.hpp"

namespace norvex::review_documents {

enum class FieldDecisionAction : std::uint8_t { Undecided, Retain, Rename };
inline constexpr std::string_view kFieldDecisionActionNames[] = {"undecided", "retain", "rename"};

struct NetDecision {
  design::json_output::NetOccurrence target;
  std::optional<std::string> new_name;  // null for no new name
  bool operator==(const NetDecision&) const = default;
};

struct FieldDecision {
  design::compiled_view::FieldKey key;
  FieldDecisionAction action = FieldDecisionAction::Undecided;
  std::optional<std::string> new_value;  // null for no new value
  bool operator==(const FieldDecision&) const = default;
};

}  // namespace norvex::review_documents

namespace norvex::core::json_read {

template <>
struct JsonEnum<rd::FieldDecisionAction> {
  static constexpr std::span<const std::string_view> names = rd::kFieldDecisionActionNames;
};

template <>
struct JsonRow<rd::NetDecision> {
  static constexpr std::string_view kMembers[] = {"target", "new_name"};
  static constexpr RowShape shape{"NetDecision", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, rd::NetDecision& r, ReadContext& ctx) {
    return i == 0 ? read_value(in, r.target, ctx) : rd::read_text_or_null(in, r.new_name, ctx);
  }
};

template <>
struct JsonRow<rd::FieldDecision> {
  static constexpr std::string_view kMembers[] = {"key", "action", "new_value"};
  static constexpr RowShape shape{"FieldDecision", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, rd::FieldDecision& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.key, ctx);
      case 1: return read_value(in, r.action, ctx);
      default: return rd::read_text_or_null(in, r.new_value, ctx);
    }
  }
};

}  // namespace norvex::core::json_read
