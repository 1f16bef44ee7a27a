/*
 * Prepares the input of a review as a Design or a System root and answers the later questions
 * about it: its compilation, source documents, text records, page graphics and input sheets.
 * prepare_natural_root comes first, and the functions that take a root then branch on which of the
 * two it holds. Source lookups go from the root to a graphics capture and from there to a store of
 * the loaded sources, with a Design having one capture and a System one for the child board that
 * matches the definition. Pointers handed out are borrowed from the root, which must outlive them.
 */
#include "design_review/natural_root.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "design/budgets.hpp"
#include "design/compile.hpp"
#include "design/products.hpp"
#include "design/sources.hpp"
#include "multiboard/project/input_kind.hpp"
#include "multiboard/system/accessors.hpp"
#include "multiboard/system/graphics.hpp"
#include "multiboard/system/preparation.hpp"
#include "multiboard/system/realization.hpp"
#include "multiboard/system/system_errors.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "prepared_graphics/page_graphics.hpp"

namespace norvex::design_review {

using prepared_graphics::PreparedSchematicGraphics;
using prepared_graphics::SchematicGraphicsError;
using design::ContractLimits;

namespace {

// A function-local static, because the store built below is given the map's address and would be
// left with a dangling pointer if the map were a temporary.
const std::map<std::string, std::string, std::less<>>& no_registered_paths() {
  static const std::map<std::string, std::string, std::less<>> none;
  return none;
}

// The loaded sources a file preparation keeps, as the source export reads them.
std::optional<design::RetainedSourceStore> retained_store(const design::PreparedGraphicsCapture* capture) {
  // A null capture and a capture without a loaded design both end as no store, so callers need a
  // single check. The store is given the address of the capture's documents and must not outlive
  // the capture.
  const auto* loaded = capture ? capture->compiler.loaded_design() : nullptr;
  if (loaded == nullptr) return std::nullopt;
  return design::RetainedSourceStore{loaded->schematic_sources, &capture->owned_documents, &no_registered_paths()};
}

// Null when the compilation kept no sources or its sources carry no capture; callers have to test
// for it.
const design::PreparedGraphicsCapture* design_capture(const DesignRoot& root) {
  const auto& retained = root.compilation->retained_sources;
  return retained ? retained->capture.get() : nullptr;
}

// Scans in order and returns the first child with this identity. The pointer leads into the
// system's own children, so it holds as long as they are neither moved nor resized.
ReviewResult<const multiboard::project::PreparedChildDefinition*> system_child(const SystemRoot& root,
                                                                               std::string_view definition_ref) {
  for (const auto& child : root.system->children) {
    if (child.definition_identity == definition_ref) return &child;
  }
  return review_failure("prepared definition unavailable");
}

// The file preparation that keeps the definition's sources: the Design root's own, or the
// System board's that the definition names.
ReviewResult<const design::PreparedGraphicsCapture*> source_capture(const NaturalRoot& root,
                                                                                   std::string_view definition_ref) {
  // A Design root has one capture and does not look at definition_ref here; a caller that needs
  // the reference to match has to compare it, as export_notes_text_records does.
  if (const auto* design_root = std::get_if<DesignRoot>(&root)) return design_capture(*design_root);
  auto child = system_child(std::get<SystemRoot>(root), definition_ref);
  if (!child) return platform::forward_error(child);
  // This may be null and still count as success. retained_store turns the null into an absent
  // store, which the exports then report through no_ownership.
  return (*child)->design.graphics_capture.get();
}

// Takes its wording from the source export's own error, so that a missing capture reads the same
// here as it does there.
std::unexpected<ReviewError> no_ownership() {
  return review_failure(design::SourceExportError{
      design::SourceExportError::UnavailableOwnership{}}.message());
}

}  // namespace

bool is_review_input(const std::filesystem::path& input) {
  return multiboard::project::input_kind(input) != multiboard::project::InputKind::Other;
}

bool is_system_input(const std::filesystem::path& input) {
  return multiboard::project::input_kind(input) == multiboard::project::InputKind::System;
}

ReviewResult<NaturalRoot> prepare_natural_root(const std::filesystem::path& input, const ContractLimits& limits,
                                               multiboard::system::PreparationObserver* preparation,
                                               sch::schdoc::SharedStorageRows* shared_storage) {
  // Any input that is not a System goes to the Design compiler, even one that is_review_input
  // would turn down, so the kind has to be tested beforehand if that matters.
  if (!is_system_input(input)) {
    const design::DesignLimits design_limits;
    // The pages are drawn from this compilation's sources, so their pictures are read too; the
    // compilation itself is the one compile makes without them. The length of its text is kept
    // for the bundle's copy of it.
    auto compiled = design::compile_entry_file(input, design_limits, limits, sch::RowBodies::Inflated,
                                               design::ProvedText::Kept, nullptr,
                                               design::PageGraph::Captured, shared_storage);
    if (!compiled) return std::unexpected(ReviewError::of(compiled.error()));
    // Shared and const, since prepare_page_graphics passes this same pointer on to the graphics of
    // the pages instead of copying the compilation.
    return NaturalRoot{
        DesignRoot{std::make_shared<const design::ValidatedCompilation>(std::move(*compiled))}};
  }
  // The member boards' pages are drawn from their preparations, pictures and all.
  auto prepared = multiboard::system::open_and_prepare_system(input, preparation, sch::RowBodies::Inflated);
  if (!prepared) return std::unexpected(ReviewError::of(prepared.error()));
  // Moving the root moves just this pointer, so pointers into the prepared system, such as those
  // from system_child, stay valid.
  return NaturalRoot{SystemRoot{std::make_unique<multiboard::project::PreparedSystem>(std::move(*prepared))}};
}

// The root is taken as mutable because realizing a System works on the prepared system itself. The
// returned pointer is borrowed from the root in both cases.
ReviewResult<const design::CompilationC0*> review_root_compilation(NaturalRoot& root,
                                                                               const ContractLimits& limits) {
  if (auto* design_root = std::get_if<DesignRoot>(&root)) return &design_root->compilation->compilation;
  auto& system = *std::get<SystemRoot>(root).system;
  auto realized = multiboard::system::realize_system_compilation(system, limits);
  if (!realized) return std::unexpected(ReviewError::of(realized.error()));
  return &(*realized)->compilation;
}

ReviewResult<std::string> export_root_source_document(const NaturalRoot& root, std::string_view definition_ref,
                                                      std::string_view document_path, const ContractLimits& limits) {
  auto capture = source_capture(root, definition_ref);
  if (!capture) return platform::forward_error(capture);
  // An unknown System definition has failed by now with its own message; what remains here is a
  // capture that is null or has no loaded design.
  auto store = retained_store(*capture);
  if (!store) return no_ownership();
  auto text = design::render_source_document_json(*store, document_path, limits);
  if (!text) return std::unexpected(ReviewError::of(text.error()));
  return std::move(*text);
}

ReviewResult<std::vector<design::SchematicTextRecord>> export_notes_text_records(const NaturalRoot& root,
                                                                              std::string_view definition_ref,
                                                                              std::string_view document_path,
                                                                              const ContractLimits& limits) {
  if (const auto* design_root = std::get_if<DesignRoot>(&root)) {
    // The export below is not told the definition, so without this test a request for another
    // definition would be answered with the root's document.
    if (design_root->compilation->compilation.root_definition_ref != definition_ref) {
      return review_failure("Notes definition is not the prepared Design root");
    }
    auto records = design::export_compilation_source_document(*design_root->compilation, document_path, limits);
    if (!records) return std::unexpected(ReviewError::of(records.error()));
    return std::move(*records);
  }
  auto child = system_child(std::get<SystemRoot>(root), definition_ref);
  if (!child) return platform::forward_error(child);
  // Tested after the child lookup and before the store, so an unknown definition is reported
  // first, then bad limits, then missing sources.
  auto valid = design::validate_contract_limits(limits);
  if (!valid) return std::unexpected(ReviewError::of(valid.error()));
  auto store = retained_store((*child)->design.graphics_capture.get());
  if (!store) return no_ownership();
  // In spite of its name this call also yields the text records, which are the result for a System
  // board.
  auto records = design::check_source_document_export_limits(*store, document_path, limits);
  if (!records) return std::unexpected(ReviewError::of(records.error()));
  return std::move(*records);
}

// Gives an empty result instead of an error when the sources cannot be reached. In that case
// compiled_per_page is false for a System root as well.
RootSources natural_root_sources(const NaturalRoot& root, std::string_view definition_ref, std::string_view document_path) {
  auto capture = source_capture(root, definition_ref);
  if (!capture) return {};
  auto store = retained_store(*capture);
  if (!store) return {};
  auto document = design::resolve_registered_source_document(*store, document_path);
  // A path that does not resolve leaves the document null, but the design's sources are still
  // returned.
  return RootSources{document ? *document : nullptr, store->sources, std::holds_alternative<SystemRoot>(root)};
}

ReviewGraphicsResult<PreparedSchematicGraphics> prepare_page_graphics(NaturalRoot& root,
                                                                      std::span<const std::string> instance_path,
                                                                      std::string_view realized_page_ref,
                                                                      const ContractLimits& limits,
                                                                      schematic::ImageResourceCache* images) {
  if (auto* design_root = std::get_if<DesignRoot>(&root)) {
    // A Design root draws pages of its root occurrence, whose path is empty; a path such as A/L is
    // refused before anything is drawn.
    if (!instance_path.empty()) {
      return std::unexpected(ReviewGraphicsError::context(ReviewError::message("Natural Design graphics requires its root occurrence")));
    }
    // Reported as a Design graphics error, not as context, so is_page_failure puts the question to
    // the graphics error itself.
    if (design_capture(*design_root) == nullptr) {
      return std::unexpected(ReviewGraphicsError{ReviewGraphicsError::Design{
          SchematicGraphicsError{SchematicGraphicsError::UnavailableOwnership{}}}});
    }
    auto graphics =
        prepared_graphics::produce_root_design_graphics(design_root->compilation, realized_page_ref, limits, images);
    if (!graphics) return std::unexpected(ReviewGraphicsError{ReviewGraphicsError::Design{std::move(graphics.error())}});
    return std::move(*graphics);
  }
  auto& system = *std::get<SystemRoot>(root).system;
  // The result is used for its failure alone. The call stays ahead of the graphics so that the
  // system is realized under these limits before a page is asked of it.
  auto realized = multiboard::system::realize_system_compilation(system, limits);
  if (!realized) return std::unexpected(ReviewGraphicsError::context(ReviewError::of(realized.error())));
  auto graphics = multiboard::system::prepare_system_graphics(system, realized_page_ref, instance_path, limits);
  if (!graphics) return std::unexpected(ReviewGraphicsError{ReviewGraphicsError::System{std::move(graphics.error())}});
  return std::move(*graphics);
}

// Passes the question on to the error that has the answer. A System error counts just when it
// wraps a child's failure and that failure is the page's own; anything else is false and so a
// failure of the review.
bool is_page_failure(const ReviewGraphicsError& error) {
  if (const auto* design_error = std::get_if<ReviewGraphicsError::Design>(&error.kind)) {
    return design_error->error.is_page_failure();
  }
  if (const auto* system_error = std::get_if<ReviewGraphicsError::System>(&error.kind)) {
    const auto* child = std::get_if<multiboard::system::SystemGraphicsError::Child>(&system_error->error.kind);
    return child != nullptr && child->source.is_page_failure();
  }
  return false;
}

namespace {

// The schematic documents a board project file lists, as paths beside it; none when it cannot
// be read.
std::vector<std::string> listed_schematic_documents(const std::filesystem::path& project_path) {
  const design::DesignLimits limits;
  auto read = platform::read_file_at_most(project_path, limits.project_bytes);
  // A file over the size bound is treated like an unreadable one, so a cut-off project is not
  // parsed. The caller cannot tell these cases from a project that lists no schematics.
  if (!read || read->exceeded) return {};
  auto project = design::parse_project_file(read->bytes, std::nullopt, limits);
  if (!project) return {};
  std::vector<std::string> documents;
  for (const design::ProjectDocument* document : design::project_schdoc_documents(*project)) {
    if (!document->normalized_path) continue;
    const std::filesystem::path relative(std::string(*document->normalized_path));
    // Normalizing works on the text of the path and does not ask whether the sheet exists. For
    // /p/Top.PrjPcb, a listed Sheets/In.SchDoc becomes /p/Sheets/In.SchDoc.
    std::string path = (project_path.parent_path() / relative).lexically_normal().string();
    // Compared after normalizing, so two spellings of one path collapse into one entry. The first
    // keeps its place, which preserves the project's order.
    if (std::find(documents.begin(), documents.end(), path) == documents.end()) documents.push_back(std::move(path));
  }
  return documents;
}

}  // namespace

std::vector<std::string> design_input_sheets(const std::filesystem::path& input) {
  switch (multiboard::project::input_kind(input)) {
    case multiboard::project::InputKind::BoardProject: return listed_schematic_documents(input);
    // The sheet's path is returned as given, without the normalizing that a project's documents go
    // through.
    case multiboard::project::InputKind::Schematic: return {input.string()};
    // Named one by one instead of through a default, which lets a compiler warn when a new input
    // kind is not handled here.
    case multiboard::project::InputKind::System:
    case multiboard::project::InputKind::Other: break;
  }
  return {};
}

std::vector<UnpreparedBoardPages> natural_root_unprepared_boards(const NaturalRoot& root) {
  std::vector<UnpreparedBoardPages> boards;
  if (const auto* system_root = std::get_if<SystemRoot>(&root)) {
    for (const auto& board : system_root->system->unprepared_boards) {
      // The project file is read from disk again on each call, so the list shows the file as it is
      // now, and an unreadable file still leaves the board listed with its cause.
      boards.push_back({board.project_path, board.cause, listed_schematic_documents(board.project_path)});
    }
  }
  return boards;
}

// The members belong to the root's project, so the pointers are good for as long as the root keeps
// its system.
std::vector<const multiboard::prjmbd::PrjMbdMember*> natural_root_drawing_members(const NaturalRoot& root) {
  if (const auto* system_root = std::get_if<SystemRoot>(&root)) {
    return multiboard::system::system_design_members(system_root->system->project.prjmbd.members);
  }
  return {};
}

}  // namespace norvex::design_review
