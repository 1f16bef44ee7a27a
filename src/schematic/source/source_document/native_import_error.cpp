#include "schematic/source/source_document/native_import_error.hpp"

#include <utility>

#include "core/error_text.hpp"
#include "core/overloaded.hpp"

namespace norvex::schematic::source_document {

NativeImportError::NativeImportError(MissingPreparedFact error) : kind(std::move(error)) {}
NativeImportError::NativeImportError(InvalidSource error) : kind(std::move(error)) {}
NativeImportError::NativeImportError(InvalidOptions error) : kind(std::move(error)) {}
NativeImportError::NativeImportError(Limit error) : kind(std::move(error)) {}
NativeImportError::NativeImportError(InvalidGeometry error) : kind(std::move(error)) {}
NativeImportError::NativeImportError(Svg error) : kind(std::move(error)) {}
NativeImportError::NativeImportError(Resource error) : kind(std::move(error)) {}
NativeImportError::NativeImportError(UnsupportedAppearance error) : kind(std::move(error)) {}
NativeImportError::NativeImportError(const NativeImportError& other) = default;
NativeImportError::NativeImportError(NativeImportError&& other) noexcept = default;
NativeImportError& NativeImportError::operator=(const NativeImportError& other) = default;
NativeImportError& NativeImportError::operator=(NativeImportError&& other) noexcept = default;
NativeImportError::~NativeImportError() = default;

namespace {

std::string with_reason(std::string_view name, std::string_view reason) {
  return core::StructuredForm(name).text("reason", reason).str();
}

}  // namespace

std::string_view NativeImportError::reason() const {
  return std::visit(core::Overloaded{
                        [](const MissingPreparedFact&) { return std::string_view(); },
                        [](const Svg&) { return std::string_view(); },
                        [](const Resource& e) {
                          const auto* limit = std::get_if<Resource::Limit>(&e.kind);
                          return limit != nullptr ? limit->reason : std::string_view();
                        },
                        [](const auto& e) { return e.reason; },
                    },
                    kind);
}

std::string NativeImportError::message() const { return "native import error: " + structured(); }

std::string NativeImportError::structured() const {
  return std::visit(
      core::Overloaded{
          [](const MissingPreparedFact&) { return core::tuple_form("MissingPreparedFact", "ModifiedTime"); },
          [](const InvalidSource& e) { return with_reason("InvalidSource", e.reason); },
          [](const InvalidOptions& e) { return with_reason("InvalidOptions", e.reason); },
          [](const Limit& e) { return with_reason("Limit", e.reason); },
          [](const InvalidGeometry& e) { return with_reason("InvalidGeometry", e.reason); },
          [](const Svg& e) { return core::tuple_form("Svg", e.error.structured()); },
          [](const Resource& e) {
            return std::visit(core::Overloaded{
                                  [](const Resource::Limit& r) { return with_reason("ResourceLimit", r.reason); },
                                  [](const Resource::InvalidSource& r) {
                                    return with_reason("ResourceInvalidSource", r.reason);
                                  },
                                  [](const Resource::Backend& r) { return with_reason("ResourceBackend", r.reason); },
                              },
                              e.kind);
          },
          [](const UnsupportedAppearance& e) {
            return core::StructuredForm("UnsupportedAppearance").number("slot", e.slot).text("reason", e.reason).str();
          },
      },
      kind);
}

SourceRenderError to_source_render_error(NativeImportError error) {
  using R = SourceRenderError;
  return std::visit(
      core::Overloaded{
          [](NativeImportError::MissingPreparedFact& e) { return R{R::MissingPreparedFact{e.fact}}; },
          [](NativeImportError::InvalidSource& e) { return R{R::InvalidSource{e.reason}}; },
          [](NativeImportError::InvalidOptions& e) { return R{R::InvalidOptions{e.reason}}; },
          [](NativeImportError::Limit& e) { return R{R::Limit{e.reason}}; },
          [](NativeImportError::InvalidGeometry& e) { return R{R::InvalidGeometry{e.reason}}; },
          [](NativeImportError::Svg& e) { return R{R::Svg{std::move(e.error)}}; },
          [](NativeImportError::Resource& e) {
            return std::visit(core::Overloaded{
                                  [](NativeImportError::Resource::Limit& r) { return R{R::Limit{r.reason}}; },
                                  [](NativeImportError::Resource::InvalidSource& r) {
                                    return R{R::ResourceInvalidSource{std::move(r.reason)}};
                                  },
                                  [](NativeImportError::Resource::Backend& r) {
                                    return R{R::ResourceBackend{std::move(r.reason)}};
                                  },
                              },
                              e.kind);
          },
          [](NativeImportError::UnsupportedAppearance& e) { return R{R::UnsupportedAppearance{e.slot, e.reason}}; },
      },
      error.kind);
}

NativeImportError from_source_render_error(SourceRenderError error) {
  using R = SourceRenderError;
  using E = NativeImportError;
  return std::visit(core::Overloaded{
                        [](R::MissingPreparedFact& e) { return E{E::MissingPreparedFact{e.fact}}; },
                        [](R::InvalidSource& e) { return E{E::InvalidSource{e.reason}}; },
                        [](R::InvalidOptions& e) { return E{E::InvalidOptions{e.reason}}; },
                        [](R::Limit& e) { return E{E::Limit{e.reason}}; },
                        [](R::InvalidGeometry& e) { return E{E::InvalidGeometry{e.reason}}; },
                        [](R::UnsupportedAppearance& e) { return E{E::UnsupportedAppearance{e.slot, e.reason}}; },
                        [](R::Svg& e) { return E{E::Svg{std::move(e.error)}}; },
                        [](R::ResourceInvalidSource& e) {
                          return E{E::Resource{E::Resource::InvalidSource{std::move(e.reason)}}};
                        },
                        [](R::ResourceBackend& e) { return E{E::Resource{E::Resource::Backend{std::move(e.reason)}}}; },
                    },
                    error.kind);
}

}  // namespace norvex::schematic::source_document
