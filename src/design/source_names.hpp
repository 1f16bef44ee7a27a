#pragma once

// The front door of how design names its sources, kept light for the readers of other project
// kinds (a System's PrjMbd and MbsDoc) that must name design documents exactly as design does.
//
// Takes: a path or a name as a file wrote it, or a project file's bytes. Gives:
// - the one written form of a document path (`normalize_source_identity_path`) and its
//   resolution against the folder of the source that names it (`resolve_source_path`);
// - the case-insensitive key forms under a byte limit (`lowercase_with_limit`,
//   `case_fold_with_limit` and their lengths);
// - the text of a project file in the encoding its byte-order mark names
//   (`decode_project_text`);
// - `PairedConnector` and `EndpointResolution`, a child board's connector that a System pairs and
//   where its pin joins that board's nets (resolved by the prepared design's door).

#include "design/project/project_text.hpp"
#include "design/source_identity.hpp"

namespace norvex::design {

using project::decode_project_text;
using project::DecodedProjectText;
using project::ProjectTextEncoding;

}  // namespace norvex::design
