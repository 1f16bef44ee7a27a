#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvex::design::prepared_design {

// The rows of one prepared board that stand for a paired-connector endpoint's source group.

// A candidate row of the board: the source key of its component, its designator and its
// parameters.
struct EndpointCandidateRow {
  std::string_view source_key;
  std::string_view designator;
  std::span<const std::pair<std::string, std::string>> parameters;
};

// An owned source of the prepared design: its key and its document path.
struct OwnedSourceEntry {
  std::string_view key;
  std::string_view document_path;
};

using DocumentPathMap = std::map<std::string, std::optional<std::string>, std::less<>>;

// The positions of the rows whose source (the first owned source of the row's key) is a
// document the path map resolves to the endpoint's document, whose designator is the
// endpoint's, and which carry a parameter "System" = "Connector" (both ignoring case).
std::vector<std::size_t> endpoint_source_group_rows(std::span<const EndpointCandidateRow> rows,
                                                    std::span<const OwnedSourceEntry> owned_sources,
                                                    const DocumentPathMap& document_paths,
                                                    std::string_view endpoint_document, std::string_view endpoint_designator);

}  // namespace norvex::design::prepared_design
