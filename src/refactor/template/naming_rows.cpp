/*
 * Builds the template rows of one board net in two steps and orders the finished rows and
 * documents. board_net_template_row fills the columns that hold for the whole net;
 * build_board_net_rows then copies that row for each naming object and adds the object's own
 * columns and review reasons, so both must be given the same board and net reference. The shared
 * source index is built beforehand over all root nets, because one board net alone can't show that
 * a field also names another. The first failure ends a build and is returned in place of the rows
 * or index.
 */
#include "refactor/template/naming_rows.hpp"

#include <algorithm>
#include <variant>

#include "core/checked_reserve.hpp"
#include "platform/forward_error.hpp"
#include "refactor/template/record_kind_names.hpp"
#include "refactor/template/template_paths.hpp"

namespace norvex::refactor::template_output {

namespace fs = std::filesystem;
namespace rd = review_documents;

namespace {

using Reasons = std::set<std::string, std::less<>>;

// A template because editable and read-only fields carry different context types. Contexts of
// other nets are passed over, so a field changed on one net adds nothing to its row for another.
// For a field with raw value "vcc" whose context on the net has "VCC_X" and is removed, both
// reasons are added; the set keeps repeated contexts from adding them twice.
template <class Context>
void add_context_reasons(const std::vector<Context>& contexts, std::string_view net_ref, std::string_view raw_value,
                         Reasons& reasons) {
  for (const Context& context : contexts) {
    if (context.net_ref != net_ref) continue;
    if (context.effective_value != raw_value) reasons.emplace("transformed_authored_value");
    if (context.removed) reasons.emplace("removed_boundary");
  }
}

}  // namespace

std::optional<std::string> board_file_stem(const fs::path& path) {
  // A path that ends in a separator has no file name. ".." does count as one and would be its own
  // stem, so it is turned away by hand.
  if (!path.has_filename() || path.filename() == "..") return std::nullopt;
  return path.stem().string();
}

std::expected<SharedSourceIndex, RefactorError> build_shared_source_index(std::span<const design::StructuralNet> root_nets,
                                                                          const InstanceDefinitions& instances,
                                                                          const BoardIndexes& boards) {
  SharedSourceIndex shared;
  for (const design::StructuralNet& net : root_nets) {
    for (const design::StructuralMember& member : net.members) {
      const auto* child_net = std::get_if<design::StructuralChildNetMember>(&member);
      if (child_net == nullptr) continue;
      auto board = find_prepared_child_source_facts(child_net->instance_ref, instances, boards);
      if (!board) return platform::forward_error(board);
      const auto fields = (*board)->editable_fields_by_net.find(child_net->net_ref);
      // A net without editable fields is normal here and adds nothing, unlike a board that can't
      // be found.
      if (fields == (*board)->editable_fields_by_net.end()) continue;
      for (const design::TracedCarrierField* field : fields->second) {
        // The key leaves out the instance, so two instances of one board meet at the same entry.
        // The value is a set: members I1/A, I1/A and I2/B that reach one field leave two pairs,
        // not three.
        shared[SourceFieldIdentity{field->document_path, field->record_kind, field->unique_id, field->owner_unique_id,
                                   field->field}]
            .emplace(child_net->instance_ref, child_net->net_ref);
      }
    }
  }
  return shared;
}

std::expected<FieldMapRow, RefactorError> board_net_template_row(const BoardNamingIndex& board, std::string_view net_ref,
                                                                 const fs::path& folder, const ModuleLabels& labels,
                                                                 std::string_view instance_ref) {
  FieldMapRow row;
  const std::string stem = board_file_stem(board.project_path).value_or("");
  // An instance without a label gets the stem alone, with no " / " before it.
  const auto label = labels.find(instance_ref);
  row.board = label == labels.end() ? stem : label->second + " / " + stem;
  const auto canonical = board.canonical_nets.find(net_ref);
  if (canonical == board.canonical_nets.end()) return refusal("Canonical child net unavailable");
  auto project = relative_template_path(board.project_path, folder);
  if (!project) return platform::forward_error(project);
  row.project = std::move(*project);
  row.resolved_name = canonical->second->name;
  if (const auto naming = board.net_naming_by_net.find(net_ref); naming != board.net_naming_by_net.end()) {
    // Aliases keep their first-seen order, unlike review reasons, which are sorted: VCC1, VCC2,
    // VCC1 gives "VCC1 | VCC2". The views point into the index's strings, which outlive this set.
    std::set<std::string_view> seen;
    for (const std::string& alias : naming->second->aliases) {
      if (!seen.insert(alias).second) continue;
      if (!row.child_aliases.empty()) row.child_aliases.append(" | ");
      row.child_aliases.append(alias);
    }
  }
  row.net_id = std::string(net_ref);
  return row;
}

std::expected<std::vector<FieldMapRow>, RefactorError> build_board_net_rows(FieldMapRow net_row,
                                                                            const BoardNamingIndex& board,
                                                                            std::string_view net_ref,
                                                                            bool partial_system_coverage,
                                                                            const SharedSourceIndex* shared) {
  // These reasons belong to the net, so every row built below starts with them.
  Reasons base;
  if (const auto naming = board.net_naming_by_net.find(net_ref);
      naming != board.net_naming_by_net.end() && naming->second->auto_named) {
    base.emplace("auto_named");
  }
  if (board.all_nets_incomplete || board.gap_nets.contains(net_ref)) base.emplace("incomplete_naming_coverage");
  if (partial_system_coverage) base.emplace("partial_system_coverage");

  // Empty lists with static lifetime let the references below bind to a real vector whether or not
  // the net has an entry.
  static const std::vector<const design::TracedCarrierField*> kNoEditable;
  static const std::vector<const design::AuthoredField*> kNoReadOnly;
  const auto editable_at = board.editable_fields_by_net.find(net_ref);
  const auto read_only_at = board.read_only_fields_by_net.find(net_ref);
  const auto& editable = editable_at == board.editable_fields_by_net.end() ? kNoEditable : editable_at->second;
  const auto& read_only = read_only_at == board.read_only_fields_by_net.end() ? kNoReadOnly : read_only_at->second;

  std::vector<FieldMapRow> rows;
  if (editable.empty() && read_only.empty()) {
    base.emplace("no_editable_field");
    net_row.review = join_review_reasons(base);
    rows.push_back(std::move(net_row));
    return rows;
  }

  // Editable and read-only values are counted together and compared byte for byte, so "VCC" and
  // "Vcc" differ. When they do, the reason goes on every row of the net, not just on the odd one.
  std::set<std::string_view> values;
  for (const auto* field : editable) values.insert(field->raw_value);
  for (const auto* field : read_only) values.insert(field->raw_value);
  const bool differing = values.size() >= 2;

  // Called from the loops only, so a net without naming objects gets its row even when the project
  // path has no folder. A root path is its own parent, which the second test catches.
  const auto project_folder = [&board]() -> std::expected<fs::path, RefactorError> {
    if (!board.project_path.has_parent_path() || board.project_path.parent_path() == board.project_path) {
      return refusal("Source project has no folder");
    }
    return board.project_path.parent_path();
  };

  core::reserve_bounded(rows, editable.size() + read_only.size());
  for (const design::TracedCarrierField* field : editable) {
    // A copy, so that one field's reasons don't carry over to the next row.
    Reasons reasons = base;
    if (differing) reasons.emplace("differing_authored_values");
    if (shared != nullptr) {
      // The five parts must match those used in build_shared_source_index, in the same order. One
      // pair in the set is this net itself; from two on, an edit of the field reaches another
      // board net too.
      const auto set = shared->find(SourceFieldIdentity{field->document_path, field->record_kind, field->unique_id,
                                                        field->owner_unique_id, field->field});
      if (set != shared->end() && set->second.size() >= 2) reasons.emplace("shared_source_impacts");
    }
    add_context_reasons(field->contexts, net_ref, field->raw_value, reasons);
    auto folder = project_folder();
    if (!folder) return platform::forward_error(folder);
    // Source files are relative to the project's folder, while the project column is relative to
    // the folder given to board_net_template_row.
    auto source_file = relative_template_path(field->document_path, *folder);
    if (!source_file) return platform::forward_error(source_file);
    // net_row is copied, not moved, since later fields need it again.
    FieldMapRow& row = rows.emplace_back(net_row);
    row.source_file = std::move(*source_file);
    row.object_kind = field->record_kind;
    row.field = field->field;
    row.old_value = field->raw_value;
    row.review = join_review_reasons(reasons);
    row.object_uid = field->unique_id;
    row.owner_uid = field->owner_unique_id;
  }
  // These rows leave both UID columns as net_row has them, and the shared index isn't asked
  // because it holds editable fields only.
  for (const design::AuthoredField* field : read_only) {
    Reasons reasons = base;
    reasons.emplace("read-only naming selector");
    if (differing) reasons.emplace("differing_authored_values");
    add_context_reasons(field->contexts, net_ref, field->raw_value, reasons);
    auto folder = project_folder();
    if (!folder) return platform::forward_error(folder);
    auto source_file = relative_template_path(field->source_key.document_path.text(), *folder);
    if (!source_file) return platform::forward_error(source_file);
    auto kind = locator_record_kind_name(field->source_key.locator);
    if (!kind) return platform::forward_error(kind);
    FieldMapRow& row = rows.emplace_back(net_row);
    row.source_file = std::move(*source_file);
    row.object_kind = std::move(*kind);
    // Any field name other than Name is written as "Text".
    row.field = field->field == design::SourceFieldName::Name ? "Name" : "Text";
    row.old_value = field->raw_value;
    row.review = join_review_reasons(reasons);
  }
  return rows;
}

void sort_system_nets(std::vector<rd::RenameTemplateSystemNet>& nets) {
  // Names compare as whole lists, so {"A"} comes before {"A", "B"}, and that before {"B"}; the net
  // id decides between equal lists.
  std::stable_sort(nets.begin(), nets.end(), [](const auto& a, const auto& b) {
    return std::tie(a.names, a.system_net_id) < std::tie(b.names, b.system_net_id);
  });
}

void sort_board_nets(std::vector<rd::RenameTemplateBoardNet>& nets) {
  // An absent module sorts before every present one, as std::optional orders.
  std::stable_sort(nets.begin(), nets.end(), [](const auto& a, const auto& b) {
    // The instance comes before the net id, so two instances with the same module and board names
    // don't get their nets mixed.
    return std::tie(a.module, a.board, a.instance_id, a.net_id) < std::tie(b.module, b.board, b.instance_id, b.net_id);
  });
}

void sort_template_rows(std::vector<FieldMapRow>& rows) {
  // The key is a tuple of references into the row, so comparing copies no strings. The
  // editable-first order of build_board_net_rows doesn't survive this sort: within one net, file
  // and kind, a row with an empty object UID comes before one that has a UID.
  const auto key = [](const FieldMapRow& r) {
    return std::tie(r.system_names, r.system_net_id, r.board, r.source_file, r.net_id, r.object_kind, r.object_uid,
                    r.field, r.old_value);
  };
  std::stable_sort(rows.begin(), rows.end(), [&key](const auto& a, const auto& b) { return key(a) < key(b); });
}

void sort_naming_objects(std::vector<rd::RenameTemplateObject>& objects) {
  std::stable_sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) {
    // The owner UID is not part of the key, so objects that differ only there keep their order.
    return std::tie(a.sheet, a.kind, a.object_uid, a.field, a.value) <
           std::tie(b.sheet, b.kind, b.object_uid, b.field, b.value);
  });
}

}  // namespace norvex::refactor::template_output
