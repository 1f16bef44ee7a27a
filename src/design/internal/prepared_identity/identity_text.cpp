#include "design/internal/prepared_identity/identity_text.hpp"


namespace norvex::design::internal::prepared_identity {

std::string canonical_identity_text(const core::JsonValue& value) {
  DesignIdentityText writer;
  writer.value(value);  // the prepared design's form holds no limit and never refuses
  return std::move(writer).take();
}

namespace {

// The text ["tag","scope","kind",value] up to its value.
std::string identity_text_beginning(std::string_view kind) {
  DesignIdentityText text;
  text.open_array().string(kIdentityTag).string(kIdentityScope).string(kind).raw(",");
  return std::move(text).take();
}

}  // namespace

KindIdentities::KindIdentities(std::string_view kind)
    : beginning_(core::kUrlNamespace, identity_text_beginning(kind)) {}

std::string KindIdentities::uuid_of_text(std::string_view canonical_value) const {
  // The value and the closing bracket go to the digest as pieces, with no joined text of their own.
  const std::string_view rest[] = {canonical_value, "]"};
  return core::format_uuid_hyphenated(beginning_.uuid_of(rest), false);
}

std::string design_identity_uuid_of_text(std::string_view kind, std::string_view canonical_value) {
  return KindIdentities(kind).uuid_of_text(canonical_value);
}

std::string design_identity_uuid(std::string_view kind, const core::JsonValue& value) {
  return design_identity_uuid_of_text(kind, canonical_identity_text(value));
}

}  // namespace norvex::design::internal::prepared_identity
