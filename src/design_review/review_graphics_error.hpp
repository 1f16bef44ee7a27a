#pragma once

#include <expected>
#include <memory>
#include <string>
#include <variant>

#include "core/carried_error.hpp"
#include "core/special_members.hpp"
#include "design/errors.hpp"
#include "multiboard/system/system_errors.hpp"
#include "prepared_graphics/errors.hpp"

namespace norvex::design_review {

// Making (one constructor for each alternative), copying, moving and destroying the error are
// defined once, in review_graphics_error.cpp, so that its variant is not instantiated again in
// every user.

// The graphics of a design-review bundle: of its Design, of its System, or of anything else
// the bundle needs around them.
struct ReviewGraphicsError {
  struct Design {
    prepared_graphics::SchematicGraphicsError error;
  };
  struct System {
    multiboard::system::SystemGraphicsError error;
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

template <class T>
using ReviewGraphicsResult = std::expected<T, ReviewGraphicsError>;

}  // namespace norvex::design_review
