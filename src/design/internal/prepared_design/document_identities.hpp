#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "design/internal/assembly_parts/compiler.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/internal/source/loaded_design.hpp"

namespace norvex::design::internal::prepared_design {

using DocumentIdentities = std::map<std::string, std::optional<std::string>, std::less<>>;

// The unique id under which the suite knows each schematic document, by its source path as the
// row spells it: the DocumentUniqueId the project records for the document (its path matched
// ignoring case, resolved against the project's folder) when that id is not empty, else the
// UniqueID of the document's own header, else none. A later row of the same path wins.
DesignResult<DocumentIdentities> collect_document_identities(
    const std::vector<compiled_design::CompiledLogicalDocumentRow>& documents, const assembly_parts::Compiler& compiler,
    std::span<const source::SourceView> views);

}  // namespace norvex::design::internal::prepared_design
