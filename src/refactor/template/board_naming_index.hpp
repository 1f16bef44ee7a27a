#pragma once

// What one child board says about naming each of its nets, gathered once per board before any
// net is visited: the authored fields the refactor can edit (from the prepared design's source
// trace), the naming selectors it can only read (the compiled schematic graph's fields that
// repeat no editable one), each net's compiled naming and canonical entry, and where the board's
// naming coverage has gaps. Every lookup is by exact net reference. The index points into the
// prepared child and the compiled view it was built from and is valid while they live; only the
// project path is its own.

#include <expected>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "design/json_documents.hpp"
#include "design/prepared.hpp"
#include "refactor/refactor_error.hpp"

namespace norvex::multiboard::project {
struct PreparedChildDefinition;
}  // namespace norvex::multiboard::project

namespace norvex::refactor::template_output {

struct BoardNamingIndex {
  std::filesystem::path project_path;  // canonical
  // In the trace's order (document path, object UID, owner UID, field).
  std::map<std::string, std::vector<const design::TracedCarrierField*>, std::less<>>
      editable_fields_by_net;
  // In the schematic graph's order.
  std::map<std::string, std::vector<const design::AuthoredField*>, std::less<>> read_only_fields_by_net;
  std::map<std::string, const design::NetTraceRow*, std::less<>> canonical_nets;
  std::map<std::string, const design::DesignNetNaming*, std::less<>> net_naming_by_net;
  std::set<std::string, std::less<>> gap_nets;
  bool all_nets_incomplete = false;
};
using PreparedChildSourceFacts = BoardNamingIndex;

// Fails with the record-kind name's error, or the project file's when it cannot be made
// canonical (also for a board without any naming field).
std::expected<BoardNamingIndex, RefactorError> build_board_naming_index(
    const multiboard::project::PreparedChildDefinition& child, const design::DesignSource& source);

// The index of the board an instance of the System places: "System child definition
// unavailable" for an instance unknown or without a definition, "Prepared child source facts
// unavailable" for a definition without an index.
using InstanceDefinitions = std::map<std::string, std::optional<std::string>, std::less<>>;
using BoardIndexes = std::map<std::string, BoardNamingIndex, std::less<>>;
std::expected<const BoardNamingIndex*, RefactorError> find_prepared_child_source_facts(
    std::string_view instance_ref, const InstanceDefinitions& instances, const BoardIndexes& boards);

}  // namespace norvex::refactor::template_output
