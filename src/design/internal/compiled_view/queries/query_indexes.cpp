/*
 * Turns the lists of a design or System source into lookup tables of row positions, so that a
 * query finds rows by net or source key without a scan. QueryIndexes holds two slots per
 * definition, one for each kind of source; the first call fills a slot and later calls return the
 * same object. The building loops run upward through the lists, which keeps the positions under a
 * key in list order. The maps keyed by string_view own no text, so the view must outlive the
 * indexes.
 */
#include "design/internal/compiled_view/queries/query_index_rows.hpp"
#include "design/views.hpp"

#include <algorithm>
#include <variant>

#include "core/checked_reserve.hpp"
#include "design/internal/compiled_view/view_document/view_lookups.hpp"

namespace norvex::design::internal::compiled_view {
namespace {

namespace jo = json_output;

// Looks at the last position alone, which is enough because fields are visited in ascending order
// and repeats of one field are adjacent. Field 3 with three contexts on one net is offered three
// times and listed once.
void append_once(Positions& positions, std::uint32_t position) {
  if (positions.empty() || positions.back() != position) positions.push_back(position);
}

}  // namespace

std::string locator_field_text(const jo::OwnedSourceLocator& locator, jo::SourceFieldName field) {
  std::string text = compilation::row_key_text(locator);
  text += field == jo::SourceFieldName::Name ? "#name" : "#text";
  return text;
}

QueryDesignIndex::QueryDesignIndex(const jo::DesignSource& source)
    : naming(source.net_naming, [](const auto& row) -> const std::string& { return row.net_ref; }),
      pages(source.schematic_graph.pages, [](const auto& page) -> const std::string& { return page.id; }) {
  const auto& graph = source.schematic_graph;
  for (std::uint32_t g = 0; g < graph.naming_gaps.size(); ++g) {
    const auto& net = graph.naming_gaps[g].net_ref;
    // A gap goes into exactly one of the two lists; gaps_touching relies on that to merge them
    // without duplicates.
    if (net) {
      gaps_by_net[*net].push_back(g);
    } else {
      gaps_without_net.push_back(g);
    }
  }
  for (std::uint32_t f = 0; f < graph.fields.size(); ++f) {
    const jo::AuthoredField& field = graph.fields[f];
    for (std::uint32_t c = 0; c < field.contexts.size(); ++c) {
      const jo::FieldContext& context = field.contexts[c];
      append_once(fields_by_net[context.net_ref], f);
      // Not reduced to one row per field: a field with two unpaged contexts on the net is listed
      // twice, with different context numbers.
      if (!context.page_ref) unpaged_contexts_by_net[context.net_ref].emplace_back(f, c);
    }
    fields_by_source[compilation::row_key_text(field.source_key)].push_back(f);
    fields_by_locator[locator_field_text(field.source_key.locator, field.field)].push_back(f);
  }
  for (std::uint32_t b = 0; b < graph.source_bindings.size(); ++b) {
    bindings_by_source[compilation::row_key_text(graph.source_bindings[b].source_key)].push_back(b);
  }
}

// Both lists are ascending, as std::merge requires, so {1, 4} without a net and {2, 7} on the net
// give {1, 2, 4, 7}.
Positions QueryDesignIndex::gaps_touching(std::string_view net_ref) const {
  const auto found = gaps_by_net.find(net_ref);
  if (found == gaps_by_net.end()) return gaps_without_net;
  Positions merged;
  core::reserve_bounded(merged, gaps_without_net.size() + found->second.size());
  std::merge(gaps_without_net.begin(), gaps_without_net.end(), found->second.begin(), found->second.end(),
             std::back_inserter(merged));
  return merged;
}

// One gap without a net makes this false for every net, since it might concern any of them.
bool QueryDesignIndex::naming_complete(std::string_view net_ref) const {
  return gaps_without_net.empty() && !gaps_by_net.contains(net_ref);
}

QuerySystemIndex::QuerySystemIndex(const jo::SystemSource& source) : modules(source.modules) {
  for (std::size_t i = 0; i < source.entries.size(); ++i) {
    std::string text = system_key_text(source.entries[i].source_key);
    // Must come before the insert below, which moves the text away.
    entries_all[text].push_back(static_cast<std::uint32_t>(i));
    entries.insert(std::move(text), i);
  }
  for (std::size_t i = 0; i < source.pins.size(); ++i) pins.insert(system_key_text(source.pins[i].source_key), i);
  for (std::size_t i = 0; i < source.connections.size(); ++i) {
    connections.insert(system_key_text(source.connections[i].source_key), i);
  }
  for (std::size_t i = 0; i < source.physical_connections.size(); ++i) {
    std::string text = system_key_text(source.physical_connections[i].source_key);
    physical_connections_all[text].push_back(static_cast<std::uint32_t>(i));
    physical_connections.insert(std::move(text), i);
  }
  for (std::uint32_t i = 0; i < source.links.size(); ++i) {
    // Links with any other kind of binding have no single net to be filed under and are left out.
    if (const auto* exact = std::get_if<jo::ExactNet>(&source.links[i].system_net_binding)) {
      links_by_net[exact->net_ref].push_back(i);
    }
  }
}

QueryIndexes::QueryIndexes(const compilation::ValidatedCompiledView& view)
    : view_(&view), design_(view.view.definitions.size()), system_(view.view.definitions.size()) {}
NORVEX_DEFAULT_MOVE_ONLY(QueryIndexes);

// The definition must be in range and hold a DesignSource, because neither is checked before the
// source is read. The index sits behind a pointer, so filling other slots leaves the returned
// reference good.
const QueryDesignIndex& QueryIndexes::design(std::size_t definition) {
  auto& slot = design_[definition];
  if (!slot) {
    const auto& source = *view_->view.definitions[definition].source;
    slot = std::make_unique<QueryDesignIndex>(std::get<jo::DesignSource>(source));
  }
  return *slot;
}

const QuerySystemIndex& QueryIndexes::system(std::size_t definition) {
  auto& slot = system_[definition];
  if (!slot) {
    const auto& source = *view_->view.definitions[definition].source;
    slot = std::make_unique<QuerySystemIndex>(std::get<jo::SystemSource>(source));
  }
  return *slot;
}

}  // namespace norvex::design::internal::compiled_view
