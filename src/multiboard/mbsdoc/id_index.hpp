#pragma once

// The finished logical model of a document: its id scope, two reading passes (one that only
// registers ids, one that resolves every reference against them), the id collisions the suite
// refuses or tolerates, the entry of each pin, the id maps and the check that every pin pair
// joins pins on the sides of the entries it connects.

#include <optional>
#include <string>

#include "multiboard/diagnostics/diagnostics.hpp"
#include "multiboard/mbsdoc/json/lenient_value.hpp"
#include "multiboard/mbsdoc/logical_model.hpp"

namespace norvex::multiboard::mbsdoc {

LogicalGraph index_logical_document(const LenientJsonObject& root, MbsDocDiagnosticSink& sink,
                                    const std::optional<std::string>& document_name);

// The last non-empty text among the root members named uniqueId (ASCII case ignored).
std::optional<std::string> json_unique_id(const LenientJsonObject& root);

}  // namespace norvex::multiboard::mbsdoc
