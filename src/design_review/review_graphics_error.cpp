/*
 * Holds the out-of-line members of the bundle's graphics error: one constructor for each
 * alternative, and two visits that turn whichever alternative is held into text. Design and System
 * ask their carried error for it, while Context reads strings already stored.
 */
#include "design_review/review_graphics_error.hpp"

#include <utility>

#include "core/error_text.hpp"
#include "core/overloaded.hpp"
#include "core/special_members.hpp"

namespace norvex::design_review {

ReviewGraphicsError::ReviewGraphicsError(Design error) : kind(std::move(error)) {}
ReviewGraphicsError::ReviewGraphicsError(System error) : kind(std::move(error)) {}
ReviewGraphicsError::ReviewGraphicsError(Context error) : kind(std::move(error)) {}
NORVEX_DEFAULT_COPY_MOVE(ReviewGraphicsError);

// A Context must hold a non-null pointer, as context() makes it, because it is dereferenced
// unchecked here and in structured().
std::string ReviewGraphicsError::message() const {
  return std::visit(core::Overloaded{[](const Design& v) { return v.error.message(); },
                                     [](const System& v) { return v.error.message(); },
                                     [](const Context& v) { return v.error->message; }},
                    kind);
}

// Wraps the inner form in the alternative's name, as in "Design(UnavailableOwnership)".
std::string ReviewGraphicsError::structured() const {
  return std::visit(core::Overloaded{[](const Design& v) { return core::tuple_form("Design", v.error.structured()); },
                                     [](const System& v) { return core::tuple_form("System", v.error.structured()); },
                                     [](const Context& v) { return core::tuple_form("Context", v.error->structured); }},
                    kind);
}

}  // namespace norvex::design_review
