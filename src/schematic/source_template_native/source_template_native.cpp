/*
 * Decides which records belong to a sheet template, checks a stored membership table against that
 * decision, and lists the drawable children of each root template. A slot's answer builds on the
 * answer for its owner, so slots have to be settled in ascending order. The child lists rest on
 * the same attachment and membership tables, and contradictions are reported as errors instead of
 * being skipped.
 */
#include "schematic/source_template_native/source_template_native.hpp"

#include <algorithm>

#include "sch/primitives/sheet_header_record.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_template_native {

namespace {

using source_document::NativeImportError;
using V = sch::SchRecordVariant;

// Shared by two refusals in template_membership: a kind its owner may not hold, and a child that
// is unattached or has children where it may have none.
constexpr std::string_view kGraphicChild = "unqualified_fresh_template_graphic_child";

// With graphics shown, a Template may hold Components, which may in turn hold their own few kinds.
// With graphics hidden, only direct children of a Template are allowed; Polygon and Line join the
// list and Component leaves it.
bool allowed_under(bool shown, V owner, V child) {
  if (shown) {
    if (owner == V::Template) {
      return child == V::Component || child == V::Label || child == V::Polyline || child == V::TextFrame ||
             child == V::Image;
    }
    if (owner == V::Component) {
      return child == V::Label || child == V::Rectangle || child == V::Image || child == V::Designator ||
             child == V::Parameter;
    }
    return false;
  }
  return owner == V::Template && (child == V::Label || child == V::Polyline || child == V::Polygon ||
                                  child == V::Line || child == V::TextFrame || child == V::Image);
}

}  // namespace

// Gives true for a member, false for a record outside any template, and an error for an
// arrangement not handled. The entry for c's owner must already be final in membership; c's own
// entry is not read. The table may be shorter than the document, and an owner beyond its end
// counts as no member.
NativeImportResult<bool> template_membership(const SourceDocument& model, std::span<const std::uint8_t> attached,
                                             std::span<const std::uint8_t> membership, Slot c) {
  const auto& index = model.index;
  if (c >= model.slot_count() || c >= index.owners.size()) {
    return std::unexpected(NativeImportError::invalid_source("native template source slot is missing"));
  }
  const auto owner = index.owners[c];
  // An owner must come before its child, because the child's answer reads the owner's entry.
  if (owner.present && owner.slot >= c) {
    return std::unexpected(NativeImportError::unsupported(c, "unqualified_template_import_chronology"));
  }
  const V kind = model.records[c]->variant();
  const bool is_attached = c < attached.size() && attached[c] != 0;
  if (kind == V::Template) {
    // A Template is a member only when attached and owned by slot 0; anywhere else it is an error,
    // not a plain false.
    if (owner.is(0) && is_attached) return true;
    return std::unexpected(NativeImportError::unsupported(c, "unqualified_fresh_template_owner"));
  }
  if (!owner.present || owner.slot >= membership.size() || membership[owner.slot] == 0) return false;
  const bool shown = model.records[0]->variant() == V::Sheet && model.show_template_graphics;
  if (!allowed_under(shown, model.records[owner.slot]->variant(), kind)) {
    return std::unexpected(NativeImportError::unsupported(c, kGraphicChild));
  }
  // Only a Component may have children of its own here. A Label that owns a record is refused even
  // though its kind is allowed.
  if (is_attached && (kind == V::Component || index.childless(c))) return true;
  return std::unexpected(NativeImportError::unsupported(c, kGraphicChild));
}

NativeImportResult<> verify_template_membership(const SourceDocument& model) {
  const std::uint64_t n = model.slot_count();
  if (model.template_member.size() != n || model.attached.size() != n) {
    return std::unexpected(NativeImportError::invalid_source("native template membership length differs"));
  }
  // The empty test comes first because records[0] is read next, and again for each slot below.
  if (n == 0 || model.records[0]->variant() != V::Sheet) {
    return std::unexpected(NativeImportError::invalid_source("native template sheet is absent"));
  }
  // Membership is judged by the model's copy of this flag, so a copy that differs from the sheet
  // record would select the wrong list of kinds.
  if (model.records[0]->get_if<V::Sheet>()->show_template_graphics.value != model.show_template_graphics) {
    return std::unexpected(NativeImportError::invalid_source("native template visibility getter differs"));
  }
  for (Slot s = 0; s < n; ++s) {
    // The stored table is both input and expected result. That works in ascending order: an owner
    // has a lower slot, so its entry was already confirmed when its child reads it.
    auto member = template_membership(model, model.attached, model.template_member, s);
    if (!member) return platform::forward_error(member);
    if (*member != (model.template_member[s] != 0)) {
      return std::unexpected(NativeImportError::invalid_source("native template membership differs"));
    }
  }
  return {};
}

NativeImportResult<> import_templates(SourceDocument& model, source_document::NativeBudget& budget) {
  const auto is_template = [&](Slot s) { return model.is_kind(s, V::Template); };
  // With graphics hidden or no Template among the roots, this succeeds and leaves model.templates
  // untouched.
  if (!model.show_template_graphics ||
      std::none_of(model.native_root_order.begin(), model.native_root_order.end(), is_template)) {
    return {};
  }
  const std::uint64_t n = model.slot_count();
  // Tested before the table is requested, so a larger document is refused without drawing on the
  // budget; exactly 4194304 slots still pass.
  if (n > 4194304) return std::unexpected(NativeImportError::limit(source_document::kAllocationLimit));
  auto table = source_document::alloc_table<std::optional<source_document::TemplateEntry>>(n, 32, budget);
  if (!table) return platform::forward_error(table);
  model.templates = std::move(*table);
  for (const Slot t : model.native_root_order) {
    if (!is_template(t)) continue;
    if (!model.is_attached(t) || !model.is_template_member(t) || !model.index.is_root(t)) {
      return std::unexpected(NativeImportError::invalid_source("visible Template source context differs"));
    }
    const auto& children = model.index.children_of(t);
    auto list = source_document::reserve_word_list(children.size(), budget);
    if (!list) return platform::forward_error(list);
    for (const Slot c : children) {
      if (!model.is_attached(c) || !model.is_template_member(c)) {
        return std::unexpected(NativeImportError::invalid_source("Template child attachment differs"));
      }
      const V kind = model.records[c]->variant();
      // The same kinds that allowed_under accepts below a Template when graphics are shown; a kind
      // added there must be added here too, or the import refuses it.
      if (kind != V::Component && kind != V::Label && kind != V::Polyline && kind != V::TextFrame && kind != V::Image) {
        return std::unexpected(NativeImportError::unsupported(c, "unqualified_native_template_draw_child"));
      }
      list->push_back(c);
    }
    // Indexed by the template's slot, not by its place among the roots. A list is stored only
    // after all its children pass, in the order the index gives them.
    model.templates[t] = source_document::TemplateEntry{std::move(*list), t};
  }
  return {};
}

}  // namespace norvex::schematic::source_template_native
