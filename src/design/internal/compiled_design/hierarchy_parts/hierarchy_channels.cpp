/*
 * Writes one channel row for each child page that is_channel_instance accepts, in managed path
 * order. Sheet symbol, parent sheet, child sheet and path are looked up through the context's
 * indexes and the path index. A failed lookup doesn't stop the build: texts fall back or stay
 * empty, and a missing sheet index goes through required_index, which notes it in the context.
 * Texts are charged as they are copied, and the finished row is measured and appended by
 * push_hierarchy_row.
 */
#include "design/internal/compiled_design/hierarchy_parts/hierarchy_rows.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_design::hierarchy_parts {

DesignResult<std::vector<json_output::HierarchyChannel>> build_hierarchy_channels(HierarchyBuildContext& context,
                                                                                  const HierarchyPathIndex& path_index) {
  auto order = managed_hierarchy_path_order(context.design, context.indexes);
  if (!order) return platform::forward_error(order);
  const HierarchyIndexes& indexes = context.indexes;
  std::vector<json_output::HierarchyChannel> rows;
  for (const CompiledPhysicalDocumentRow* document : *order) {
    // A page without a parent is never a channel, whatever its channel fields hold; the test also
    // makes the later *document->parent_id valid.
    if (!document->parent_id || !is_channel_instance(indexes, *document)) continue;
    const CompiledSheetSymbolRow* symbol = nullptr;
    if (document->parent_sheet_symbol_id) {
      const auto found = indexes.sheet_symbol_index.find(*document->parent_sheet_symbol_id);
      if (found != indexes.sheet_symbol_index.end()) symbol = found->second;
    }
    // Found in two steps, from the parent page to its logical document and then to that document's
    // ordinal. It stays empty if either step fails.
    std::optional<std::int64_t> parent_sheet_index;
    if (const auto parent = indexes.physical_document_index.find(*document->parent_id);
        parent != indexes.physical_document_index.end()) {
      const auto logical = indexes.logical_document_index.find(parent->second->logical_document_id);
      if (logical != indexes.logical_document_index.end()) parent_sheet_index = logical->second->ordinal;
    }
    std::optional<std::int64_t> child_sheet_index;
    if (const auto logical = indexes.logical_document_index.find(document->logical_document_id);
        logical != indexes.logical_document_index.end()) {
      child_sheet_index = logical->second->ordinal;
    }
    std::optional<std::int64_t> repeat_value;
    // The page's repeat value counts only under a repeating symbol with a known start; otherwise
    // the row gets an empty one.
    if (symbol != nullptr && symbol->is_repeat && symbol->repeat_start) repeat_value = document->repeat_value;

    // Numbered by rows made, not by pages visited, so skipped pages leave no gaps.
    auto id = hierarchy_numbered_string(context, "channel-", rows.size() + 1);
    if (!id) return platform::forward_error(id);
    const std::string_view symbol_text = symbol != nullptr ? std::string_view(symbol->source_object_id)
                                         : document->parent_sheet_symbol_id
                                             ? std::string_view(*document->parent_sheet_symbol_id)
                                             : std::string_view();
    // The index text is left out for index 0 unless sheet symbols count from 1.
    const std::int64_t shifted = static_cast<std::int64_t>(static_cast<std::uint64_t>(document->channel_index) +
                                                           (context.design.options.new_indexing_of_sheet_symbols ? 1 : 0));
    // The shifted value only decides whether there is a text; the text itself is the plain channel
    // index. Index 0 gives no text without the option and "0" with it, and index 2 gives "2"
    // either way. The sum is done unsigned so that the largest index can't cause signed overflow.
    const std::string index_text = shifted != 0 ? std::to_string(document->channel_index) : std::string();
    const auto path = path_index.find(document->id);
    // Views of the row's own texts: an absent prefix or alpha is an empty text, never a
    // temporary the view would outlive.
    const auto text_or_empty = [](const std::optional<std::string>& text) {
      return text ? std::string_view(*text) : std::string_view();
    };
    // texts[i] is the charged copy of sources[i], and the row below picks them by position, so a
    // change of order has to be made in both places.
    std::string texts[6];
    const std::string_view sources[6] = {symbol_text,
                                         document->room_name,
                                         text_or_empty(document->channel_prefix),
                                         index_text,
                                         text_or_empty(document->channel_alpha),
                                         path != path_index.end() ? std::string_view(path->second) : std::string_view()};
    for (int i = 0; i < 6; ++i) {
      if (i == 3 && index_text.empty()) continue;
      auto text = hierarchy_string(context, sources[i]);
      if (!text) return platform::forward_error(text);
      texts[i] = std::move(*text);
    }
    json_output::HierarchyChannel row;
    row.id = std::move(*id);
    row.sheet_symbol_id = std::move(texts[0]);
    // A missing index is written as 0 and recorded in context.unreadable.
    row.parent_sheet_index = required_index(context, parent_sheet_index);
    row.child_sheet_index = required_index(context, child_sheet_index);
    row.compiled_child_sheet_index.emplace(document->ordinal);
    row.instance_index = document->channel_index;
    row.channel_name = std::move(texts[1]);
    row.hierarchy_path_id = std::move(texts[5]);
    row.channel_alpha = std::move(texts[4]);
    row.channel_index = std::move(texts[3]);
    row.channel_prefix = std::move(texts[2]);
    row.repeat_entry_ports.emplace();
    row.repeat_value.emplace(repeat_value);
    if (auto pushed = push_hierarchy_row(context, rows, std::move(row), "hierarchy_channels"); !pushed) {
      return platform::forward_error(pushed);
    }
  }
  return rows;
}

}  // namespace norvex::design::internal::compiled_design::hierarchy_parts
