#pragma once

#include "sch/sch_error.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::sch::schdoc {

// Turns owner handles and child order back into OwnerIndex, OwnerIndexAdditionalList and
// IndexInSheet, refreshes the sheet's fonts and owner references, and rebuilds the image
// storage when it is flagged. Callers commit copies: a failure leaves the copy partly updated.
SchResult<void> commit_authoring_state(SchDocument& document);

// Builds the streams exactly as the writer would and reads them back.
SchResult<void> verify_authoring_readback(const SchDocument& document);

}  // namespace norvex::sch::schdoc
