/*
 * Renders a failed source export in three ways: a sentence for people, a structured form and an
 * optional cause. All three read the variant kind, which each converting constructor fills by
 * moving its argument in. Schematic and Contract wrap an inner error and pass the rendering on to
 * it, while the other three alternatives are rendered here.
 */
#include "design/errors.hpp"

#include <utility>

#include "core/error_text.hpp"
#include "core/overloaded.hpp"
#include "core/special_members.hpp"

namespace norvex::design::internal::compile_errors {

SourceExportError::SourceExportError(UnavailableOwnership error) : kind(std::move(error)) {}
SourceExportError::SourceExportError(UnknownDocument error) : kind(std::move(error)) {}
SourceExportError::SourceExportError(AmbiguousDocument error) : kind(std::move(error)) {}
SourceExportError::SourceExportError(Schematic error) : kind(std::move(error)) {}
SourceExportError::SourceExportError(Contract error) : kind(std::move(error)) {}
NORVEX_DEFAULT_COPY_MOVE(SourceExportError);

std::string SourceExportError::message() const {
  // std::visit needs a handler for every alternative and one return type for them all, so the bare
  // literal is wrapped in std::string, and a new alternative will not compile until it is handled
  // here and in structured().
  return std::visit(
      core::Overloaded{
          [](const UnavailableOwnership&) { return std::string("schematic source export requires an owned file preparation"); },
          [](const UnknownDocument& v) { return "schematic source document is not registered: " + v.document_path; },
          [](const AmbiguousDocument& v) { return "schematic source document has multiple registrations: " + v.document_path; },
          [](const Schematic& v) { return v.error.message(); },
          [](const Contract& v) { return v.error.message(); }},
      kind);
}

std::string SourceExportError::structured() const {
  return std::visit(
      core::Overloaded{
          [](const UnavailableOwnership&) { return std::string("UnavailableOwnership"); },
          [](const UnknownDocument& v) {
            return core::StructuredForm("UnknownDocument").text("document_path", v.document_path).str();
          },
          [](const AmbiguousDocument& v) {
            return core::StructuredForm("AmbiguousDocument").text("document_path", v.document_path).str();
          },
          [](const Schematic& v) { return core::tuple_form("Schematic", v.error.structured()); },
          [](const Contract& v) { return core::tuple_form("Contract", v.error.structured()); }},
      kind);
}

// Unlike the visits above, this chain gets no compile-time check: a new alternative that wraps an
// error would fall through to std::nullopt. The text is the inner error's own, without the
// Schematic or Contract wrapper that structured() puts round it.
std::optional<std::string> SourceExportError::cause() const {
  if (const auto* schematic = std::get_if<Schematic>(&kind)) return schematic->error.structured();
  if (const auto* contract = std::get_if<Contract>(&kind)) return contract->error.structured();
  return std::nullopt;
}

}  // namespace norvex::design::internal::compile_errors
