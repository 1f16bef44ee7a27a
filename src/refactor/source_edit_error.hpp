#pragma once

#include <expected>
#include <memory>
#include <string>
#include <variant>

#include "core/special_members.hpp"
#include "design/errors.hpp"
#include "sch/sch_error.hpp"

namespace norvex::refactor {

// Making (one constructor for each alternative), copying, moving and destroying the error are
// defined once, in source_edit_error.cpp, so that its variant is not instantiated again in every
// user.

// The selection and editing of schematic sources by a rename: a selector that names nothing
// it can edit, a design that could not be prepared, a document that could not be edited.
struct SourceEditError {
  struct InvalidSelector {
    std::string text;
  };
  struct Preparation {
    std::shared_ptr<const design::DesignError> error;
  };
  struct Document {
    std::shared_ptr<const sch::SchError> error;
  };
  std::variant<InvalidSelector, Preparation, Document> kind;

  SourceEditError(InvalidSelector error);
  SourceEditError(Preparation error);
  SourceEditError(Document error);
  NORVEX_DECLARE_COPY_MOVE(SourceEditError);

  static SourceEditError preparation(design::DesignError error) {
    return {Preparation{std::make_shared<const design::DesignError>(std::move(error))}};
  }
  static SourceEditError document(sch::SchError error) {
    return {Document{std::make_shared<const sch::SchError>(std::move(error))}};
  }

  std::string message() const;
  std::string structured() const;
};

template <class T>
using SourceEditResult = std::expected<T, SourceEditError>;

}  // namespace norvex::refactor
