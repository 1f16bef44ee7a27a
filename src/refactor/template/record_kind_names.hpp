#pragma once

// The name a rename template gives the kind of a read-only naming selector: the record kind of
// its source locator exactly as the JSON documents write it in a locator ("net_label",
// "harness_entry"), taken from that very writer so the two never disagree.

#include <expected>
#include <string>

#include "design/json_documents.hpp"
#include "refactor/refactor_error.hpp"

namespace norvex::refactor::template_output {

// Either locator form gives the name of its record kind; a kind whose JSON form were anything
// but a plain string: "Naming record kind has no string representation".
std::expected<std::string, RefactorError> locator_record_kind_name(
    const design::OwnedSourceLocator& locator);

}  // namespace norvex::refactor::template_output
