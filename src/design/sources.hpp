#pragma once

// The front door of the sources a design is made from: the board project or single schematic on
// disk, read into memory once.
//
// Takes: a project root, a project or schematic path under it, and the design limits. Gives:
// - the loaded design (`LoadedDesign`), from the files (`load_native_project_whole`,
//   `load_native_schematics`) or from sources already in memory (`validate_source_bundle`,
//   `load_project_source`);
// - the project file and its documents (`PrjPcbProject`, `parse_project_file`,
//   `read_project_file_at_root`, `resolve_native_documents`);
// - which records of a sheet the compile admits (`prepare_source_ignore`);
// - the one accounting of what the sources lost on their way into the products
//   (`source_loss_lines`, `source_loss_warnings`);
// - the harness file of a document, regenerated from its connectors (`analyse_schdoc_harnesses`).
// The names of sources are the door beside it, source_names.hpp; the compile of a loaded design
// is compile.hpp.

#include "design/local_aggregate/harness_definition/harness_file.hpp"
#include "design/project/prjpcb.hpp"
#include "design/project/project_documents.hpp"
#include "design/source/loaded_design.hpp"
#include "design/source/loader.hpp"
#include "design/source/native_loader.hpp"
#include "design/source/source_bundle.hpp"
#include "design/source/source_ignore.hpp"
#include "design/source/source_losses.hpp"
#include "design/source_names.hpp"

namespace norvex::design {

using local_aggregate::analyse_schdoc_harnesses;
using project::parse_project_file;
using project::PrjPcbProject;
using project::project_entry_value;
using project::project_pcb_documents;
using project::project_schdoc_documents;
using project::ProjectDocument;
using project::ProjectSection;
using source::canonicalize_project_root;
using source::console_finding_line;
using source::FindingLine;
using source::FindingLines;
using source::load_native_project_whole;
using source::load_native_schematics;
using source::load_project_source;
using source::LoadedDesign;
using source::LoadedSchematicSource;
using source::LoaderDiagnostics;
using source::LoaderUsage;
using source::prepare_source_ignore;
using source::read_project_file_at_root;
using source::report_unusable_documents;
using source::resolve_native_documents;
using source::finding_lines;
using source::source_loss_lines;
using source::source_loss_warnings;
using source::unreadable_document_findings;
using source::validate_source_bundle;

}  // namespace norvex::design
