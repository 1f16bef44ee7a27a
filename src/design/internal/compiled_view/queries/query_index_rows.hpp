#pragma once

// The indexes one query keeps of a definition it reaches (`QueryIndexes`, views.hpp, builds them on
// first use): each gives the same rows, in the same order, that a scan of the source's lists would.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "design/views.hpp"
#include "design/compilation.hpp"
#include "design/internal/compiled_view/validation/system_source_checks.hpp"
#include "design/internal/id_index.hpp"
#include "design/json_rows.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::compiled_view {

using Positions = std::vector<std::uint32_t>;  // ascending
using PositionsByText = std::unordered_map<std::string, Positions, core::StringHash, std::equal_to<>>;

// A text equal for two locators and fields exactly when both are equal.
std::string locator_field_text(const json_output::OwnedSourceLocator& locator, json_output::SourceFieldName field);

struct QueryDesignIndex {
  explicit QueryDesignIndex(const json_output::DesignSource& source);
  FirstIdIndex naming;  // net_ref -> first naming row
  FirstIdIndex pages;
  Positions gaps_without_net;
  std::unordered_map<std::string_view, Positions, core::StringHash, std::equal_to<>> gaps_by_net;
  // Fields with at least one context on the net, each once.
  std::unordered_map<std::string_view, Positions, core::StringHash, std::equal_to<>> fields_by_net;
  // (field, context) of the contexts on the net that have no page, in field then context order.
  std::unordered_map<std::string_view, std::vector<std::pair<std::uint32_t, std::uint32_t>>, core::StringHash,
                     std::equal_to<>>
      unpaged_contexts_by_net;
  PositionsByText fields_by_source;  // the JSON text of the field's source key
  PositionsByText bindings_by_source;
  PositionsByText fields_by_locator;  // locator_field_text of the field's locator and field

  // The gaps without a net or on this net, in list order.
  Positions gaps_touching(std::string_view net_ref) const;
  bool naming_complete(std::string_view net_ref) const;
};

struct QuerySystemIndex {
  explicit QuerySystemIndex(const json_output::SystemSource& source);
  ModuleOwners modules;
  FirstTextIndex entries;
  PositionsByText entries_all;
  FirstTextIndex pins;
  FirstTextIndex connections;
  FirstTextIndex physical_connections;
  PositionsByText physical_connections_all;
  std::unordered_map<std::string_view, Positions, core::StringHash, std::equal_to<>> links_by_net;  // exact bindings
};

}  // namespace norvex::design::internal::compiled_view
