/*
 * Turns a compilation and its inventory into the list of files a review writes, and finds the
 * planned file for a given scope. make_review_plan builds the file names from counters and checks
 * each graphics request before adding it. The definition number is a position in the compilation,
 * document and board numbers start again for each definition, and the graphics number runs through
 * the whole plan. review_destinations flattens the plan into one set of paths.
 * is_planned_file_name knows the same name forms from text alone, so a changed format string needs
 * the same change in its table.
 */
#include "design_review/plan/review_plan.hpp"

#include <string_view>

#include <fmt/format.h>
#include "platform/forward_error.hpp"

namespace norvex::design_review {

using design::CompilationC0;
using documents::ReviewArtifactKind;

// try_emplace leaves an existing key alone, so a duplicate is still appended and its file still
// planned, but find goes on giving the first. The size is read before push_back, when it equals
// the position the new entry will get.
void PlannedExports::add(PlannedExport entry) {
  index_.try_emplace({entry.definition_ref, entry.document_path}, entries_.size());
  entries_.push_back(std::move(entry));
}

// The index holds positions, which stay right when the vector grows. The returned pointer does
// not: it is good only until the next add.
const PlannedExport* PlannedExports::find(std::string_view definition_ref, std::string_view document_path) const {
  auto at = index_.find(std::pair<std::string, std::string>(definition_ref, document_path));
  return at == index_.end() ? nullptr : &entries_[at->second];
}

// The page_ref and the three output paths are not in the key, so requests that differ only there
// share one index entry.
void GraphicsRequests::add(GraphicsRequest request) {
  index_.try_emplace(Key{request.definition_ref, request.instance_path, request.realized_page_ref, request.document_path},
                     entries_.size());
  entries_.push_back(std::move(request));
}

// A row without one of the three optional parts has no key and gets null. An empty instance_path
// is not a missing one: it is a key like any other and stands for the root definition.
const GraphicsRequest* GraphicsRequests::find(const documents::ReviewArtifact& row) const {
  if (row.kind != ReviewArtifactKind::SchematicGraphics || !row.instance_path || !row.realized_page_ref ||
      !row.document_path) {
    return nullptr;
  }
  auto at = index_.find(Key{row.definition_ref, *row.instance_path, *row.realized_page_ref, *row.document_path});
  return at == index_.end() ? nullptr : &entries_[at->second];
}

// The width of four is a minimum, so 7 gives 0007 and 12345 stays whole.
std::string source_document_file(std::uint64_t d, std::uint64_t s) {
  return fmt::format("source_documents/d{:04}-s{:04}.schdoc.json", d, s);
}
std::string notes_file(std::uint64_t d, std::uint64_t s) { return fmt::format("notes/d{:04}-s{:04}.notes.json", d, s); }
std::string routing_context_file(std::uint64_t d, std::uint64_t b) {
  return fmt::format("pcb_context/d{:04}-b{:04}.routing_context.json", d, b);
}
GraphicsFiles graphics_files(std::uint64_t g) {
  return {fmt::format("schematic_graphics/p{:04}.svg", g), fmt::format("schematic_graphics/p{:04}.paint_ir.json", g),
          fmt::format("schematic_graphics/p{:04}.bindings.json", g)};
}

namespace {

// `text` from `at` begins with `prefix`, then at least four digits; moves `at` past both.
bool take_numbered(std::string_view text, std::size_t& at, std::string_view prefix) {
  // substr throws when its start is past the end; `at` begins at 0 and moves only to the end of a
  // digit run, so it stays within the text.
  if (text.substr(at, prefix.size()) != prefix) return false;
  std::size_t end = at + prefix.size();
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  // For notes/d0003-s0001.notes.json the prefix takes 7 characters and the digits end at 11, so 11
  // - 0 - 7 = 4 passes, while d003 would give 3. On refusal `at` is left as it was.
  if (end - at - prefix.size() < 4) return false;
  at = end;
  return true;
}

}  // namespace

// Each form is tried from the start of the path, and an ending must equal all that remains, so
// extra text at either end is refused.
bool is_planned_file_name(std::string_view relative) {
  struct Form {
    std::string_view first, second;
    std::string_view endings[3];  // the unused ones empty
  };
  static const Form forms[] = {
      {"source_documents/d", "-s", {".schdoc.json"}},
      {"notes/d", "-s", {".notes.json"}},
      {"pcb_context/d", "-b", {".routing_context.json"}},
      {"schematic_graphics/p", "", {".svg", ".paint_ir.json", ".bindings.json"}},
  };
  for (const Form& form : forms) {
    std::size_t at = 0;
    if (!take_numbered(relative, at, form.first)) continue;
    // Graphics names carry one number; with an empty prefix take_numbered would ask for four more
    // digits and refuse them.
    if (!form.second.empty() && !take_numbered(relative, at, form.second)) continue;
    for (std::string_view ending : form.endings) {
      // Without the test for an empty ending, a path that stops after its digits, such as
      // notes/d0001-s0001, would match an unused slot.
      if (!ending.empty() && relative.substr(at) == ending) return true;
    }
  }
  return false;
}

// Walks from the root definition along instance_path, one instance for each step, and compares the
// request with the definition it ends in. An empty path ends at the root itself.
ReviewResult<void> check_graphics_request_scope(const GraphicsRequest& request, const CompilationC0& compilation,
                                                const inventory::DefinitionIndex& definitions) {
  auto current = definitions.find(compilation.root_definition_ref);
  if (!current) return platform::forward_error(current);
  for (const auto& step : request.instance_path) {
    const auto* instance = definitions.find_instance(**current, step);
    if (!instance || !instance->definition_ref) {
      return review_failure("Graphics occurrence does not select a definition");
    }
    current = definitions.find(*instance->definition_ref);
    if (!current) return platform::forward_error(current);
  }
  const auto& definition = **current;
  const auto* page = definitions.find_page(definition, request.realized_page_ref);
  if (!page) return review_failure("Graphics realized page is not in the selected definition");
  // The page was looked up by realized_page_ref alone, so the request's other fields are compared
  // here. If the path leads to c, a request that names top fails even though its page exists in c.
  if (definition.system || definition.id != request.definition_ref || page->document_path != request.document_path ||
      page->physical_document_key != request.page_ref) {
    return review_failure("Graphics request contradicts its checked definition/page scope");
  }
  return {};
}

ReviewResult<ReviewOperationPlan> make_review_plan(const CompilationC0& compilation,
                                                   const inventory::DefinitionIndex& definitions,
                                                   inventory::ReviewInventory inventory, bool retained_root) {
  ReviewOperationPlan plan;
  plan.root_definition_ref = compilation.root_definition_ref;
  plan.retained_root = retained_root;
  for (std::size_t d = 0; d < compilation.definitions.size(); ++d) {
    const auto& definition = compilation.definitions[d];
    // d still counts a system definition, so the number in a file name is the index in
    // compilation.definitions: with a system definition at 1, d0000 is followed by d0002.
    if (definition.system) continue;
    std::uint64_t s = 0;
    // Source and notes files share s, so d0003-s0001 is the same document in both folders.
    for (const auto& document : definitions.schematic_documents(definition)) {
      plan.source_exports.add({definition.id, document, source_document_file(d, s)});
      plan.notes_exports.add({definition.id, document, notes_file(d, s)});
      ++s;
    }
    std::uint64_t b = 0;
    for (const auto& document : definitions.board_documents(definition)) {
      plan.pcb_context_exports.add({definition.id, document, routing_context_file(d, b++)});
    }
  }
  for (auto& row : inventory.rows) {
    // A notes row with any other status keeps it.
    if (row.kind == ReviewArtifactKind::Notes && std::holds_alternative<documents::ArtifactUnavailable>(row.status)) {
      row.status = documents::ArtifactUnavailable{std::string(kNotesUnsupportedReason)};
    }
  }
  std::uint64_t g = 0;
  for (const auto& row : inventory.rows) {
    // Rows that are not requested take no number, so the graphics files are numbered without gaps.
    if (row.kind != ReviewArtifactKind::SchematicGraphics ||
        !std::holds_alternative<documents::ArtifactUnavailable>(row.status)) {
      continue;
    }
    auto definition = definitions.find(row.definition_ref);
    if (!definition) return platform::forward_error(definition);
    if (!row.realized_page_ref) return review_failure("Graphics request has no realized page");
    const auto* page = definitions.find_page(**definition, *row.realized_page_ref);
    if (!page) return review_failure("Graphics page is unresolved");
    if (!row.instance_path) return review_failure("Graphics request has no occurrence path");
    GraphicsFiles files = graphics_files(g);
    // The document path and the page key come from the page that was found, not from the row.
    GraphicsRequest request{row.definition_ref,      *row.instance_path,      page->id,
                            page->document_path,     page->physical_document_key, std::move(files.svg),
                            std::move(files.paint_ir), std::move(files.bindings)};
    if (auto scoped = check_graphics_request_scope(request, compilation, definitions); !scoped) {
      return platform::forward_error(scoped);
    }
    plan.graphics_requests.add(std::move(request));
    ++g;
  }
  // Moved only now, because the loops above still work on inventory.rows.
  plan.inventory = std::move(inventory);
  return plan;
}

// stage_destination_in_plan refuses a path that is not in the set it is given, so a new kind of
// planned file has to be added here as well.
publication::ReviewPathSet review_destinations(const ReviewOperationPlan& plan) {
  publication::ReviewPathSet destinations{std::string(publication::kManifestFile),
                                          std::string(publication::kCompilationFile),
                                          std::string(publication::kReadmeFile)};
  for (const auto* exports : {&plan.source_exports, &plan.notes_exports, &plan.pcb_context_exports}) {
    for (const auto& entry : exports->entries()) destinations.insert(entry.file);
  }
  for (const auto& request : plan.graphics_requests.entries()) {
    destinations.insert(request.svg_path);
    destinations.insert(request.paint_ir_path);
    destinations.insert(request.bindings_path);
  }
  return destinations;
}

}  // namespace norvex::design_review
