/*
 * Takes a parsed sheet through a fixed chain of passes, each filling more tables of one
 * SourceDocument, then builds the page's contacts and mask from it. Later passes read what earlier
 * ones stored: root order needs the source index, and identities need the admission flags. The
 * first pass that fails returns its error at once, and the half-filled model is dropped with it.
 * Memory is charged to two budgets, one up to template membership and one from the template import
 * on.
 */
#include "schematic/page/source_document_import/native_import.hpp"

#include <utility>
#include <vector>

#include "core/checked_reserve.hpp"
#include "platform/forward_error.hpp"
#include "sch/primitives/sheet_header_record.hpp"
#include "sch/record/record_common.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "schematic/source/native_sheet_sizing/native_sheet_sizing.hpp"
#include "schematic/page/source_document_import/component_families.hpp"
#include "schematic/page/source_document_import/custom_power_import.hpp"
#include "schematic/source/source_view/sheet_geometry.hpp"
#include "schematic/page/source_document_import/native_slots.hpp"
#include "schematic/page/source_document_import/root_order.hpp"
#include "schematic/source/source_identity/source_identity.hpp"
#include "schematic/source/source_index/source_index.hpp"
#include "schematic/contacts/source_mask_context/source_mask_context.hpp"
#include "schematic/source/source_template_native/source_template_native.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic::source_document_import {

namespace {

using sch::schdoc::Warehouse;
using source_document::NativeBudget;
using source_document::NativeImportError;
using source_document::NativeImportResult;
using source_document::Slot;
using source_document::SourceDocument;

// Each Additional record with the warehouse of its stored owner reference and its IndexInSheet.
std::vector<AdditionalRoot> additional_roots(const sch::schdoc::SchDocument& document, const SourceDocument& model) {
  const auto& additional = document.in(Warehouse::Additional);
  std::vector<AdditionalRoot> out;
  // Slots number the FileHeader records first and the Additional records after them. With 4
  // FileHeader records, slot 4 is Additional record 0, which is the offset used below.
  const std::uint64_t count = model.slot_count() - model.file_header_count;
  core::reserve_bounded(out, count);
  for (std::uint64_t i = 0; i < count; ++i) {
    AdditionalRoot root;
    // The reference list may be shorter than the record list, and an entry may be empty. The root
    // then keeps its default warehouse.
    if (i < additional.owner_refs.size() && additional.owner_refs[i]) {
      root.warehouse = sch::schdoc::warehouse_stream_name(additional.owner_refs[i]->warehouse);
    }
    // The record layer reads an absent IndexInSheet as 0; the stored field tells absence.
    const auto& common = model.records[model.file_header_count + i]->common();
    // A root without the stored field keeps an empty index, which the root order can tell from a
    // stored 0. A record not marked as loaded is taken at its value, with no look at its kept
    // fields.
    if (!common.loaded || common.kept_fields.get("IndexInSheet")) root.index_in_sheet = common.index_in_sheet();
    out.push_back(root);
  }
  return out;
}

// Both the leave-out step and the contact analysis ask this, so that they choose the same path for
// a document. It looks at the whole slot range, not at the roots alone.
bool takes_mixed_contacts(const SourceDocument& document) {
  SlotCursor cursor{0, document.slot_count()};
  return needs_mixed_contacts(cursor, document.admitted, document.records);
}

}  // namespace

NativeImportResult<SourceDocument> import_native_document(const sch::schdoc::SchDocument& document,
                                                          const NativeImportOptions& options) {
  auto collected = collect_native_slots(document);
  if (!collected) return collected;
  SourceDocument model = std::move(*collected);
  const std::uint64_t n = model.slot_count();

  NativeBudget first;
  auto ownership = reserve_slot_tables(model, n, first);
  if (!ownership) return platform::forward_error(ownership);
  // Classification, symbol sizing and the component step learn only whether approximations are
  // allowed; the list itself is not handed to them.
  if (auto ok = classify_slots(model, *ownership, options.approximations != nullptr); !ok) return platform::forward_error(ok);

  // Classification has by now settled the effective owners and keys, for example by detaching
  // hidden records. Both tables are moved into the index, so ownership must not be read after this
  // call.
  auto index = source_index::build_document_source_index(model.records, n, std::move(ownership->effective_owners),
                                                         std::move(ownership->keys), first);
  if (!index) return platform::forward_error(index);
  model.index = std::move(*index);

  auto membership = source_document::alloc_flag_table(n, first);
  if (!membership) return platform::forward_error(membership);
  model.template_member = std::move(*membership);
  // The call reads the very table this loop fills. Going upward matters: an owner stands before
  // its children, so its flag is already set when a child is judged.
  for (Slot s = 0; s < n; ++s) {
    auto member = source_template_native::template_membership(model, model.attached, model.template_member, s);
    if (!member) return platform::forward_error(member);
    model.template_member[s] = *member ? 1 : 0;
  }

  const auto& additional = document.in(Warehouse::Additional);
  const auto roots = additional_roots(document, model);
  // The last argument counts the Additional records that have an entry in the reference list,
  // capped at the number of such records. The root order refuses a count that does not fit its
  // slots.
  auto order = native_root_order(model.index.children_of(0), model.index.owners, model.file_header_count, n, roots,
                                 std::min<std::uint64_t>(additional.owner_refs.size(), n - model.file_header_count));
  if (!order) return platform::forward_error(order);
  model.native_root_order = std::move(*order);

  if (auto ok = native_sheet_sizing::size_sheet_symbols(model, options.approximations != nullptr); !ok) return platform::forward_error(ok);

  // A fresh budget: what the slot tables, index and membership were charged does not count against
  // the steps from here on.
  NativeBudget second;
  if (auto ok = source_template_native::import_templates(model, second); !ok) return platform::forward_error(ok);
  if (auto ok = import_custom_power(model, second); !ok) return platform::forward_error(ok);
  const std::uint64_t additional_count = n - model.file_header_count;
  if (auto ok = import_components(model, additional_count, second, options.approximations != nullptr); !ok) {
    return platform::forward_error(ok);
  }
  if (auto ok = assign_families(model, options.sheet_admission, second); !ok) return platform::forward_error(ok);

  // Reference zones: the sheet's page and zone counts.
  const auto* sheet = model.records[0]->get_if<sch::SchRecordVariant::Sheet>();
  if (sheet == nullptr) return std::unexpected(NativeImportError::invalid_source("document sheet is absent"));
  auto geometry = sheet_zone_counts(*sheet);
  if (!geometry) return std::unexpected(source_document::from_source_render_error(std::move(geometry.error())));
  model.sheet = *geometry;

  // A detached context alone does not end the import. It is refused only when the sheet also holds
  // a ParameterSet record.
  if (options.detached_context) {
    for (Slot s = 0; s < n; ++s) {
      if (model.is_kind(s, sch::SchRecordVariant::ParameterSet)) {
        return std::unexpected(NativeImportError::invalid_options("standalone parameter project context is unavailable"));
      }
    }
  }

  // Must follow the family step, because the admission flags are an input here.
  auto identities = source_identity::compute_source_identities(model, model.admitted, n, options.known_source_keys);
  if (!identities) return platform::forward_error(identities);
  model.identities = std::move(*identities);
  model.mask_rects = source_mask_context::collect_compile_mask_rects(model);
  auto marks = source_document::alloc_flag_table(n, second);
  if (!marks) return platform::forward_error(marks);
  model.painter_marks = std::move(*marks);

  // Without limits in the options the settings keep their defaults.
  if (options.detail_limits) {
    model.settings.detail_limit_a = options.detail_limits->first;
    model.settings.detail_limit_b = options.detail_limits->second;
  }
  model.settings.parameter_flag = options.parameter_flag;
  model.settings.model_flag = options.model_flag;
  return model;
}

// Only the plain analysis can record approximations; the mixed one is not given the list.
SourceRenderResult<source_contacts::SourceContacts> analyse_page_contacts(const SourceDocument& document,
                                                                          PageApproximations* approximations) {
  if (takes_mixed_contacts(document)) {
    return source_contacts::build_mixed_source_contacts(document, document.sheet.width, document.sheet.height);
  }
  return source_contacts::build_source_contacts(document, document.sheet.width, document.sheet.height,
                                                approximations);
}

SourceRenderResult<ImportedPage> import_native_page(const sch::schdoc::SchDocument& document,
                                                    const NativeImportOptions& options) {
  auto imported = import_native_document(document, options);
  if (!imported) return std::unexpected(source_document::to_source_render_error(std::move(imported.error())));
  // Runs before the analysis, so that the contacts are built from the document as this step leaves
  // it. Pages with mixed contacts skip it even when approximations are allowed.
  if (options.approximations != nullptr && !takes_mixed_contacts(*imported)) {
    if (auto ok = source_contacts::leave_out_unproven_objects(*imported, *options.approximations); !ok) {
      return platform::forward_error(ok);
    }
  }
  auto contacts = analyse_page_contacts(*imported, options.approximations);
  if (!contacts) return platform::forward_error(contacts);
  auto mask = source_mask_context::build_mask_context(*imported, imported->mask_rects, *contacts);
  if (!mask) return platform::forward_error(mask);
  imported->mask = std::move(*mask);
  source_parameter_context::RuntimeSystemFacts facts;
  // Only the address is kept, so the page depends on the caller's document staying in place.
  facts.retained_source = &document;
  return ImportedPage{std::move(*imported), std::move(*contacts),
                      source_parameter_context::RuntimeSystemService(std::move(facts))};
}

}  // namespace norvex::schematic::source_document_import
