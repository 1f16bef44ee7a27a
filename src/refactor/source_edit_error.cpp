#include "refactor/source_edit_error.hpp"

#include <utility>

#include "core/error_text.hpp"
#include "core/overloaded.hpp"
#include "core/special_members.hpp"

namespace norvex::refactor {

SourceEditError::SourceEditError(InvalidSelector error) : kind(std::move(error)) {}
SourceEditError::SourceEditError(Preparation error) : kind(std::move(error)) {}
SourceEditError::SourceEditError(Document error) : kind(std::move(error)) {}
NORVEX_DEFAULT_COPY_MOVE(SourceEditError);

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

}  // namespace norvex::refactor
