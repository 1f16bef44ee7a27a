#pragma once

// The operation plan of one review: the request rows, the files of every planned export and the
// graphics request of every realized page, with their bundle file names, and the lookups from a
// row's scope to its export or request, indexed once by their keys (the first entry of a key
// wins, as a scan in order would find it).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "design_review/inventory/review_inventory.hpp"
#include "design_review/publication/review_publication.hpp"

namespace norvex::design_review {

struct PlannedExport {
  std::string definition_ref;
  std::string document_path;
  std::string file;
  bool operator==(const PlannedExport&) const = default;
};

struct GraphicsRequest {
  std::string definition_ref;
  std::vector<std::string> instance_path;
  std::string realized_page_ref;
  std::string document_path;
  std::string page_ref;
  std::string svg_path;
  std::string paint_ir_path;
  std::string bindings_path;
  bool operator==(const GraphicsRequest&) const = default;
};

// The exports of one kind, with their index by (definition, document).
class PlannedExports {
 public:
  void add(PlannedExport entry);
  const std::vector<PlannedExport>& entries() const { return entries_; }
  const PlannedExport* find(std::string_view definition_ref, std::string_view document_path) const;

 private:
  std::vector<PlannedExport> entries_;
  std::map<std::pair<std::string, std::string>, std::size_t, std::less<>> index_;
};

class GraphicsRequests {
 public:
  void add(GraphicsRequest request);
  const std::vector<GraphicsRequest>& entries() const { return entries_; }
  // The request of a schematic_graphics row or artifact with its whole scope; none otherwise.
  const GraphicsRequest* find(const documents::ReviewArtifact& row) const;

 private:
  using Key = std::tuple<std::string, std::vector<std::string>, std::string, std::string>;
  std::vector<GraphicsRequest> entries_;
  std::map<Key, std::size_t> index_;
};

struct ReviewOperationPlan {
  std::string root_definition_ref;
  inventory::ReviewInventory inventory;
  PlannedExports source_exports;
  PlannedExports notes_exports;
  PlannedExports pcb_context_exports;
  GraphicsRequests graphics_requests;
  bool retained_root = false;
};

// "source_documents/d0003-s0001.schdoc.json" and the like: numbers of at least four digits.
std::string source_document_file(std::uint64_t d, std::uint64_t s);
std::string notes_file(std::uint64_t d, std::uint64_t s);
std::string routing_context_file(std::uint64_t d, std::uint64_t b);
struct GraphicsFiles {
  std::string svg;
  std::string paint_ir;
  std::string bindings;
};
GraphicsFiles graphics_files(std::uint64_t g);
// Whether a bundle path has one of the forms above (any numbers of four digits or more): the
// files a review writes below its folders, and the only ones it removes when an earlier bundle
// in its folder listed them and this run does not write them again.
bool is_planned_file_name(std::string_view relative);

inline constexpr std::string_view kNotesUnsupportedReason = "Schematic notes export is not yet supported.";

// The plan of a compilation from its inventory: the exports of every Design definition, the
// notes rows' reason, and one checked request per schematic-graphics row.
ReviewResult<ReviewOperationPlan> make_review_plan(const design::CompilationC0& compilation,
                                                   const inventory::DefinitionIndex& definitions,
                                                   inventory::ReviewInventory inventory, bool retained_root);

// Whether the request names exactly a realized page of the definition its path reaches.
ReviewResult<void> check_graphics_request_scope(const GraphicsRequest& request,
                                                const design::CompilationC0& compilation,
                                                const inventory::DefinitionIndex& definitions);

// Every file the plan may write, with the three owned files.
publication::ReviewPathSet review_destinations(const ReviewOperationPlan& plan);

}  // namespace norvex::design_review
