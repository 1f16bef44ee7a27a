#pragma once

#include <expected>
#include <memory>
#include <string>
#include <variant>

#include "core/carried_error.hpp"
#include "core/special_members.hpp"
#include "design/compile_errors/product_errors.hpp"
#include "design/compile_errors/system_errors.hpp"
#include "design/design_error.hpp"
#include "sch/sch_error.hpp"

namespace norvex::design::compile_errors {

// Making (one constructor for each alternative), copying, moving and destroying each error are
// defined once, in review_errors.cpp, so that its variant is not instantiated again in every user.

// The graphics of a design-review bundle: of its Design, of its System, or of anything else
// the bundle needs around them.
struct ReviewGraphicsError {
  struct Design {
    SchematicGraphicsError error;
  };
  struct System {
    SystemGraphicsError error;
  };
  struct Context {
    std::shared_ptr<const core::CarriedError> error;
  };
  std::variant<Design, System, Context> kind;

  ReviewGraphicsError(Design error);
  ReviewGraphicsError(System error);
  ReviewGraphicsError(Context error);
  NORVEX_DECLARE_COPY_MOVE(ReviewGraphicsError);

  template <class Error>
  static ReviewGraphicsError context(const Error& error) {
    return {Context{std::make_shared<const core::CarriedError>(core::CarriedError::of(error))}};
  }

  std::string message() const;
  std::string structured() const;
};

// The selection and editing of schematic sources by a rename: a selector that names nothing
// it can edit, a design that could not be prepared, a document that could not be edited.
struct SourceEditError {
  struct InvalidSelector {
    std::string text;
  };
  struct Preparation {
    std::shared_ptr<const DesignError> error;
  };
  struct Document {
    std::shared_ptr<const sch::SchError> error;
  };
  std::variant<InvalidSelector, Preparation, Document> kind;

  SourceEditError(InvalidSelector error);
  SourceEditError(Preparation error);
  SourceEditError(Document error);
  NORVEX_DECLARE_COPY_MOVE(SourceEditError);

  static SourceEditError preparation(DesignError error) {
    return {Preparation{std::make_shared<const DesignError>(std::move(error))}};
  }
  static SourceEditError document(sch::SchError error) {
    return {Document{std::make_shared<const sch::SchError>(std::move(error))}};
  }

  std::string message() const;
  std::string structured() const;
};

template <class T>
using ReviewGraphicsResult = std::expected<T, ReviewGraphicsError>;
template <class T>
using SourceEditResult = std::expected<T, SourceEditError>;

}  // namespace norvex::design::compile_errors
