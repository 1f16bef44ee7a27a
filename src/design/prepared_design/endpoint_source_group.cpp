/*
 * Keeps the positions of the rows that pass each test in turn, following a row's key to its
 * document path and from there to the resolved document.
 */
#include "design/prepared_design/endpoint_source_group.hpp"

#include <algorithm>

#include "design/naming/name_order.hpp"

namespace norvex::design::prepared_design {

std::vector<std::size_t> endpoint_source_group_rows(std::span<const EndpointCandidateRow> rows,
                                                    std::span<const OwnedSourceEntry> owned_sources,
                                                    const DocumentPathMap& document_paths,
                                                    std::string_view endpoint_document,
                                                    std::string_view endpoint_designator) {
  // The first owned source of each key, looked up once per row.
  std::map<std::string_view, std::string_view, std::less<>> document_of_key;
  // emplace leaves an existing entry alone, so a key listed with A.SchDoc and then B.SchDoc stays
  // with A.SchDoc. The map holds views into the caller's text.
  for (const OwnedSourceEntry& source : owned_sources) document_of_key.emplace(source.key, source.document_path);
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const EndpointCandidateRow& row = rows[i];
    const auto source = document_of_key.find(row.source_key);
    if (source == document_of_key.end()) continue;
    const auto path = document_paths.find(source->second);
    // A path that is unknown, one known but unresolved and one resolved to another document all
    // drop the row; the order keeps the empty optional from being read.
    if (path == document_paths.end() || !path->second || *path->second != endpoint_document) continue;
    if (row.designator != endpoint_designator) continue;
    // One parameter must match in both name and value; a "System" and a "Connector" found in
    // different parameters do not count.
    const bool connector = std::any_of(row.parameters.begin(), row.parameters.end(), [](const auto& parameter) {
      return naming::compare_ignore_case(parameter.first, "System") == 0 &&
             naming::compare_ignore_case(parameter.second, "Connector") == 0;
    });
    if (connector) positions.push_back(i);
  }
  return positions;
}

}  // namespace norvex::design::prepared_design
