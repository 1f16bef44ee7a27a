#pragma once

#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "design/project_file.hpp"

namespace norvex::design::internal::project {

// Fills the project's two document lists from its sections: `numbered_documents` from the
// sections named exactly Document1, Document2, ... and the device sheets (the first value of a
// key wins, the first document of an identity stays), `documents` from every section whose
// header begins with "[Document" read over the canonical lines (the last value of a key wins,
// a later document of an identity replaces an earlier one in place), then the numbered ones it
// lacks: every command's sheets and boards, so what either reading finds, all see. The texts
// are views into `storage`, the project's own, which also keeps the texts they make.
DesignResult<void> build_project_documents(PrjPcbProject& project, PrjPcbProject::Storage& storage);

// True when the document has a normalized path whose text after its last "." is the six-letter
// word, ASCII case ignored.
bool document_has_extension(const ProjectDocument& document, std::string_view word);

std::vector<const ProjectDocument*> numbered_schdoc_documents(const PrjPcbProject& project);

}  // namespace norvex::design::internal::project
