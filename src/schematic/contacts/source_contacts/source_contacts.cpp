/*
 * Answers lookups into a sheet's finished contact analysis and checks that the analysis belongs to
 * the document about to be painted. The slot lookups bisect tables that must be sorted by slot,
 * and hand out views into them rather than copies. The document check first tests the document's
 * own per-slot tables, then compares them with the copies kept in the contacts, and last tests the
 * blankets of a mixed sheet. The page check remembers its first result, so that repeated calls for
 * one page do not repeat the walk.
 */
#include "schematic/contacts/source_contacts/source_contacts.hpp"

#include <algorithm>

#include "schematic/contacts/source_contacts/mixed_blankets.hpp"
#include "schematic/source/source_template_native/source_template_native.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic::source_contacts {

namespace {

using V = sch::SchRecordVariant;
using source_document::SourceItemRole;


// The field a role binds must be of its kind, owned by a record of the owner's kind whose
// binding table names it.
bool bound(const SourceDocument& d, Slot s, Slot owner, V field, V owner_kind,
           const std::vector<source_document::OptionalSlot>& table) {
  // The size test comes before the index, since && stops at the first false; an owner past the
  // table counts as not bound.
  return d.is_kind(s, field) && d.is_kind(owner, owner_kind) && owner < table.size() && table[owner].is(s);
}

}  // namespace

const LabelSection* find_label_section(const LabelSections& sections, Slot slot) {
  // lower_bound gives the first slot not below the one sought: among slots 3 and 7, asking for 5
  // lands on 7, and the equality test turns that into null.
  auto it = std::lower_bound(sections.begin(), sections.end(), slot,
                             [](const LabelSection& s, Slot v) { return s.slot < v; });
  return it != sections.end() && it->slot == slot ? &*it : nullptr;
}

SourceRenderResult<std::span<const PartEndpoint>> SourceContacts::part_slot_contacts(Slot slot) const {
  if (slot >= record_count) return std::unexpected(contact_invalid("core part slot is absent"));
  if (!topology) return std::span<const PartEndpoint>{};
  const auto& ranges = topology->ranges;
  auto it = std::lower_bound(ranges.begin(), ranges.end(), slot,
                             [](const PartEndpointRange& r, Slot v) { return r.part_slot < v; });
  if (it == ranges.end() || it->part_slot != slot) return std::span<const PartEndpoint>{};
  // first and end form a half-open range into the shared endpoint list: 4 and 7 give endpoints 4,
  // 5 and 6. The span holds only while the topology stays unchanged.
  return std::span<const PartEndpoint>(topology->endpoints).subspan(it->first, it->end - it->first);
}

SourceRenderResult<std::span<const ContactSegment>> SourceContacts::wire_slot_contacts(Slot slot) const {
  if (slot >= record_count) return std::unexpected(contact_invalid("core wire slot is absent"));
  if (!topology) return std::span<const ContactSegment>{};
  const auto& wires = topology->wire_segments;
  auto it = std::lower_bound(wires.begin(), wires.end(), slot,
                             [](const WireSegments& w, Slot v) { return w.wire_slot < v; });
  if (it == wires.end() || it->wire_slot != slot) return std::span<const ContactSegment>{};
  return std::span<const ContactSegment>(it->segments);
}

const JunctionSite* SourceContacts::site_at(std::int64_t x, std::int64_t y) const {
  auto it = junction_sites.find(ContactPoint{x, y});
  return it == junction_sites.end() ? nullptr : &it->second;
}

SourceRenderResult<void> check_document_contact_context(const SourceDocument& d) {
  const std::uint64_t n = d.slot_count();
  const auto differs = [] { return std::unexpected(contact_invalid("native document contact context differs")); };
  // Once these sizes match, the steps below can index the tables by slot without a further test.
  // The owner table is not among them and may be shorter, so its size is tested before each use; a
  // slot past its end has no owner.
  if (n == 0 || d.role.size() != n || d.admitted.size() != n || d.component_comment.size() != n ||
      d.component_designator.size() != n || d.harness_type.size() != n || d.sheet_name.size() != n ||
      d.file_name.size() != n || d.field_sizes.size() != n) {
    return differs();
  }
  const auto& owners = d.index.owners;
  if (!d.is_admitted(0) || d.role[0] != SourceItemRole::Ordinary || (!owners.empty() && owners[0].present) ||
      !d.is_kind(0, V::Sheet)) {
    return differs();
  }
  if (auto ok = source_template_native::verify_template_membership(d); !ok) {
    return std::unexpected(source_document::to_source_render_error(std::move(ok.error())));
  }
  for (Slot s = 1; s < n; ++s) {
    const bool owned = s < owners.size() && owners[s].present;
    const SourceItemRole role = d.role[s];
    const auto code = static_cast<std::uint8_t>(role);
    // Codes 1, 5 and 8 upward count as not attached: such a slot must be neither admitted nor
    // owned, and gets no further test.
    const bool attached = code == 0 || (code >= 2 && code <= 4) || code == 6 || code == 7;
    if (!attached) {
      if (d.is_admitted(s) || owned) return std::unexpected(contact_invalid("nonattached native field has an owner"));
      continue;
    }
    if (!owned) return std::unexpected(contact_invalid("native attached role has no warehouse owner"));
    const Slot owner = owners[s].slot;
    // A drawn record under an undrawn owner is the inconsistency; a hidden field or parameter
    // of a drawn owner is an ordinary sheet.
    if (owner >= n || (d.admitted[s] != 0 && d.admitted[owner] == 0)) {
      return std::unexpected(contact_invalid("native warehouse attachment differs"));
    }
    switch (role) {
      case SourceItemRole::ComponentComment:
        if (!bound(d, s, owner, V::Parameter, V::Component, d.component_comment)) {
          return std::unexpected(contact_invalid("native Comment field binding differs"));
        }
        break;
      case SourceItemRole::ComponentDesignator:
        if (!bound(d, s, owner, V::Designator, V::Component, d.component_designator)) {
          return std::unexpected(contact_invalid("native Designator field binding differs"));
        }
        break;
      case SourceItemRole::HarnessType:
        if (!bound(d, s, owner, V::HarnessType, V::HarnessConnector, d.harness_type)) {
          return std::unexpected(contact_invalid("native HarnessType field binding differs"));
        }
        break;
      case SourceItemRole::SheetName:
      case SourceItemRole::FileName: {
        const bool name = role == SourceItemRole::SheetName;
        // A sheet name or file name needs its entry in field_sizes only when it is admitted; one
        // that is not passes on its binding alone.
        if (!bound(d, s, owner, name ? V::SheetName : V::FileName, V::SheetSymbol, name ? d.sheet_name : d.file_name) ||
            (d.is_admitted(s) && !d.field_sizes[s].present)) {
          return std::unexpected(contact_invalid("native sized sheet field binding differs"));
        }
        break;
      }
      default: break;
    }
  }
  return {};
}

SourceRenderResult<void> SourceContacts::check_document(const SourceDocument& document) const {
  if (auto ok = check_document_contact_context(document); !ok) return ok;
  // The copies must be present before they are read, and they are compared whole: if a single
  // slot's admission changed after the analysis, the contacts are refused.
  if (root_slot != 0 || record_count != document.slot_count() || !admission_copy || !exclusion_copy ||
      *admission_copy != document.admitted || *exclusion_copy != document.template_member) {
    return std::unexpected(contact_invalid("native document contacts differ"));
  }
  // A blanket is drawn from its proof only while the document still holds it as proved.
  if (mixed) return check_blanket_actors(mixed->blanket_actors, document);
  return {};
}

SourceRenderResult<void> PageContactCheck::check(const SourceContacts& contacts, const SourceDocument& document) {
  // The pair is recognised by address alone, so both objects must stay alive and unchanged while
  // the stored result is in use.
  if (result_ && contacts_ == &contacts && document_ == &document) return *result_;
  ++walks_;
  auto result = contacts.check_document(document);
  // The first pair checked is the page's; another pair is checked on its own, never memoized.
  if (!result_) {
    contacts_ = &contacts;
    document_ = &document;
    result_ = result;
  }
  return result;
}

SourceRenderResult<void> check_page_contacts(const SourceView& view, const SourceContacts& contacts,
                                             const SourceDocument& document) {
  // Without a page check, each call runs the full document check again.
  if (view.contacts_check == nullptr) return contacts.check_document(document);
  return view.contacts_check->check(contacts, document);
}

}  // namespace norvex::schematic::source_contacts
