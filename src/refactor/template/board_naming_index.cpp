/*
 * Sorts one board's naming fields by net into those that can be edited and those that can only be
 * read, and adds the nets' naming, canonical rows and gaps. The editable fields are gathered
 * first, because an authored field counts as read-only on a net only if no editable field repeats
 * it there. A second function finds a finished index by going from instance to definition to
 * board.
 */
#include "refactor/template/board_naming_index.hpp"

#include <string_view>
#include <tuple>

#include "multiboard/project/system_records.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "refactor/template/record_kind_names.hpp"

namespace norvex::refactor::template_output {


namespace {

// Document path, kind, object UID, field name, raw value.
using FieldKey = std::tuple<std::string_view, std::string_view, std::string_view, std::string_view, std::string_view>;
using NetSet = std::set<std::string_view, std::less<>>;

// Several contexts of one field can name the same net; the set makes the field appear once under
// it. The views point into the contexts, which have to outlive the set.
template <class Context>
NetSet distinct_nets(const std::vector<Context>& contexts) {
  NetSet nets;
  for (const Context& context : contexts) nets.insert(context.net_ref);
  return nets;
}

}  // namespace

std::expected<BoardNamingIndex, RefactorError> build_board_naming_index(
    const multiboard::project::PreparedChildDefinition& child, const design::DesignSource& source) {
  BoardNamingIndex index;
  const design::PreparedSourceTrace& traced = child.design.source_trace;

  std::map<FieldKey, NetSet> editable_keys;
  for (const design::TracedCarrierField& field : traced.carrier_fields) {
    NetSet nets = distinct_nets(field.contexts);
    for (std::string_view net : nets) {
      auto at = index.editable_fields_by_net.find(net);
      if (at == index.editable_fields_by_net.end()) at = index.editable_fields_by_net.emplace(std::string(net), std::vector<const design::TracedCarrierField*>{}).first;
      at->second.push_back(&field);
    }
    // This has to follow the loop above, as it moves `nets` away.
    editable_keys.insert_or_assign(
        FieldKey{field.document_path, field.record_kind, field.unique_id, field.field, field.raw_value}, std::move(nets));
  }

  for (const design::AuthoredField& field : source.schematic_graph.fields) {
    // Stays null for a field without a persisted UID or without an editable match, which is then
    // read-only on all its nets.
    const NetSet* repeated = nullptr;
    std::string kind;
    if (const auto* uid = std::get_if<design::PersistedUidLocator>(&field.source_key.locator)) {
      auto name = locator_record_kind_name(field.source_key.locator);
      if (!name) return platform::forward_error(name);
      kind = std::move(*name);
      const std::string_view family = field.field == design::SourceFieldName::Name ? "Name" : "Text";
      // The key holds a view of `kind`, so the string has to live until the lookup is done. Every
      // field name other than Name is looked up as "Text".
      auto found = editable_keys.find(FieldKey{field.source_key.document_path, kind, uid->unique_id, family, field.raw_value});
      if (found != editable_keys.end()) repeated = &found->second;
    }
    for (std::string_view net : distinct_nets(field.contexts)) {
      // Decided net by net: if the editable field covers N1 and the authored one N1 and N2, the
      // authored field is listed under N2 alone.
      if (repeated != nullptr && repeated->contains(net)) continue;
      auto at = index.read_only_fields_by_net.find(net);
      if (at == index.read_only_fields_by_net.end()) at = index.read_only_fields_by_net.emplace(std::string(net), std::vector<const design::AuthoredField*>{}).first;
      at->second.push_back(&field);
    }
  }

  // One gap text, or one naming gap without a net, marks every net incomplete; a gap with a net
  // marks just that one.
  index.all_nets_incomplete = !traced.gap_texts.empty();
  for (const design::NamingGap& gap : source.schematic_graph.naming_gaps) {
    if (gap.net_ref) {
      index.gap_nets.insert(*gap.net_ref);
    } else {
      index.all_nets_incomplete = true;
    }
  }

  auto canonical = platform::canonical_path(source.project_path);
  if (!canonical) return std::unexpected(RefactorError::from_io_error(canonical.error()));
  index.project_path = std::move(*canonical);

  // Both loops run by reference, so the stored addresses are those of the rows in `child` and
  // `source`, not of loop copies.
  for (const design::NetTraceRow& net : traced.net_rows) index.canonical_nets.insert_or_assign(net.net_ref, &net);
  for (const design::DesignNetNaming& naming : source.net_naming) index.net_naming_by_net.insert_or_assign(naming.net_ref, &naming);
  return index;
}

std::expected<const BoardNamingIndex*, RefactorError> find_prepared_child_source_facts(
    std::string_view instance_ref, const InstanceDefinitions& instances, const BoardIndexes& boards) {
  const auto instance = instances.find(instance_ref);
  if (instance == instances.end() || !instance->second) return refusal("System child definition unavailable");
  const auto board = boards.find(*instance->second);
  if (board == boards.end()) return refusal("Prepared child source facts unavailable");
  // Points into `boards`, so it holds only while that entry exists.
  return &board->second;
}

}  // namespace norvex::refactor::template_output
