#pragma once

// The one failure of the native import and of every step it calls: the variants of a source
// render failure, with a slot wherever a record is refused. Reasons are fixed texts of the
// program, never formatted, so a failure costs no allocation and compares byte for byte.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/svg/svg_render_error.hpp"

namespace norvex::schematic::source_document {

struct NativeImportError {
  struct MissingPreparedFact {
    PreparedFact fact = PreparedFact::ModifiedTime;
  };
  struct InvalidSource {
    std::string_view reason;
  };
  struct InvalidOptions {
    std::string_view reason;
  };
  struct Limit {
    std::string_view reason;
  };
  struct InvalidGeometry {
    std::string_view reason;
  };
  struct Svg {
    svg::SvgRenderError error;
  };
  // A failure of a resource backend (an image decoder, a font file): its Limit keeps a fixed
  // reason, the other two the backend's own text.
  struct Resource {
    struct Limit {
      std::string_view reason;
    };
    struct InvalidSource {
      std::string reason;
    };
    struct Backend {
      std::string reason;
    };
    std::variant<Limit, InvalidSource, Backend> kind;
  };
  // A record whose content or placement cannot be drawn exactly.
  struct UnsupportedAppearance {
    std::uint64_t slot = 0;
    std::string_view reason;
  };

  std::variant<MissingPreparedFact, InvalidSource, InvalidOptions, Limit, InvalidGeometry, Svg, Resource,
               UnsupportedAppearance>
      kind;

  // Making, copying, moving and destroying the error are defined once, in native_import_error.cpp:
  // every import step returns it, and each source that made these inline would instantiate and
  // emit the variant's machinery for all its alternatives again.
  NativeImportError(MissingPreparedFact error);
  NativeImportError(InvalidSource error);
  NativeImportError(InvalidOptions error);
  NativeImportError(Limit error);
  NativeImportError(InvalidGeometry error);
  NativeImportError(Svg error);
  NativeImportError(Resource error);
  NativeImportError(UnsupportedAppearance error);
  NativeImportError(const NativeImportError& other);
  NativeImportError(NativeImportError&& other) noexcept;
  NativeImportError& operator=(const NativeImportError& other);
  NativeImportError& operator=(NativeImportError&& other) noexcept;
  ~NativeImportError();

  static NativeImportError invalid_source(std::string_view reason) { return {InvalidSource{reason}}; }
  static NativeImportError invalid_options(std::string_view reason) { return {InvalidOptions{reason}}; }
  static NativeImportError limit(std::string_view reason) { return {Limit{reason}}; }
  static NativeImportError invalid_geometry(std::string_view reason) { return {InvalidGeometry{reason}}; }
  static NativeImportError unsupported(std::uint64_t slot, std::string_view reason) {
    return {UnsupportedAppearance{slot, reason}};
  }

  // The refused slot and reason of an UnsupportedAppearance failure; null for any other.
  const UnsupportedAppearance* appearance() const { return std::get_if<UnsupportedAppearance>(&kind); }
  // The reason text of every variant that has a fixed one (empty for MissingPreparedFact, Svg
  // and the two resource variants that carry a backend's text).
  std::string_view reason() const;

  // "native import error: " and the structured form.
  std::string message() const;
  std::string structured() const;
};

template <class T = void>
using NativeImportResult = std::expected<T, NativeImportError>;

// The caller's conversion, variant to variant of the same name; a resource failure becomes the
// render failure of its kind (Limit, ResourceInvalidSource, ResourceBackend).
SourceRenderError to_source_render_error(NativeImportError error);

// The inverse, for the steps of the import that call services failing with a render failure
// (the font registry, the sheet geometry): every variant comes back as the one of its name.
NativeImportError from_source_render_error(SourceRenderError error);

// A render result as the import's result, its failure through from_source_render_error.
template <class T>
NativeImportResult<T> from_render_result(std::expected<T, SourceRenderError> result) {
  if (!result) return std::unexpected(from_source_render_error(std::move(result.error())));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

// The import's budget failure, shared by every per-slot table.
inline constexpr std::string_view kAllocationLimit = "native_document_allocation_limit";

}  // namespace norvex::schematic::source_document
