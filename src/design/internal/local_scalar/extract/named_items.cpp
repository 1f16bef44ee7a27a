/*
 * Appends one named item to a sheet's sources, with each step that can be refused done ahead of
 * the append. Room, the name copy, the object id and both id copies are obtained in turn, and the
 * first refusal is forwarded with no item added. Only then is the item appended, filled and its
 * index returned.
 */
#include "design/internal/local_scalar/extract/named_items.hpp"

#include "design/internal/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_scalar::extract {

DesignResult<std::uint64_t> collect_named_items(LocalScalarSources& sources, NamedItemKind kind, std::string_view name,
                                                const ConnectivityPoint& anchor,
                                                std::optional<std::string_view> element_id,
                                                std::optional<std::string_view> object_id) {
  if (auto room = reserve_more(sources.named_items, 1, kExtractPhase, "named_items"); !room) {
    return platform::forward_error(room);
  }
  auto copied_name = try_copy_string(name, kExtractPhase, "named_item_name");
  if (!copied_name) return platform::forward_error(copied_name);
  // Taken from the size before the append, so the id is the returned index plus one: the first
  // item gets id 1 and index 0.
  auto position = checked_add(sources.named_items.size(), 1, kExtractPhase, "named_item_source_object_id");
  if (!position) return platform::forward_error(position);
  auto element = try_copy_string(element_id.value_or(""), kExtractPhase, "named_item_element_id");
  if (!element) return platform::forward_error(element);
  // Reads the element id's copy, so this must stay ahead of the move out of it below. An object id
  // given as an empty text stays empty; only an absent one falls back.
  auto object = try_copy_string(object_id ? *object_id : std::string_view(*element), kExtractPhase,
                                "named_item_object_id");
  if (!object) return platform::forward_error(object);
  // The texts are copied first, so that the item is made in its place only once nothing can
  // refuse it: an item is many texts to move.
  NamedItem& item = sources.named_items.emplace_back();
  item.name = std::move(*copied_name);
  item.source_object_id = *position;
  item.element_id = std::move(*element);
  item.object_id = std::move(*object);
  item.anchor = anchor;
  item.kind = kind;
  return sources.named_items.size() - 1;
}

}  // namespace norvex::design::internal::local_scalar::extract
