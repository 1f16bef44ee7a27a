#include "schematic/source_contacts/mixed_states.hpp"

#include <algorithm>

#include "sch/components/harness_connector.hpp"
#include "sch/components/sheet_symbol_record.hpp"
#include "sch/components/signal_harness.hpp"
#include "sch/primitives/port_records.hpp"
#include "sch/primitives/wire_records.hpp"

namespace norvex::schematic::source_contacts {

namespace {

using V = sch::SchRecordVariant;

const ContactConnection* find_linked_connection(std::span<const ContactConnection> connections,
                                                const ContactOwner& owner, std::uint64_t* index = nullptr) {
  for (std::uint64_t i = 0; i < connections.size(); ++i) {
    if (same_contact_owner(connections[i].path.owner, owner)) {
      if (index != nullptr) *index = i;
      return &connections[i];
    }
  }
  return nullptr;
}

bool inside_any(std::span<const ContactRect> rects, std::int64_t x, std::int64_t y) {
  return std::any_of(rects.begin(), rects.end(), [&](const ContactRect& r) { return r.holds(x, y); });
}

}  // namespace

SourceRenderResult<std::span<const std::uint64_t>> connection_link_of(const MixedContacts& mixed,
                                                                      const ContactOwner& owner) {
  std::uint64_t index = 0;
  if (find_linked_connection(mixed.connections, owner, &index) == nullptr) {
    return std::unexpected(contact_invalid("native connection link receiver is absent"));
  }
  for (const auto& group : mixed.link_groups) {
    if (std::find(group.begin(), group.end(), index) != group.end()) return std::span<const std::uint64_t>(group);
  }
  return std::unexpected(contact_invalid("native connection link is absent"));
}

SourceRenderResult<std::uint8_t> linked_connection_kind(std::span<const ContactConnection> connections,
                                                        const ContactOwner& owner) {
  const ContactConnection* c = find_linked_connection(connections, owner);
  if (c == nullptr) return std::unexpected(contact_invalid("native linked connection is absent"));
  return c->kind;
}

SourceRenderResult<std::optional<std::uint32_t>> linked_harness_source(std::span<const ContactConnection> connections,
                                                                       const SourceDocument& document,
                                                                       const ContactOwner& owner) {
  const ContactConnection* c = find_linked_connection(connections, owner);
  if (c == nullptr) return std::unexpected(contact_invalid("native linked connection is absent"));
  if (c->kind != 2 || c->closed) return std::optional<std::uint32_t>{};
  if (!c->present) return std::unexpected(contact_invalid("native physical harness source is absent"));
  const sch::SchRecord* r = document.record(c->slot);
  const auto* harness = r ? r->get_if<V::SignalHarness>() : nullptr;
  if (harness == nullptr) return std::unexpected(contact_invalid("native physical harness source differs"));
  return std::optional<std::uint32_t>(static_cast<std::uint32_t>(harness->color.value));
}

SourceRenderResult<bool> linked_connections_within_rects(const MixedContacts& mixed, const ContactOwner& owner,
                                                         std::span<const ContactRect> rects) {
  if (rects.empty()) return false;
  auto link = connection_link_of(mixed, owner);
  if (!link) return std::unexpected(link.error());
  for (std::uint64_t index : *link) {
    const ContactConnection& c = mixed.connections.at(index);
    const auto& vertices = c.path.vertices.items;
    bool passes = false;
    if (c.closed) {
      passes = !vertices.empty() && inside_any(rects, vertices.front().x, vertices.front().y);
    } else {
      const ContactVertex* previous = nullptr;
      for (const ContactVertex& v : vertices) {
        if (v.on_segment != 0) continue;
        if (previous != nullptr &&
            std::any_of(rects.begin(), rects.end(),
                        [&](const ContactRect& r) { return r.holds(previous->x, previous->y) && r.holds(v.x, v.y); })) {
          passes = true;
          break;
        }
        previous = &v;
      }
    }
    if (!passes) return false;
  }
  return true;
}

SourceRenderResult<bool> part_inside_rects(const sch::SchRecord* record, Slot slot, std::span<const PartEndpoint> ends,
                                           std::span<const ContactRect> rects) {
  if (record == nullptr) return std::unexpected(contact_invalid("native mixed PartBase mask receiver differs"));
  NativeIntPoint at;
  switch (record->variant()) {
    case V::SheetSymbol: at = native_int_point(record->get_if<V::SheetSymbol>()->location); break;
    case V::Port: at = native_int_point(record->get_if<V::Port>()->graphical.location); break;
    case V::BusEntry: at = native_int_point(record->get_if<V::BusEntry>()->graphical.location); break;
    case V::HarnessConnector: at = native_int_point(record->get_if<V::HarnessConnector>()->graphical.location); break;
    default: return std::unexpected(contact_invalid("native mixed PartBase mask receiver differs"));
  }
  if (rects.empty()) return false;
  if (ends.empty()) return inside_any(rects, at.x, at.y);
  for (const ContactRect& r : rects) {
    if (!r.holds(at.x, at.y)) continue;
    if (std::all_of(ends.begin(), ends.end(),
                    [&](const PartEndpoint& e) { return e.owner_slot != slot || e.hidden || r.holds(e.x, e.y); })) {
      return true;
    }
  }
  return false;
}

}  // namespace norvex::schematic::source_contacts
