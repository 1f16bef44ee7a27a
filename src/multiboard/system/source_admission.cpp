#include "multiboard/system/source_admission.hpp"

#include <set>
#include <utility>

namespace norvex::multiboard::system {

namespace {

using Selectors = std::set<NativeSourceSelector>;

template <typename Row, typename Keep>
void filter(std::vector<Row>& rows, Keep keep) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (keep(rows[i])) {
      if (kept != i) rows[kept] = std::move(rows[i]);
      ++kept;
    }
  }
  rows.resize(kept);
}

template <typename Row>
Selectors selectors_of(const std::vector<Row>& rows) {
  Selectors out;
  for (const Row& row : rows) out.insert(native_source_selector(row.source_key));
  return out;
}

}  // namespace

NativeSourceSelector native_source_selector(const jo::SystemSourceKey& key) {
  return {key.document_path, key.object_kind, key.owner_path};
}

jo::LocalIssue system_source_issue(const jo::SystemSourceKey& key, std::string_view reason) {
  return {jo::CompiledSourceKey{key}, std::string(reason)};
}

void admit_native_sources(jo::SystemSource& source, const PinAncestors& ancestors) {
  std::map<NativeSourceSelector, std::pair<std::size_t, const jo::SystemSourceKey*>> counts;
  const auto count = [&](const auto& rows) {
    for (const auto& row : rows) {
      auto& slot = counts[native_source_selector(row.source_key)];
      if (slot.first++ == 0) slot.second = &row.source_key;
    }
  };
  count(source.modules);
  count(source.entries);
  count(source.pins);
  count(source.connections);
  count(source.physical_connections);
  count(source.links);

  std::vector<jo::LocalIssue> issues;
  Selectors ambiguous;
  for (const auto& [selector, slot] : counts) {
    if (slot.first < 2) continue;
    ambiguous.insert(selector);
    issues.push_back(system_source_issue(*slot.second, kSelectorAmbiguous));
  }
  const auto own_ambiguous = [&](const jo::SystemSourceKey& key) { return ambiguous.contains(native_source_selector(key)); };

  filter(source.modules, [&](const jo::SystemModule& row) { return !own_ambiguous(row.source_key); });
  filter(source.connections, [&](const jo::SystemConnection& row) { return !own_ambiguous(row.source_key); });
  Selectors owners = selectors_of(source.modules);
  const Selectors connections = selectors_of(source.connections);
  owners.insert(connections.begin(), connections.end());

  const auto depends = [&](const jo::SystemSourceKey& own, bool admitted) {
    if (own_ambiguous(own)) return false;
    if (!admitted) issues.push_back(system_source_issue(own, kAncestorUnavailable));
    return admitted;
  };
  filter(source.entries, [&](const jo::SystemEntry& row) {
    return depends(row.source_key, owners.contains(native_source_selector(row.owner_source_key)));
  });
  const Selectors entries = selectors_of(source.entries);
  filter(source.pins, [&](const jo::SystemPin& row) {
    const auto ancestor = ancestors.find(native_source_selector(row.source_key));
    return depends(row.source_key, ancestor != ancestors.end() && owners.contains(ancestor->second));
  });
  for (jo::SystemPin& pin : source.pins) {
    if (pin.entry_source_key && !entries.contains(native_source_selector(*pin.entry_source_key))) {
      issues.push_back(system_source_issue(pin.source_key, kEffectiveEntryUnavailable));
      pin.entry_source_key.reset();
    }
  }
  const Selectors pins = selectors_of(source.pins);
  filter(source.physical_connections, [&](const jo::PhysicalConnection& row) {
    return depends(row.source_key, connections.contains(native_source_selector(row.connection_source_key)));
  });
  const Selectors physical = selectors_of(source.physical_connections);
  filter(source.links, [&](const jo::SystemLink& row) {
    return depends(row.source_key, physical.contains(native_source_selector(row.physical_connection_source_key)));
  });
  for (jo::SystemLink& link : source.links) {
    bool replaced = false;
    for (jo::LinkEndpoint& endpoint : link.endpoints) {
      const auto* present = std::get_if<jo::PresentEndpoint>(&endpoint);
      if (present == nullptr || pins.contains(native_source_selector(present->source_key))) continue;
      issues.push_back(system_source_issue(present->source_key, kLinkPinUnavailable));
      // A pin key always has an owner path; its last number is the native pin id.
      const std::int32_t pin_id = present->source_key.owner_path.empty() ? 0 : present->source_key.owner_path.back();
      endpoint = jo::AmbiguousEndpoint{pin_id, std::string(kPinSelectorAmbiguous)};
      replaced = true;
    }
    if (replaced && std::holds_alternative<jo::ExactNet>(link.system_net_binding)) {
      link.system_net_binding = jo::Ambiguous{std::string(kLinkDependencyAmbiguous)};
    }
  }
  source.issues.insert(source.issues.end(), std::make_move_iterator(issues.begin()), std::make_move_iterator(issues.end()));
}

}  // namespace norvex::multiboard::system
