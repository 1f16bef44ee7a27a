#include "design/compile_errors/review_errors.hpp"

#include <utility>

#include "core/error_text.hpp"
#include "core/overloaded.hpp"
#include "core/special_members.hpp"

namespace norvex::design::compile_errors {

ReviewGraphicsError::ReviewGraphicsError(Design error) : kind(std::move(error)) {}
ReviewGraphicsError::ReviewGraphicsError(System error) : kind(std::move(error)) {}
ReviewGraphicsError::ReviewGraphicsError(Context error) : kind(std::move(error)) {}
NORVEX_DEFAULT_COPY_MOVE(ReviewGraphicsError);

SourceEditError::SourceEditError(InvalidSelector error) : kind(std::move(error)) {}
SourceEditError::SourceEditError(Preparation error) : kind(std::move(error)) {}
SourceEditError::SourceEditError(Document error) : kind(std::move(error)) {}
NORVEX_DEFAULT_COPY_MOVE(SourceEditError);

std::string ReviewGraphicsError::message() const {
  return std::visit(core::Overloaded{[](const Design& v) { return v.error.message(); },
                                     [](const System& v) { return v.error.message(); },
                                     [](const Context& v) { return v.error->message; }},
                    kind);
}

std::string ReviewGraphicsError::structured() const {
  return std::visit(core::Overloaded{[](const Design& v) { return core::tuple_form("Design", v.error.structured()); },
                                     [](const System& v) { return core::tuple_form("System", v.error.structured()); },
                                     [](const Context& v) { return core::tuple_form("Context", v.error->structured); }},
                    kind);
}

// The two carried errors read as their structured form in the message too: a rename failure
// names the exact record or limit it stopped at.
std::string SourceEditError::message() const {
  return std::visit(core::Overloaded{[](const InvalidSelector& v) { return v.text; },
                                     [](const Preparation& v) { return v.error->structured(); },
                                     [](const Document& v) { return v.error->structured(); }},
                    kind);
}

std::string SourceEditError::structured() const {
  return std::visit(
      core::Overloaded{[](const InvalidSelector& v) { return core::tuple_form("InvalidSelector", core::quote_text(v.text)); },
                       [](const Preparation& v) { return core::tuple_form("Preparation", v.error->structured()); },
                       [](const Document& v) { return core::tuple_form("Document", v.error->structured()); }},
      kind);
}

}  // namespace norvex::design::compile_errors
