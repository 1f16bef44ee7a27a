#pragma once

// The words and small readers every review document shares: the schema word of each document
// (a one-word enumeration, so it reads as the string or as the one-member object holding null),
// the nonempty text of an observation's reason, and the text-or-null members of the proposal and
// template records (null is no value; anything but a string or null is refused as a string would
// refuse it, unlike the nullable wrappers, whose failure names the wrapper).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/json_read/row_reader.hpp"

namespace norvex::review_documents {

inline constexpr std::string_view kRenameProposalA0Schema = "norvex_skelder.rename_proposal.a0";
inline constexpr std::string_view kNamingReviewA0Schema = "norvex_skelder.naming_review.a0";
inline constexpr std::string_view kSystemRenameTemplateA0Schema = "norvex_skelder.system_rename_template.a0";

// Each schema word as an enumeration of its one value: the document's member "schema" holds it
// and nothing of it is kept. The words of the compiled view's answers are design's, beside them.
enum class RenameProposalA0Schema : std::uint8_t { A0 };
enum class NamingReviewA0Schema : std::uint8_t { A0 };
enum class SystemRenameTemplateA0Schema : std::uint8_t { A0 };

inline constexpr std::string_view kNonemptyStringRequired = "string must be nonempty";
// The refusal of a member that must hold at least one character, as a described row checks it.
constexpr std::string_view refuse_empty_text(const std::string& text) {
  return text.empty() ? kNonemptyStringRequired : std::string_view();
}

}  // namespace norvex::review_documents

namespace norvex::core::json_read {

namespace rd = review_documents;

template <>
struct JsonEnum<rd::RenameProposalA0Schema> {
  static constexpr std::string_view kNames[] = {rd::kRenameProposalA0Schema};
  static constexpr std::span<const std::string_view> names = kNames;
};
template <>
struct JsonEnum<rd::NamingReviewA0Schema> {
  static constexpr std::string_view kNames[] = {rd::kNamingReviewA0Schema};
  static constexpr std::span<const std::string_view> names = kNames;
};
template <>
struct JsonEnum<rd::SystemRenameTemplateA0Schema> {
  static constexpr std::string_view kNames[] = {rd::kSystemRenameTemplateA0Schema};
  static constexpr std::span<const std::string_view> names = kNames;
};

}  // namespace norvex::core::json_read

namespace norvex::review_documents {

using core::json_read::ReadContext;

// The schema member of a document: its one word, nothing kept.
template <class Schema, class In>
bool read_schema(In& in, ReadContext& ctx) {
  Schema word{};
  return core::json_read::read_value(in, word, ctx);
}

// A JSON string that holds at least one character.
template <class In>
bool deserialize_nonempty_string(In& in, std::string& out, ReadContext& ctx) {
  if (!core::json_read::read_text(in, out, ctx)) return false;
  if (out.empty()) return ctx.fail_text(kNonemptyStringRequired);
  return true;
}

// A string, or null for no value.
template <class In>
bool read_text_or_null(In& in, std::optional<std::string>& out, ReadContext& ctx) {
  if constexpr (std::is_same_v<std::remove_cvref_t<In>, core::JsonTextReader>) {
    core::JsonValueKind kind;
    if (!in.peek_kind(kind)) return false;
    if (kind == core::JsonValueKind::Null) {
      out.reset();
      return in.read_null();
    }
  } else if (in.is_null()) {
    out.reset();
    return true;
  }
  return core::json_read::read_text(in, out.emplace(), ctx);
}

// The nullable wrappers of the explanations, each failing with its own name.
template <class In>
bool read_nullable_text(In& in, std::optional<std::string>& out, ReadContext& ctx) {
  return core::json_read::read_nullable_text(in, out, "NullableText", ctx);
}
template <class In>
bool read_nullable_name(In& in, std::optional<std::string>& out, ReadContext& ctx) {
  return core::json_read::read_nullable_text(in, out, "NullableName", ctx);
}
template <class In>
bool read_nullable_identity(In& in, std::optional<std::string>& out, ReadContext& ctx) {
  return core::json_read::read_nullable_text(in, out, "NullableIdentity", ctx);
}

}  // namespace norvex::review_documents
