/*
 * Turns the records of a source document into imported components, then gives the slots their
 * drawing family and admission flag. The component step scans the file header's Parameters to
 * class the Comment of their owners, and hands that class to the import of each component it takes
 * up. The family step works on the result: it reads the component and template child lists and the
 * custom power table, so these must be in the document before it runs. Both steps pass their
 * results on through the SourceDocument and charge their tables to the caller's budget. A failed
 * step returns an error, possibly with earlier tables already stored.
 */
#include "schematic/page/source_document_import/component_families.hpp"

#include <algorithm>

#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"
#include "sch/components/implementation_records.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/record/record_common.hpp"
#include "schematic/source/source_component_native/source_component_native.hpp"
#include "schematic/contacts/source_contacts/port_scalar_witness.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_document_import {

namespace {

using source_document::ConstructorCommentClass;
using source_document::NativeImportError;
using source_document::NativeImportResult;
using source_document::Slot;
using source_document::SourceDocument;
using source_document::SourceFamily;
using source_document::SourceItemRole;
using V = sch::SchRecordVariant;

constexpr std::string_view kUtf8 = "%UTF8%";

// The cast matters where char is signed: a byte such as 0xC3 would be negative and so pass as
// below 0x80. An empty string counts as ASCII.
bool ascii(std::string_view t) {
  return std::all_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// An absent OwnerIndex, or a plain decimal within 32 bits.
std::optional<std::int64_t> plain_owner_index(const sch::RawFields& fields, bool& valid) {
  const auto text = fields.get("OwnerIndex");
  // An absent field means owner 0, and this path leaves the valid flag untouched, so the caller
  // must set it to true beforehand.
  if (!text) return 0;
  std::string_view digits = *text;
  const bool negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.remove_prefix(1);
  std::int64_t value = 0;
  // Ten digits are enough for 32 bits and keep the sum below far from overflowing 64 bits. "-"
  // alone, "+5" and " 5" fail here, and so does an eleven-digit number padded with zeros.
  valid = !digits.empty() && digits.size() <= 10 &&
          std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!valid) return std::nullopt;
  for (const char c : digits) value = value * 10 + (c - '0');
  if (negative) value = -value;
  // The sign is applied before the range test, so "-2147483648" is accepted while "2147483648"
  // passes the digit test and fails here.
  valid = value >= -2147483648LL && value <= 2147483647LL;
  return valid ? std::optional<std::int64_t>(value) : std::nullopt;
}

// Whether a Parameter's stored keys and Name are plain enough to tell whether it is a Comment,
// for keys found canonical: each is ASCII and holds "%UTF8%" only as its prefix, and only when
// some key holds a percent sign.
bool clear_parameter(const sch::RawFields& fields, const source_component_native::FieldKeyScan& keys) {
  // An ASCII byte above the space is no white space of any kind.
  const auto settled = [](char c) { return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x80; };
  // Remembers whether the marker occurs in some key as a prefix or in some value; the last line of
  // the function needs this to decide how strict to be about white space in the name.
  bool utf8_anywhere = false;
  for (const auto& f : fields.fields()) {
    const bool prefixed = keys.any_percent && f.key.starts_with(kUtf8);
    // Nearly every key has no white space at its ends, which settles this at once.
    if (!f.key.empty() && !(settled(f.key.front()) && settled(f.key.back())) &&
        core::has_surrounding_white_space(f.key) && core::eq_ignore_case(core::trim_unicode_white_space(f.key), "name")) {
      // A key such as " Name " is not found by the exact lookup of "Name" below, yet trims to the
      // same word. Which of them counts as the name is then open, so the parameter is reported as
      // unclear.
      return false;
    }
    utf8_anywhere = utf8_anywhere || prefixed || f.value.find(kUtf8) != std::string_view::npos;
  }
  // The "%UTF8%Name" twin wins over the plain Name, and a parameter with neither has an empty
  // name. The caller repeats this lookup and must keep the same precedence, or it would compare a
  // name that was not the one tested here.
  const std::string_view name =
      (keys.any_percent ? fields.get("%UTF8%Name") : std::nullopt).value_or(fields.get("Name").value_or(""));
  if (!ascii(name)) return false;
  // White space around the name makes it unclear only while the marker occurs nowhere in the
  // record. " Comment" in a record without the marker therefore returns false.
  return utf8_anywhere || !core::has_surrounding_white_space(name);
}

// The scan reads only the plain spelling of these fields. A prefixed twin could hold a different
// value, so the caller gives up on the whole scan when one is present.
bool no_utf8_ownership_fields(const sch::RawFields& fields) {
  return !fields.get("%UTF8%Record") && !fields.get("%UTF8%OwnerIndex") && !fields.get("%UTF8%OwnerIndexAdditionalList");
}

// Whether a MapDefiner that maps a pin hangs below the component through Implementation and
// MapDefinerList records, directly or through an ImplementationList. A definer that names no
// pin and no pad changes no designator: the suite prints those pins as stored.
bool maps_a_pin(const sch::SchRecord* record) {
  // Accepts a null record and a record of another kind, answering false for both, so callers need
  // not test what they found in a child list.
  const auto* definer = record == nullptr ? nullptr : record->get_if<V::MapDefiner>();
  return definer != nullptr && (!definer->interface_name.value.view().empty() || !definer->implementation_names.empty());
}

bool has_map_definer(const SourceDocument& m, Slot component) {
  // Returns a reference so that walking the tree copies no lists. A slot beyond the child table
  // gets the shared empty list, which makes it behave like a record without children.
  const auto kids = [&](Slot s) -> const std::vector<Slot>& {
    static const std::vector<Slot> kNone;
    return s < m.children.size() ? m.children[s] : kNone;
  };
  // Covers the lower half of the path, Implementation to MapDefinerList to MapDefiner. Both ways
  // of reaching an Implementation from the component use it.
  const auto through_implementation = [&](Slot impl) {
    for (const Slot list : kids(impl)) {
      if (!m.is_kind(list, V::MapDefinerList)) continue;
      for (const Slot definer : kids(list)) {
        if (maps_a_pin(m.record(definer))) return true;
      }
    }
    return false;
  };
  // Looks at fixed depths instead of recursing, so a definer at another depth is not found and a
  // cycle in the child lists could not trap the search.
  for (const Slot c : kids(component)) {
    if (m.is_kind(c, V::Implementation) && through_implementation(c)) return true;
    if (m.is_kind(c, V::ImplementationList)) {
      for (const Slot impl : kids(c)) {
        if (m.is_kind(impl, V::Implementation) && through_implementation(impl)) return true;
      }
    }
  }
  return false;
}

}  // namespace

// Classes what the header's Parameters say about the Comment of their owner. The class of slot k
// starts as None, becomes Plain once a clear Comment parameter names k as owner, and Unverified
// when only unclear parameters do. Input outside the expected form is no error: it turns the whole
// table to Unverified.
NativeImportResult<std::vector<ConstructorCommentClass>> constructor_comment_classes(const SourceDocument& m,
                                                                                    std::uint64_t additional_count,
                                                                                    source_document::NativeBudget& budget) {
  const std::uint64_t n = m.slot_count();
  const std::uint64_t f = m.file_header_count;
  // The scan indexes the records by header position, so a header count above the slot count would
  // run past the end of the table.
  if (n < f) return std::unexpected(NativeImportError::invalid_source("original constructor Comment warehouse differs"));
  auto classes = source_document::alloc_table<ConstructorCommentClass>(n, source_document::kFlagWeight, budget,
                                                                       ConstructorCommentClass::None);
  if (!classes) return platform::forward_error(classes);
  // With additional records present the header alone does not settle ownership here: the loop is
  // skipped and all slots end as Unverified.
  bool valid = additional_count == 0;
  for (Slot s = 0; valid && s < f; ++s) {
    if (s >= n) return std::unexpected(NativeImportError::invalid_source("original constructor Comment source differs"));
    const sch::SchRecord& r = *m.records[s];
    const sch::RawFields& fields = r.common().kept_fields;
    // Most records' keys hold no percent sign, and so no "%UTF8%" twin to look up.
    const auto keys = source_component_native::scan_field_keys(fields);
    const auto twin = [&](std::string_view key) {
      return keys.any_percent ? fields.get(key) : std::optional<std::string_view>();
    };
    // This test comes before the Parameter filter on purpose: a key or ownership twin of this sort
    // in a header record of any kind ends the scan, not just one in a Parameter.
    if (!keys.canonical || (keys.any_percent && !no_utf8_ownership_fields(fields))) {
      valid = false;
      break;
    }
    if (r.variant() != V::Parameter) continue;
    const auto ignore = fields.get("IgnoreOnLoad");
    const auto list = fields.get("OwnerIndexAdditionalList");
    bool index_valid = true;
    const auto k = plain_owner_index(fields, index_valid);
    // The record must be loaded, be stored as type 41, and have both flags either absent or
    // exactly "F". Testing the index validity here is also what makes it allowed to dereference
    // the owner index below.
    if (!r.common().loaded || fields.get("RECORD") != std::optional<std::string_view>("41") ||
        twin("%UTF8%IgnoreOnLoad") || (ignore && *ignore != "F") || (list && *list != "F") || !index_valid) {
      valid = false;
      break;
    }
    // An owner outside the header range classes nothing and does not spoil the scan. With 10
    // header records, owners 0 to 9 are classed while -1 and 10 are passed over.
    if (*k < 0 || static_cast<std::uint64_t>(*k) >= f) continue;
    const bool clear = clear_parameter(fields, keys);
    const std::string_view name = twin("%UTF8%Name").value_or(fields.get("Name").value_or(""));
    const bool comment = clear && core::eq_ignore_case(name, "Comment");
    // The owner index is used directly as a slot, which holds because the range test above limits
    // it to header records, and these take the first slots.
    auto& klass = (*classes)[static_cast<std::size_t>(*k)];
    // Plain outranks Unverified whatever the order of the records. If an unclear parameter of
    // owner 5 comes first, slot 5 goes None, Unverified, then Plain when the Comment follows; in
    // the reverse order it stays Plain.
    if (klass == ConstructorCommentClass::Plain || comment) {
      klass = ConstructorCommentClass::Plain;
    } else if (klass == ConstructorCommentClass::Unverified || !clear) {
      klass = ConstructorCommentClass::Unverified;
    }
  }
  // One unexpected record discards the classes found so far as well, since a scan that stopped
  // early could have missed a later Comment for a slot it already classed.
  if (!valid) std::fill(classes->begin(), classes->end(), ConstructorCommentClass::Unverified);
  return classes;
}

// Imports the components in slot order and records a context for those that succeed. Failure of
// one component ends the step, unless approximating is set and the refusal concerns that
// component's own records.
NativeImportResult<> import_components(SourceDocument& m, std::uint64_t additional_count,
                                       source_document::NativeBudget& budget, bool approximating) {
  const std::uint64_t n = m.slot_count();
  m.has_compile_masks = false;
  // Must be complete before the component loop, because placed components are imported with this
  // flag and a mask may stand in a later slot than the component. Unattached masks do not count.
  for (Slot s = 0; s < n; ++s) m.has_compile_masks = m.has_compile_masks || (m.is_attached(s) && m.is_kind(s, V::CompileMask));
  auto classes = constructor_comment_classes(m, additional_count, budget);
  if (!classes) return platform::forward_error(classes);
  m.constructor_comment_class = std::move(*classes);
  // The table has an entry for each slot, and an entry without a value means that no component was
  // imported there. Later loops over this table rely on that to skip slots.
  auto components = source_document::alloc_table<std::optional<source_document::NativeComponentSource>>(n, 96, budget);
  if (!components) return platform::forward_error(components);
  m.components = std::move(*components);
  auto contexts = source_document::reserve_list<source_document::ComponentContext>(n, source_document::kTable16Weight,
                                                                                   budget);
  if (!contexts) return platform::forward_error(contexts);
  m.component_contexts = std::move(*contexts);
  for (Slot s = 0; s < n; ++s) {
    // A component that already carries a refusal is left without an entry here, so it is not
    // imported again and cannot fail the step.
    if (!m.is_attached(s) || !m.is_kind(s, V::Component) || m.refusal_of(s) != nullptr) continue;
    const auto klass = m.constructor_comment_class[s];
    // A template's components are drawn only while the sheet shows its template graphics.
    if (m.is_template_member(s) && !m.show_template_graphics) continue;
    auto imported = m.is_template_member(s)
                        ? source_component_native::import_template_component(m, s, klass)
                        : source_component_native::import_placed_component(m, s, m.has_compile_masks, klass);
    if (!imported) {
      // A component whose own appearance the import refuses costs the page only that
      // component, where the page can say so.
      const auto* appearance = imported.error().appearance();
      // Being an appearance refusal is not enough: the slot it names must lie within this
      // component. A refusal that points elsewhere, or an error with no appearance at all, stops
      // the whole import.
      if (!approximating || appearance == nullptr || !m.index.within(s, appearance->slot)) {
        return platform::forward_error(imported);
      }
      // Failing to record the refusal is reported as the allocation limit, since going on would
      // drop the component without a trace.
      if (!m.refuse_object(s, imported.error(), true)) {
        return std::unexpected(NativeImportError::limit(source_document::kAllocationLimit));
      }
      continue;
    }
    m.components[s] = std::move(*imported);
    // Contexts hold imported components only, in rising slot order, so a position in this list is
    // not a slot; the slot is stored in the entry.
    m.component_contexts.push_back(source_document::ComponentContext{s, has_map_definer(m, s)});
  }
  return {};
}

namespace {

// Decides the drawing family of one slot from its kind, its place in the ownership tree and what
// earlier steps stored. It keeps references to the document and its index, so it must not outlive
// them, and it changes neither.
class FamilyRules {
 public:
  explicit FamilyRules(const SourceDocument& m) : m_(m), idx_(m.index) {}

  bool root(Slot s) const { return idx_.is_root(s); }
  bool childless(Slot s) const { return idx_.childless(s); }
  // A slot beyond the owner table and an owner entry marked absent both give no value, so the
  // placement tests built on this simply answer false.
  std::optional<Slot> owner(Slot s) const {
    return s < idx_.owners.size() && idx_.owners[s].present ? std::optional<Slot>(idx_.owners[s].slot) : std::nullopt;
  }
  bool owned_by_root(Slot s, V kind) const {
    const auto o = owner(s);
    return o && m_.is_kind(*o, kind) && root(*o);
  }
  bool is_template_component(Slot s) const { return m_.is_kind(s, V::Component) && owned_by_root(s, V::Template); }
  // Only two positions count as placed: at the root, or directly under a Template that is itself
  // at the root. A component nested deeper fails, and its pins and graphics then fail with it.
  bool is_placed_component(Slot c) const {
    return m_.is_kind(c, V::Component) && (root(c) || owned_by_root(c, V::Template));
  }
  bool is_placed_component_child(Slot s) const {
    const auto o = owner(s);
    return o && is_placed_component(*o);
  }
  bool is_placed_childless_graphic(Slot s) const {
    return childless(s) && (root(s) || is_placed_component_child(s) || owned_by_root(s, V::Template));
  }
  bool is_parameter_set_child(Slot s) const { return childless(s) && owned_by_root(s, V::ParameterSet); }
  // A root power port whose symbol its own children carry: the custom power import took them
  // up, and the port's painter draws them.
  bool carries_custom_symbol(Slot s) const {
    return root(s) && s < m_.custom_power.size() && !std::holds_alternative<std::monostate>(m_.custom_power[s]);
  }
  bool is_custom_symbol_child(Slot s) const {
    const auto o = owner(s);
    return childless(s) && o && m_.is_kind(*o, V::PowerPort) && carries_custom_symbol(*o);
  }

  // There are three outcomes: a family to draw, None for a slot that is passed over without
  // complaint, and an error for a record that cannot be drawn where it stands. The caller treats
  // the last as fatal unless the slot has a refusal mark.
  NativeImportResult<SourceFamily> family(Slot s) const {
    const auto refused = [&] { return std::unexpected(NativeImportError::unsupported(s, "unimplemented_source_family")); };
    const auto when = [&](bool ok, SourceFamily f) -> NativeImportResult<SourceFamily> {
      if (ok) return f;
      return refused();
    };
    if ((m_.is_template_member(s) && !m_.show_template_graphics) || !m_.is_attached(s)) return SourceFamily::None;
    if (s >= m_.slot_count()) return std::unexpected(NativeImportError::invalid_source("document item is absent"));
    const bool root_childless = root(s) && childless(s);
    // This must come before the switch. A Line or Polygon owned by a power port is neither at the
    // root nor under a component or template, so the graphic rule below would refuse it.
    if (is_custom_symbol_child(s) && (m_.is_kind(s, V::Line) || m_.is_kind(s, V::Polygon))) return SourceFamily::None;
    switch (m_.records[s]->variant()) {
      case V::Component: return when(root(s) || is_template_component(s), SourceFamily::Component);
      case V::Pin: return when(is_placed_component_child(s), SourceFamily::Pin);
      case V::IeeeSymbol: return when(is_placed_component_child(s) && childless(s), SourceFamily::Shape);
      case V::Label: return when(is_placed_childless_graphic(s), SourceFamily::Label);
      case V::Polyline: return when(is_placed_childless_graphic(s), SourceFamily::Polyline);
      case V::Line: return when(is_placed_childless_graphic(s), SourceFamily::Line);
      case V::Arc: return when(is_placed_childless_graphic(s), SourceFamily::Arc);
      case V::Bezier:
      case V::Polygon:
      case V::Ellipse:
      case V::PieChart:
      case V::RoundRectangle:
      case V::EllipticalArc:
      case V::Rectangle: return when(is_placed_childless_graphic(s), SourceFamily::Shape);
      case V::Image: return when(is_placed_childless_graphic(s), SourceFamily::Image);
      case V::Designator: return when(is_placed_component_child(s), SourceFamily::Designator);
      case V::SheetSymbol: return when(root(s), SourceFamily::SheetSymbol);
      case V::Wire: return when(root(s), SourceFamily::Wire);
      case V::Template: return when(root(s), SourceFamily::Template);
      case V::ParameterSet: return when(root(s), SourceFamily::ParameterSet);
      case V::HarnessConnector: return when(root(s), SourceFamily::HarnessConnector);
      // A power port with children is normally refused, since only childless root ports pass the
      // first test. The second lets through those whose children the custom import has dealt with.
      case V::PowerPort: return when(root_childless || carries_custom_symbol(s), SourceFamily::PowerPort);
      case V::NoErc: return when(root_childless, SourceFamily::NoErc);
      case V::NetLabel: return when(root_childless, SourceFamily::NetLabel);
      case V::Blanket: return when(root_childless, SourceFamily::Blanket);
      case V::Bus:
      case V::SignalHarness: return when(root_childless, SourceFamily::Bus);
      case V::Junction: return when(root_childless, SourceFamily::Junction);
      case V::BusEntry: return when(root_childless, SourceFamily::BusEntry);
      case V::Note: return when(root_childless, SourceFamily::Note);
      case V::CompileMask: return when(root_childless, SourceFamily::CompileMask);
      case V::Port:
        if (!root_childless) return refused();
        // Only success or failure matters here; the scalars read are dropped. A port whose stored
        // scalars cannot be read therefore fails at this point and not while drawing.
        if (auto ok = source_contacts::read_port_original_scalars(s, *m_.records[s]); !ok) {
          return platform::forward_error(ok);
        }
        return SourceFamily::Port;
      case V::TextFrame:
        // A text frame of a placed component is drawn with it, as real symbols carry them.
        return when(childless(s) && (root(s) || owned_by_root(s, V::Template) || is_placed_component_child(s)),
                    SourceFamily::TextFrame);
      case V::SheetEntry: return when(m_.entry_anchors[s].present, SourceFamily::SheetEntry);
      case V::Sheet: return when(s == 0, SourceFamily::Sheet);
      case V::SheetName:
      case V::FileName:
        return when(m_.role[s] == SourceItemRole::SheetName || m_.role[s] == SourceItemRole::FileName,
                    SourceFamily::SheetSymbolField);
      case V::HarnessEntry: return SourceFamily::HarnessEntry;
      case V::HarnessType: return when(m_.role[s] == SourceItemRole::HarnessType, SourceFamily::HarnessType);
      // These records have no drawing of their own. They yield None instead of a refusal, so a
      // component that carries them does not fail the page.
      case V::ImplementationList:
      case V::Implementation:
      case V::MapDefinerList:
      case V::ImplParams: return SourceFamily::None;
      case V::Parameter: return parameter(s);
      case V::MapDefiner:
      case V::HarnessSplice:
      case V::HarnessLayoutLabel:
      case V::HarnessBundle:
      case V::ObjectDefinition:
      case V::Hyperlink:
      case V::CrossSheetConnector: return refused();
    }
    return refused();
  }

 private:
  // The order of the tests decides the result: hidden pin parameters first, then component, sheet
  // and parameter set. An image parameter is refused wherever it stands, and a visible parameter
  // of a pin matches no rule and is refused too.
  NativeImportResult<SourceFamily> parameter(Slot s) const {
    const auto* p = m_.records[s]->get_if<V::Parameter>();
    const bool image = p->image_parameter;
    const auto o = owner(s);
    if (p->is_hidden.value && !image && childless(s) && o && m_.is_kind(*o, V::Pin) && is_placed_component_child(*o)) {
      return SourceFamily::PinParameter;
    }
    if (is_placed_component_child(s) && !image) return SourceFamily::ComponentParameter;
    if (root(s) && !image) return SourceFamily::SheetParameter;
    if (image) return std::unexpected(NativeImportError::unsupported(s, "unimplemented_image_parameter"));
    if (is_parameter_set_child(s)) return SourceFamily::ParameterSetParameter;
    return std::unexpected(NativeImportError::unsupported(s, "unimplemented_source_family"));
  }

  const SourceDocument& m_;
  const source_document::DocumentSourceIndex& idx_;
};

}  // namespace

// Needs the templates, components and custom power table filled beforehand. Families are settled
// for all slots first, because the admission rules below read them.
NativeImportResult<> assign_families(SourceDocument& m, bool sheet_admission, source_document::NativeBudget& budget) {
  const std::uint64_t n = m.slot_count();
  auto families = source_document::alloc_table<SourceFamily>(n, source_document::kFlagWeight, budget, SourceFamily::None);
  if (!families) return platform::forward_error(families);
  const FamilyRules rules(m);
  for (Slot s = 0; s < n; ++s) {
    auto family = rules.family(s);
    // An object refused with its records, and each record of it, keeps the family its kind
    // gives it as far as that holds without the rest; its page draws only its placeholder.
    if (!family && m.has_refusal_mark(s, SourceDocument::kOutOfContacts)) {
      family = SourceFamily::None;
    }
    if (!family) return platform::forward_error(family);
    (*families)[s] = *family;
  }
  m.family = std::move(*families);

  auto base = source_document::alloc_flag_table(n, budget);
  if (!base) return platform::forward_error(base);
  // Admission starts with the root objects that have a family. Sheet parameters are held back, so
  // being at the root does not admit them.
  for (const Slot r : m.native_root_order) {
    if (m.family[r] != SourceFamily::None && m.family[r] != SourceFamily::SheetParameter) (*base)[r] = 1;
  }
  for (const auto& entry : m.templates) {
    if (!entry) continue;
    for (const Slot c : entry->children) (*base)[c] = 1;
  }
  // Children listed by an imported component are admitted whatever their family. A component that
  // was refused or skipped has no entry, so its children gain nothing from this loop.
  for (const auto& component : m.components) {
    if (!component) continue;
    for (const Slot c : component->children) (*base)[c] = 1;
  }
  for (Slot s = 0; s < n; ++s) {
    switch (m.family[s]) {
      case SourceFamily::SheetEntry:
      case SourceFamily::SheetSymbolField:
      case SourceFamily::HarnessEntry:
      // For these families the attachment flag replaces what the loops above set, in both
      // directions: an attached entry is admitted although no child list named it.
      case SourceFamily::HarnessType: (*base)[s] = m.attached[s]; break;
      case SourceFamily::ParameterSetParameter:
        (*base)[s] = m.records[s]->get_if<V::Parameter>()->is_hidden.value ? (*base)[s] : 1;
        break;
      default: break;
    }
  }
  auto admitted = source_document::alloc_flag_table(n, budget);
  if (!admitted) return platform::forward_error(admitted);
  for (Slot s = 0; s < n; ++s) {
    (*admitted)[s] = m.family[s] == SourceFamily::Sheet ? static_cast<std::uint8_t>(sheet_admission) : (*base)[s];
  }
  m.admitted = std::move(*admitted);
  return {};
}

}  // namespace norvex::schematic::source_document_import
