#pragma once

// After the edited project has been compiled again, every reviewed field edit must have
// landed: its field found exactly once, in its own document, with exactly the decided value.
// Facts no edit names are not examined, and the old value plays no part.

#include <expected>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "refactor/authored_field_fact.hpp"
#include "refactor/field_map_plan.hpp"
#include "refactor/refactor_error.hpp"

namespace norvex::refactor {

// The edits of each document, keyed by the document's path relative to the root folder.
using ReviewedFieldIntent = std::map<std::string, std::vector<FieldEdit>, std::less<>>;

// The canonical path of a document named relative to a root folder; the file must exist.
platform::IoResult<std::filesystem::path> next_canonical_document_path(const std::filesystem::path& root,
                                                                       std::string_view relative);

// Success, the refusal "Compiled authored field readback differs from reviewed intent", or the
// file system's error for a document path (of a fact or of the intent) that does not resolve.
std::expected<void, RefactorError> verify_authored_field_readback(std::span<const AuthoredFieldFact> facts,
                                                                  const std::filesystem::path& root,
                                                                  const ReviewedFieldIntent& intent);

}  // namespace norvex::refactor
