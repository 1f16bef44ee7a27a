/*
 * Gathers the records of where a net's names come from in a fixed order: published name, original
 * name, override name, aliases, items, endpoints. Room for the largest possible list is reserved
 * first, then the pushes run inside one allocation guard, so running out of memory comes back as
 * an error value. A set of joined keys, filled in step with the list, decides whether a record is
 * new.
 */
#include "design/internal/design_parts/net_name_sources.hpp"

#include <array>
#include <unordered_set>

#include "core/checked_reserve.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/design_parts/design_b0_format.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::design_parts {

namespace {

// The six texts that make a name source what it is, joined by a byte no UTF-8 text holds.
std::string name_source_key(std::span<const std::string_view, 6> parts) {
  std::string key;
  // Five separators stand between the six parts even where parts are empty, so a value cannot
  // slide into the next field: document "a" without an object and object "a" without a document
  // give different keys.
  std::size_t length = 5;
  for (const std::string_view part : parts) length += part.size();
  // Runs inside the caller's checked step, which reports a refusal of any growth of the list.
  core::reserve_bounded(key, length);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) key.push_back('\xff');
    key.append(parts[i]);
  }
  return key;
}

struct NameSourceList {
  std::vector<DesignNameSource> sources;
  std::unordered_set<std::string, core::StringHash, std::equal_to<>> seen;

  void push(std::string_view name, std::string_view role, std::string_view source, std::string_view document = {},
            std::string_view object = {}, std::string_view graphical = {}) {
    const std::string_view trimmed = core::trim_unicode_white_space(name);
    if (trimmed.empty()) return;
    const std::array<std::string_view, 6> parts = {trimmed, role, source, document, object, graphical};
    // Role and source are in the key, so "VCC" as winner and "VCC" as compiled alias both stay,
    // while the aliases "VCC" and " VCC " leave one record, at the place of the first.
    if (!seen.insert(name_source_key(parts)).second) return;
    std::vector<SortedJsonObject::Entry> extra;
    if (!graphical.empty()) extra.emplace_back("graphical_id", core::JsonValue::string(std::string(graphical)));
    if (!object.empty()) extra.emplace_back("object_id", core::JsonValue::string(std::string(object)));
    if (!document.empty()) extra.emplace_back("physical_document_id", core::JsonValue::string(std::string(document)));
    sources.push_back(DesignNameSource{std::string(trimmed), std::string(role), std::string(source),
                                       SortedJsonObject::from_entries(std::move(extra))});
  }
};

}  // namespace

DesignResult<std::vector<DesignNameSource>> collect_net_name_sources(const compiled_design::CompiledNetRow& net) {
  // Upper bound: one record per alias, endpoint and item, plus the three single names. Blanks and
  // repeats lower it, so the pushes below stay within the reserved room.
  const std::uint64_t n = net.aliases.size() + net.endpoints.size() + net.items.size() + 3;
  NameSourceList list;
  if (auto room = reserve_items(list.sources, n, kDesignB0Phase, "name_sources"); !room) {
    return platform::forward_error(room);
  }
  if (!platform::try_allocating([&] {
    list.seen.reserve(n);
  })) {
    return std::unexpected(allocation_failed(kDesignB0Phase, "name_sources", n));
  }
  if (!platform::try_allocating([&] {
    list.push(net.name, "winner", "compiled_net");
    // An absent name becomes an empty text, which push drops.
    list.push(net.original_name.value_or(""), "alias", "original_name");
    list.push(net.override_name.value_or(""), "alias", "override_name");
    for (const std::string& alias : net.aliases) list.push(alias, "alias", "compiled_alias");
    for (const auto& item : net.items) {
      // Without an element id the object id also serves as the graphical id; when both are empty,
      // push leaves both keys out.
      list.push(item.name, "candidate", item.kind.empty() ? std::string_view("net_item") : std::string_view(item.kind),
                item.physical_document_id, item.object_id, item.element_id.empty() ? item.object_id : item.element_id);
    }
    for (const auto& endpoint : net.endpoints) {
      list.push(endpoint.name, "candidate",
                endpoint.role.empty() ? std::string_view("endpoint") : std::string_view(endpoint.role), {},
                endpoint.object_id, endpoint.element_id.empty() ? endpoint.object_id : endpoint.element_id);
    }
  })) {
    return std::unexpected(allocation_failed(kDesignB0Phase, "name_sources", n));
  }
  // A member of a local is not moved implicitly on return; without the move the whole list would
  // be copied.
  return std::move(list.sources);
}

}  // namespace norvex::design::internal::design_parts
