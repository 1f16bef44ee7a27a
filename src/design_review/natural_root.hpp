#pragma once

// The natural root of a review: the Design compiled from a SchDoc or PrjPcb, or the System
// prepared from a PrjMbd (each board prepared once, progress on standard error). Through it the
// bundle reaches the root compilation, the tagged JSON and the text records of a schematic
// source document, and the graphics of one realized page.

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "design/budgets.hpp"
#include "design/compilation.hpp"
#include "design/errors.hpp"
#include "design/prepared.hpp"
#include "design/sources.hpp"
#include "design_review/review_error.hpp"
#include "design_review/review_graphics_error.hpp"
#include "multiboard/prjmbd/prjmbd_project.hpp"
#include "multiboard/system/preparation_observer.hpp"
#include "prepared_graphics/page_graphics.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::schematic {
class ImageResourceCache;
}  // namespace norvex::schematic

namespace norvex::multiboard::project {
struct PreparedSystem;
}  // namespace norvex::multiboard::project

namespace norvex::design_review {

struct DesignRoot {
  // Never changed once compiled: every page's graphics share it rather than copy it.
  std::shared_ptr<const design::ValidatedCompilation> compilation;
};
struct SystemRoot {
  // Held by pointer: the prepared system is large and stays put while the review runs.
  std::unique_ptr<multiboard::project::PreparedSystem> system;
};
using NaturalRoot = std::variant<DesignRoot, SystemRoot>;

// Whether the input's file name ends in .SchDoc, .PrjPcb or .PrjMbd, ignoring ASCII case; a name
// that is only an extension, or a path without a file name, is no review input.
bool is_review_input(const std::filesystem::path& input);
// Whether the input takes the System road (a PrjMbd, ignoring ASCII case).
bool is_system_input(const std::filesystem::path& input);

// A PrjMbd takes the System road, anything else the Design road; `preparation`, when given,
// hears of each board of a System as it is prepared. A Design's sheets share their inflated
// pictures through `shared_storage` with another reader of them in the run.
ReviewResult<NaturalRoot> prepare_natural_root(const std::filesystem::path& input,
                                               const design::ContractLimits& limits,
                                               multiboard::system::PreparationObserver* preparation = nullptr,
                                               sch::schdoc::SharedStorageRows* shared_storage = nullptr);

// The root's compilation: the Design's own, or the System's realized once under `limits` and
// kept in the prepared system.
ReviewResult<const design::CompilationC0*> review_root_compilation(NaturalRoot& root,
                                                                               const design::ContractLimits& limits);

// The selected schematic source document as tagged JSON.
ReviewResult<std::string> export_root_source_document(const NaturalRoot& root, std::string_view definition_ref,
                                                      std::string_view document_path,
                                                      const design::ContractLimits& limits);

// The text records of the selected schematic source document.
ReviewResult<std::vector<design::SchematicTextRecord>> export_notes_text_records(
    const NaturalRoot& root, std::string_view definition_ref, std::string_view document_path,
    const design::ContractLimits& limits);

// The loaded sources behind a row of the root: the document the definition keeps under the path
// (none when it keeps none, or more than one), all the documents of the design that owns it, and
// whether that design is compiled again to draw each of its pages (a System's boards are).
struct RootSources {
  const sch::schdoc::SchDocument* document = nullptr;
  std::span<const design::LoadedSchematicSource> design_sources;
  bool compiled_per_page = false;
};
RootSources natural_root_sources(const NaturalRoot& root, std::string_view definition_ref, std::string_view document_path);

// The graphics of one realized page of the occurrence at `instance_path`; the caller has
// already held the root compilation against the published snapshot. The pages of a Design root
// share the pictures `images` holds.
ReviewGraphicsResult<prepared_graphics::PreparedSchematicGraphics> prepare_page_graphics(
    NaturalRoot& root, std::span<const std::string> instance_path, std::string_view realized_page_ref,
    const design::ContractLimits& limits, schematic::ImageResourceCache* images = nullptr);

// Whether a graphics failure is the page's own, of a Design page or of a System child's (the
// page is then unavailable, not a failure of the review).
bool is_page_failure(const ReviewGraphicsError& error);

// A board project a System root left out, with why and the schematic documents its project file
// lists (none when the file cannot be read): its pages, which the review lists as unavailable.
struct UnpreparedBoardPages {
  std::filesystem::path project_path;
  std::string cause;
  std::vector<std::string> documents;
};
std::vector<UnpreparedBoardPages> natural_root_unprepared_boards(const NaturalRoot& root);

// The sheets a Design input names before it is compiled: a board project's listed documents, or
// the sheet itself; none for any other input.
std::vector<std::string> design_input_sheets(const std::filesystem::path& input);

// The System drawing members of a System root (none for a Design root).
std::vector<const multiboard::prjmbd::PrjMbdMember*> natural_root_drawing_members(const NaturalRoot& root);

}  // namespace norvex::design_review
