#pragma once

#include <expected>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

#include "core/special_members.hpp"
#include "design/budgets.hpp"
#include "design/errors.hpp"
#include "platform/os_error.hpp"
#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/svg/svg_render_error.hpp"

namespace norvex::prepared_graphics {

// Making (one constructor for each alternative), copying, moving and destroying the error are
// defined once, in graphics_error.cpp: every page-drawing result carries it, and each source that
// made these inline would instantiate and emit the variant's machinery again.

// Whether T is one of the alternatives of the variant V.
template <class T, class V>
inline constexpr bool kIsAlternativeOf = false;
template <class T, class... Alternatives>
inline constexpr bool kIsAlternativeOf<T, std::variant<Alternatives...>> = (std::is_same_v<T, Alternatives> || ...);

// The graphics of one schematic page of a prepared design.
struct SchematicGraphicsError {
  struct UnavailableOwnership {};
  struct UnknownPage {
    std::string realized_page_ref;
  };
  struct Relationship {
    std::string text;
  };
  struct Source {
    design::SourceExportError error;
  };
  struct Preparation {
    design::NativeCompilationError error;
  };
  struct Contract {
    design::GraphContractError error;
  };
  struct Framing {
    design::SchematicContractError error;
  };
  struct SourceEvidence {
    design::DesignError error;
  };
  // A failure the prepared design stored once and reports again to every page that asks.
  struct ProjectMetadata {
    std::shared_ptr<const design::DesignError> error;
  };
  struct SourceMetadata {
    std::string document_path;
    std::shared_ptr<const platform::IoError> source;
  };
  // A page the drawing stage does not support, and one it failed to draw: the same error,
  // told apart by where it arose.
  struct Unsupported {
    schematic::SourceRenderError error;
  };
  struct Paint {
    schematic::SourceRenderError error;
  };
  struct Svg {
    schematic::svg::SvgRenderError error;
  };
  using Kind = std::variant<UnavailableOwnership, UnknownPage, Relationship, Source, Preparation, Contract, Framing,
                            SourceEvidence, ProjectMetadata, SourceMetadata, Unsupported, Paint, Svg>;
  Kind kind;

  // One constructor for each alternative (instantiated for each in product_errors.cpp), so that
  // making an error does not make a variant; and one from the variant whole, which keeps
  // `SchematicGraphicsError{{}}` the first alternative, as it is for a plain aggregate.
  template <class Alternative>
    requires kIsAlternativeOf<Alternative, Kind>
  SchematicGraphicsError(Alternative error);
  SchematicGraphicsError(Kind error_kind);
  NORVEX_DECLARE_COPY_MOVE(SchematicGraphicsError);

  std::string message() const;
  std::string structured() const;
  // Whether the failure is the page's own: its drawing refused an appearance, met a picture it
  // cannot decode, passed a budget of the page, or made a text the SVG cannot hold. Such a page
  // goes undrawn and the others are drawn; every other failure (the prepared design, its files,
  // the review's limits) is every page's and ends the product.
  bool is_page_failure() const;
};

template <class T>
using SchematicGraphicsResult = std::expected<T, SchematicGraphicsError>;

}  // namespace norvex::prepared_graphics
