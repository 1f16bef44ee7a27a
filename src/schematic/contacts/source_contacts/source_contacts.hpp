#pragma once

// The contact analysis of one imported sheet. Takes the `SourceDocument` of the native import;
// gives the sheet's `SourceContacts`: the contacts of labels and directives, the part ends and
// what they attach to, each wire's contact pieces, the junction sites the painters place dots
// on, and (on mixed sheets) the connections, links and bus-entry tables. The import keeps it
// beside the document; the painters read it through the queries here, after `check_document`.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/contacts/source_contacts/connection.hpp"
#include "schematic/contacts/source_contacts/parts.hpp"
#include "schematic/contacts/source_contacts/storage.hpp"
#include "schematic/contacts/source_contacts/surface.hpp"
#include "schematic/source/source_document/source_document.hpp"
#include "schematic/source/source_view/page_approximations.hpp"

namespace norvex::schematic {
struct SourceView;
}

namespace norvex::schematic::source_contacts {

// A net label, parameter set or active No-ERC marker and what it touches: wires (kind 8),
// manual junctions (9) and free net labels (12).
struct LabelSection {
  Slot slot = 0;
  std::vector<ContactOwner> contacts;
};
// In slot order.
using LabelSections = std::vector<LabelSection>;
// The section of a slot, by bisection; null when absent.
const LabelSection* find_label_section(const LabelSections& sections, Slot slot);

struct BlanketEdge {
  std::int64_t from_x = 0, from_y = 0, to_x = 0, to_y = 0;
  friend bool operator==(const BlanketEdge&, const BlanketEdge&) = default;
};
struct BlanketActor {
  BlanketEdge edges[4];
  std::int64_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  std::int64_t location_x = 0, location_y = 0;
  Slot slot = 0;
  friend bool operator==(const BlanketActor&, const BlanketActor&) = default;
};

struct BusEntryBuses {
  ContactIdentity entry;
  std::vector<ContactOwner> buses;
};
struct BusEntriesOfBus {
  Slot bus_slot = 0;
  std::vector<ContactIdentity> entries;
};
struct GeneratedBusEntry {
  ContactIdentity bus_side;
  ContactIdentity wire_side;
  Slot wire_slot = 0;
  Slot bus_slot = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// What only a mixed sheet has.
struct MixedContacts {
  std::vector<BlanketActor> blanket_actors;
  std::vector<ContactConnection> connections;
  // The connections' pieces, each connection's rows together.
  std::vector<ContactSegment> attached;
  // Each a list of connection indexes; every connection belongs to one.
  std::vector<std::vector<std::uint64_t>> link_groups;
  std::vector<BusEntryBuses> bus_entry_buses;
  std::vector<BusEntriesOfBus> bus_entries_of_bus;
  std::vector<GeneratedBusEntry> generated_bus_entries;
  // The painters' lookups, built once by `index_mixed_links` (working memory, not charged): the
  // link group of each connection, and the connection indexes sorted by path owner, then by
  // table order.
  std::vector<std::uint64_t> link_of_connection;
  std::vector<std::uint64_t> connections_by_owner;
};
// Builds the lookups of the connections and link groups; Limit "canonical_byte_limit" when
// their memory is refused, InvalidSource "native connection link is absent" for a connection in
// no group.
SourceRenderResult<void> index_mixed_links(MixedContacts& mixed);

struct SourceContacts {
  LabelSections slot_contacts;
  std::optional<MixedContacts> mixed;
  std::optional<PartContactTopology> topology;
  std::optional<std::vector<std::uint8_t>> admission_copy;
  std::optional<std::vector<std::uint8_t>> exclusion_copy;
  JunctionMap junction_sites;
  // Buses and signal harnesses (mixed sheets).
  JunctionMap middle_contacts;
  std::uint64_t root_slot = 0;
  std::uint64_t record_count = 0;

  // The ends of the part at a slot (empty without a topology or an entry); InvalidSource
  // "core part slot is absent" past the records.
  SourceRenderResult<std::span<const PartEndpoint>> part_slot_contacts(Slot slot) const;
  // The contact pieces of the wire at a slot; InvalidSource "core wire slot is absent" past the
  // records.
  SourceRenderResult<std::span<const ContactSegment>> wire_slot_contacts(Slot slot) const;
  // That these contacts were built for this document, before a painter trusts them.
  SourceRenderResult<void> check_document(const SourceDocument& document) const;
  // The junction site at a point of contact units, if any.
  const JunctionSite* site_at(std::int64_t x, std::int64_t y) const;
};

// The analysis of a sheet without sheet symbols, buses, bus entries, harness connectors or
// signal harnesses; `width` and `height` the sheet's extent in contact units. With
// `approximations`, a part end or a label on it whose arrangement the rules do not prove is
// recorded there and left joined to nothing instead of refusing the sheet.
SourceRenderResult<SourceContacts> build_source_contacts(const SourceDocument& document, std::int32_t width,
                                                         std::int32_t height,
                                                         PageApproximations* approximations = nullptr);

// Before the analysis of a sheet without those objects, on a page that draws approximately:
// each top-level net label that names a bus range and each port whose own contacts the rules
// do not prove (it sizes itself, or carries a harness type or an object definition) is left
// out of the contacts and recorded. The label is drawn as stored, joined to nothing; the port's
// painter meets its refusal and the page draws its placeholder.
SourceRenderResult<void> leave_out_unproven_objects(SourceDocument& document, PageApproximations& approximations);

// The analysis of a sheet with sheet symbols, buses, bus entries, harness connectors or signal
// harnesses.
SourceRenderResult<SourceContacts> build_mixed_source_contacts(const SourceDocument& document, std::int32_t width,
                                                               std::int32_t height);

// That the document's per-slot tables are consistent the way the contact code relies on.
SourceRenderResult<void> check_document_contact_context(const SourceDocument& document);

// The document check of one page's painting. Painters check the contacts per object they draw,
// and the check walks every slot; the first check of the page runs it and every later one for
// the same contacts and document gives that same result (the same error when it failed), so a
// page pays the walk once. It lives as long as the painting, while the document stays as it was.
class PageContactCheck {
 public:
  SourceRenderResult<void> check(const SourceContacts& contacts, const SourceDocument& document);
  // How many times the document was walked.
  std::uint64_t walks() const { return walks_; }

 private:
  const SourceContacts* contacts_ = nullptr;
  const SourceDocument* document_ = nullptr;
  std::optional<SourceRenderResult<void>> result_;
  std::uint64_t walks_ = 0;
};

// `contacts.check_document(document)` through the view's page check when it has one.
SourceRenderResult<void> check_page_contacts(const SourceView& view, const SourceContacts& contacts,
                                             const SourceDocument& document);

}  // namespace norvex::schematic::source_contacts
