/*
 * Decides which components of a compiled design carry a usable designator, words a warning for
 * those that do not, and reports designators given to more than one component. Both reports rest
 * on the small predicates at the top. The shared-designator check sorts pairs of designator and
 * component index, walks the runs of equal designators and gathers them by source path into one
 * warning per source. The views collected along the way point into the design, which must stay
 * unchanged while they are in use.
 */
#include "design/model.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include <fmt/format.h>

#include "design/internal/budget.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"
#include "sch/schdoc/finding_tally.hpp"

namespace norvex::design::internal::compiled_design {

// The display designator wins over the physical one, so display "R1A" with physical "R1" gives
// "R1A". The result views the row's own text and must not outlive it.
std::optional<std::string_view> listing_designator(const CompiledComponentRow& component) {
  if (!component.display_designator.empty()) return component.display_designator;
  if (!component.physical_designator.empty()) return component.physical_designator;
  return std::nullopt;
}

// A physical designator alone is not enough here: display "" with physical "R1" is refused, though
// listing_designator gives "R1" for the same row.
bool netlist_lists(const CompiledComponentRow& component) {
  return component.include_in_netlist && !component.display_designator.empty();
}

// The exclude_from_bom flag is not looked at, so callers test it themselves.
bool bom_lists(const CompiledComponentRow& component) { return listing_designator(component).has_value(); }

std::vector<UnlistedComponent> unlisted_components(const CompiledDesign& design, ListingRule rule,
                                                   std::string_view product) {
  // What a product leaves out on purpose stays out without a word: the netlist the parts kept
  // out of it, the bill of materials the parts excluded from it.
  const auto left_out = [rule](const CompiledComponentRow& c) {
    switch (rule) {
      case ListingRule::Netlist: return c.include_in_netlist && !netlist_lists(c);
      case ListingRule::Bom: return !c.exclude_from_bom && !bom_lists(c);
      case ListingRule::EitherDesignator: return !listing_designator(c);
    }
    // Reached only with a rule value outside the enumerators handled above.
    return false;
  };
  std::vector<UnlistedComponent> unlisted;
  std::map<std::string_view, std::string_view> file_names;
  for (const auto& component : design.components) {
    if (!left_out(component)) continue;
    // The names are gathered at the first component left out, so a design with nothing to report
    // never fills the map.
    if (file_names.empty()) {
      for (const auto& document : design.physical_documents) file_names.emplace(document.id, document.file_name);
    }
    const auto file = file_names.find(component.physical_document_id);
    std::string line = component.lib_reference.empty() ? std::string("a component")
                                                       : fmt::format("component {}", component.lib_reference);
    if (file != file_names.end()) line += fmt::format(" on {}", file->second);
    if (!component.source_unique_id_path.empty()) line += fmt::format(" (unique id {})", component.source_unique_id_path);
    line += fmt::format(" has no designator and is left out of {}", product);
    // The entry points at the row inside the design, so it holds only while design.components
    // stays alive and in place.
    unlisted.push_back({&component, std::move(line)});
  }
  return unlisted;
}

std::vector<std::string> unlisted_component_warnings(const CompiledDesign& design, ListingRule rule,
                                                     std::string_view product) {
  std::vector<std::string> warnings;
  for (const UnlistedComponent& unlisted : unlisted_components(design, rule, product)) {
    warnings.push_back("warning: " + unlisted.text);
  }
  return warnings;
}

DesignResult<std::vector<DesignDiagnostic>> shared_designator_diagnostics(const CompiledDesign& design) {
  constexpr std::string_view kPhase = "compiled_design_designators";
  // The listed components by designator, then by their place in the design.
  std::vector<std::pair<std::string_view, std::size_t>> listed;
  if (auto room = reserve_items(listed, design.components.size(), kPhase, "listed_component_designators"); !room) {
    return platform::forward_error(room);
  }
  for (std::size_t c = 0; c < design.components.size(); ++c) {
    const CompiledComponentRow& component = design.components[c];
    const auto designator = listing_designator(component);
    // A component excluded from the bill of materials still counts when the netlist lists it. With
    // that exclusion and only a physical designator it is passed over.
    if (designator && (netlist_lists(component) || !component.exclude_from_bom)) listed.emplace_back(*designator, c);
  }
  // Equal designators have to be neighbours for the run scan below. Within a run the component
  // indexes rise.
  std::sort(listed.begin(), listed.end());
  // Each document's findings, in the order its first shared component comes.
  struct Finding {
    std::size_t first = 0;
    sch::schdoc::FindingTally designators;
  };
  std::map<std::string_view, Finding> by_source;
  std::map<std::string_view, std::string_view> source_of;  // physical document id to source path
  for (const CompiledPhysicalDocumentRow& document : design.physical_documents) {
    // For a document id that occurs twice, emplace keeps the first path.
    if (!platform::try_allocating([&] { source_of.emplace(document.id, document.source_path); })) {
      return std::unexpected(allocation_failed(kPhase, "designator_sources", 1));
    }
  }
  // Each pass takes one run of equal designators. With R1 on component 0, R1 on 4 and R2 on 1, the
  // first run covers entries 0 and 1, and the next starts at entry 2.
  for (std::size_t at = 0; at < listed.size();) {
    std::size_t end = at + 1;
    while (end < listed.size() && listed[end].first == listed[at].first) ++end;
    if (end - at > 1) {
      sch::schdoc::FindingTally components;
      for (std::size_t k = at; k < end; ++k) {
        const CompiledComponentRow& component = design.components[listed[k].second];
        components.add(component.source_unique_id_path.empty() ? std::string_view(component.id)
                                                               : std::string_view(component.source_unique_id_path));
      }
      const std::string entry = fmt::format("{} ({})", listed[at].first, components.named());
      std::vector<std::string_view> told;  // the sources this designator is counted in already
      for (std::size_t k = at; k < end; ++k) {
        const auto source = source_of.find(design.components[listed[k].second].physical_document_id);
        // Components whose document is not found share the empty path, which leaves their warning
        // without a source.
        const std::string_view path = source == source_of.end() ? std::string_view() : source->second;
        // Several components of a run may come from one source, even through different physical
        // documents; the designator is entered there once.
        if (std::find(told.begin(), told.end(), path) != told.end()) continue;
        const bool added = platform::try_allocating([&] {
          told.push_back(path);
          const auto finding = by_source.try_emplace(path, Finding{listed[k].second, {}}).first;
          // Runs come in designator order, not design order, so a later run can hold an earlier
          // component: R1 on components 5 and 6 sets 5, then U1 on 2 and 3 lowers it to 2.
          finding->second.first = std::min(finding->second.first, listed[k].second);
          finding->second.designators.add(entry);
        });
        if (!added) return std::unexpected(allocation_failed(kPhase, "designator_findings", 1));
      }
    }
    at = end;
  }
  std::vector<std::pair<std::size_t, std::string_view>> order;
  if (auto room = reserve_items(order, by_source.size(), kPhase, "designator_findings"); !room) {
    return platform::forward_error(room);
  }
  for (const auto& [path, finding] : by_source) order.emplace_back(finding.first, path);
  // The map iterates by path, so this sort brings the warnings into design order. A component has
  // one path, so two sources cannot tie on the index.
  std::sort(order.begin(), order.end());
  std::vector<DesignDiagnostic> diagnostics;
  if (auto room = reserve_items(diagnostics, order.size(), kPhase, "designator_findings"); !room) {
    return platform::forward_error(room);
  }
  for (const auto& [first, path] : order) {
    const sch::schdoc::FindingTally& designators = by_source.at(path).designators;
    const bool one = designators.count == 1;
    DesignDiagnostic& diagnostic = diagnostics.emplace_back();
    diagnostic.severity = DiagnosticSeverity::Warning;
    diagnostic.code = kSharedComponentDesignator;
    diagnostic.message = fmt::format("design source gives {} designator{} to more than one component each: {}{}{}",
                                     designators.count, one ? "" : "s", designators.named(),
                                     path.empty() ? "" : ", in ", path);
    if (!path.empty()) diagnostic.source_id = std::string(path);
  }
  return diagnostics;
}

}  // namespace norvex::design::internal::compiled_design
