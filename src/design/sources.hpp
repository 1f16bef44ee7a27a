#pragma once

// The front door of the sources a design is made from: the board project or single schematic on
// disk, read into memory once.
//
// Takes: a project root, a project or schematic path under it, and the design limits. Gives:
// - the loaded design (`source::LoadedDesign`), from the files (`load_native_project`,
//   `load_native_project_whole`, `load_native_schematics`) or from sources already in memory
//   (`source::DesignSourceBundle`, `load_project_source`, `load_standalone_source`);
// - the project file and its documents (`project::PrjPcbProject`, `parse_project_file`,
//   `build_project_documents`, `read_project_file_at_root`, `resolve_native_documents`);
// - which records of a sheet the compile admits (`source::prepare_source_ignore`);
// - the one accounting of what the sources lost on their way into the products (`SourceLoss`,
//   `source_loss_warnings`, `tells_source_loss`);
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
