#pragma once

// The decisions of a rename proposal as read: for a net occurrence the name it is to take (or
// null), for an authored field what is to happen to it and its new value (or null). The readers
// take every combination of action and value; what a decision may say is judged after reading.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json_read/described_rows.hpp"
#include "core/json_read/row_reader.hpp"
#include "core/json_rows/row_fields.hpp"
#include "design/json_documents.hpp"
#include "design/views.hpp"
#include "review_documents/field_explanations.hpp"
#include "review_documents/review_words.hpp"

namespace norvex::review_documents {

enum class FieldDecisionAction : std::uint8_t { Undecided, Retain, Rename };
inline constexpr std::string_view kFieldDecisionActionNames[] = {"undecided", "retain", "rename"};
constexpr const auto& value_names(core::json_rows::RowOf<FieldDecisionAction>) { return kFieldDecisionActionNames; }

struct NetDecision {
  design::NetOccurrence target;
  std::optional<std::string> new_name;  // null for no new name
  bool operator==(const NetDecision&) const = default;
};

struct FieldDecision {
  design::FieldKey key;
  FieldDecisionAction action = FieldDecisionAction::Undecided;
  std::optional<std::string> new_value;  // null for no new value
  bool operator==(const FieldDecision&) const = default;
};

constexpr auto describe(core::json_rows::RowOf<NetDecision>) {
  using namespace core::json_rows;
  return row_fields("NetDecision", field("target", &NetDecision::target),
                    null_or_kind("new_name", &NetDecision::new_name));
}

constexpr auto describe(core::json_rows::RowOf<FieldDecision>) {
  using R = FieldDecision;
  using namespace core::json_rows;
  return row_fields("FieldDecision", field("key", &R::key), field("action", &R::action),
                    null_or_kind("new_value", &R::new_value));
}

}  // namespace norvex::review_documents
