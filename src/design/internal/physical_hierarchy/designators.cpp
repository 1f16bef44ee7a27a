/*
 * Builds the sheet-symbol rows with their logical and physical designators, and lists the
 * documents reachable from a start. A row begins with a working designator; when its channel has
 * several members and formatting is not suppressed, the channel format is expanded, first with
 * room details and then with the designator's parts. Working texts are only checked against the
 * per-text limit, and the copies that go into the row are charged to the running budget. The
 * document walk is separate and shares its visited marks and output list between calls.
 */
#include "design/internal/physical_hierarchy/designators.hpp"

#include "core/unicode_tables/unicode_tables.hpp"
#include "core/unicode_text.hpp"
#include <limits>

#include "core/checked_arithmetic.hpp"
#include "design/internal/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_hierarchy {
namespace {

constexpr std::string_view kDesignatorResource = "physical_symbol_physical_designator";

// A decimal digit of the Basic Multilingual Plane, in any of its 37 blocks of ten.
bool is_bmp_decimal_digit(char32_t c) {
  // The table is asked only for code points up to 0xFFFF, so a digit beyond that plane counts as
  // ordinary text and ends the run of trailing digits.
  return c <= 0xFFFF && core::unicode_tables::decimal_digit_value_16_0(c) >= 0;
}

// The start of the character that ends just before byte `end`.
std::size_t previous_character_start(std::string_view text, std::size_t end) {
  // The end must be at least 1. The loop steps back over UTF-8 continuation bytes, at most three
  // times. For the bytes 41 C3 A9 and end 3 it starts at 2, sees the continuation byte A9 and
  // stops at 1.
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return start;
}

// The working text of a sheet-symbol instance: the repeat prefix and number of a repeat
// member, or the instance name; sized and checked before it is made, and not charged.
DesignResult<std::string> working_designator(const SheetSymbolDesignatorRequest& request, std::uint64_t limit) {
  if (!request.repeat_index) {
    if (auto checked = check_text_length(request.designator.size(), limit, kPhysicalPhase, kDesignatorResource);
        !checked) {
      return platform::forward_error(checked);
    }
    auto text = reserve_text(request.designator.size(), kPhysicalPhase, kDesignatorResource);
    if (text) text->append(request.designator);
    return text;
  }
  // An absent prefix counts as empty, so the text is then the number alone.
  const std::string_view prefix = request.repeat_prefix.value_or(std::string_view());
  std::uint64_t length = 0;
  // For the prefix CH and the number 12 this is 2 + 2 = 4.
  if (core::add_wraps(decimal_length(*request.repeat_index), prefix.size(), &length)) {
    return std::unexpected(count_overflow(kDesignatorResource));
  }
  if (auto checked = check_text_length(length, limit, kPhysicalPhase, kDesignatorResource); !checked) {
    return platform::forward_error(checked);
  }
  auto text = reserve_text(length, kPhysicalPhase, kDesignatorResource);
  if (!text) return text;
  text->append(prefix);
  append_decimal(*text, *request.repeat_index);
  // Guards the agreement between decimal_length and append_decimal, since the limit was checked
  // against the computed length.
  if (text->size() != length) {
    return std::unexpected(physical_invariant("physical sheet-symbol designator length was miscalculated"));
  }
  return text;
}

// The channel designator of a member: the channel format expanded with the owner's room
// details, then with the parts of the member's designator.
DesignResult<std::string> channel_designator(const SheetSymbolDesignatorRequest& request, std::string_view working,
                                             std::uint64_t limit) {
  // Room details matter only on this path, so a request that skips the channel format may leave
  // them null.
  if (request.room_details == nullptr) {
    return std::unexpected(physical_invariant("physical occurrence has no matching room details"));
  }
  // An empty format acts as $Component, which expands to the working designator itself.
  const std::string_view format =
      request.channel_designator_format.empty() ? std::string_view("$Component") : request.channel_designator_format;
  auto expanded = expand_sheet_designator_format(format, *request.room_details, limit);
  if (!expanded) return expanded;
  const DesignatorSplit split = split_trailing_digits(working);
  return expand_component_designator_format(std::move(*expanded), working, split.prefix.size(), limit);
}

}  // namespace

DesignResult<std::string> replace_designator_placeholder(std::string text, std::string_view placeholder,
                                                         std::string_view value, std::uint64_t limit) {
  // Searching for an empty placeholder would match at the same spot again and again, and the
  // counting loop would not end.
  if (placeholder.empty()) return text;
  std::uint64_t count = 0;
  // Matches are counted first so that the exact length can be checked before memory is reserved.
  // The second loop steps over matches in the same way, so it finds the same ones.
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + placeholder.size())) {
    ++count;
  }
  if (count == 0) return text;
  std::uint64_t removed = 0;
  std::uint64_t added = 0;
  std::uint64_t length = 0;
  // With the text $RoomName/$RoomName and the value CH2, two matches remove 18 of 19 bytes and add
  // 6, which leaves 7: CH2/CH2.
  if (core::mul_wraps(placeholder.size(), count, &removed) || removed > text.size() ||
      core::mul_wraps(value.size(), count, &added) ||
      core::add_wraps(text.size() - removed, added, &length)) {
    return std::unexpected(count_overflow(kDesignatorResource));
  }
  if (auto checked = check_text_length(length, limit, kPhysicalPhase, kDesignatorResource); !checked) {
    return platform::forward_error(checked);
  }
  auto result = reserve_text(length, kPhysicalPhase, kDesignatorResource);
  if (!result) return result;
  std::size_t from = 0;
  // The search goes on in the source text and not in the result, so a value that contains its own
  // placeholder is not expanded again.
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, from)) {
    result->append(text, from, at - from).append(value);
    from = at + placeholder.size();
  }
  // Adds what follows the last match, which may be nothing.
  result->append(text, from);
  return result;
}

DesignResult<std::string> expand_sheet_designator_format(std::string_view format, const RoomDetails& room,
                                                         std::uint64_t limit) {
  if (auto checked = check_text_length(format.size(), limit, kPhysicalPhase, kDesignatorResource); !checked) {
    return platform::forward_error(checked);
  }
  auto text = reserve_text(format.size(), kPhysicalPhase, kDesignatorResource);
  if (!text) return text;
  text->append(format);
  // The steps run in this order over the whole text, so a room name that contains $SheetNumber has
  // it replaced by the later step. Reordering them can change such results.
  const std::pair<std::string_view, std::string_view> steps[] = {
      {"$RoomName", room.room_name},
      {"$ChannelPrefix", room.channel_prefix},
      {"$ChannelIndex", room.channel_index},
      {"$ChannelAlpha", room.channel_alpha},
      {"$SheetDesignator", room.sheet_designator},
      {"$SheetNumber", room.sheet_number},
      {"$DocumentNumber", room.document_number},
  };
  for (const auto& [placeholder, value] : steps) {
    // The limit holds after each replacement, so an intermediate text that is too long fails even
    // if a later step would have shortened it.
    text = replace_designator_placeholder(std::move(*text), placeholder, value, limit);
    if (!text) return text;
  }
  return text;
}

// Walks back one character at a time while it finds decimal digits. CH07 splits into CH and 07,
// U1A has no index, and 123 has an empty prefix. Both parts are views into the argument and must
// not outlive its text.
DesignatorSplit split_trailing_digits(std::string_view designator) {
  std::size_t split = designator.size();
  while (split > 0) {
    const std::size_t start = previous_character_start(designator, split);
    std::size_t pos = start;
    const char32_t c = core::next_code_point(designator, pos);
    // Decoding must end exactly where the previous step began; otherwise the bytes are not one
    // whole character and the run stops.
    if (pos != split || !is_bmp_decimal_digit(c)) break;
    split = start;
  }
  return {designator.substr(0, split), designator.substr(split)};
}

DesignResult<std::string> expand_component_designator_format(std::string text, std::string_view designator,
                                                             std::size_t split, std::uint64_t limit) {
  // The longer names must go first, because $Component is the beginning of both. Replaced first,
  // it would turn $ComponentIndex into CH7Index for the designator CH7. The split is a byte offset
  // into the designator, here 2, and must not exceed its length.
  auto result = replace_designator_placeholder(std::move(text), "$ComponentPrefix", designator.substr(0, split), limit);
  if (!result) return result;
  result = replace_designator_placeholder(std::move(*result), "$ComponentIndex", designator.substr(split), limit);
  if (!result) return result;
  return replace_designator_placeholder(std::move(*result), "$Component", designator, limit);
}

DesignResult<std::string> copy_designator_text(std::string_view text, std::string_view resource, std::uint64_t limit,
                                               RunningCount& budget) {
  return copy_charged_text(budget, text, {limit, kDesignatorResource, resource});
}

DesignResult<PhysicalSheetSymbol> build_physical_sheet_symbol(std::string id, const PhysicalDocument& owner,
                                                              const PhysicalDocument& child,
                                                              const logical_hierarchy::LogicalSheetSymbol& symbol,
                                                              const SheetSymbolDesignatorRequest& request,
                                                              std::uint64_t per_text_limit, RunningCount& budget) {
  auto working = working_designator(request, per_text_limit);
  if (!working) return platform::forward_error(working);

  PhysicalSheetSymbol row;
  const std::uint64_t entries = symbol.source_position.entry_count;
  // Checked before a text is charged, and it makes the signed cast near the end exact.
  if (entries > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::unexpected(physical_invariant("sheet symbol entry count is outside Int64"));
  }
  auto logical = copy_designator_text(*working, "physical_symbol_logical_designator", per_text_limit, budget);
  if (!logical) return platform::forward_error(logical);
  row.logical_designator = std::move(*logical);

  DesignResult<std::string> physical;
  // With fewer than two members there is no channel to tell apart, so the physical designator
  // equals the logical one and the format is not used.
  if (request.suppress_channel_format || request.channel_member_count < 2) {
    physical = copy_designator_text(*working, kDesignatorResource, per_text_limit, budget);
  } else {
    auto expanded = channel_designator(request, *working, per_text_limit);
    if (!expanded) return platform::forward_error(expanded);
    // The expansion was only measured against the limit; this copy is what charges the budget.
    physical = copy_designator_text(*expanded, kDesignatorResource, per_text_limit, budget);
  }
  if (!physical) return platform::forward_error(physical);
  row.physical_designator = std::move(*physical);

  // The child's texts are charged as plain texts (an empty one charges nothing) and held absent
  // when empty, as the compiled design publishes them.
  std::string child_logical;
  // These two go through local strings because their row fields are optional, and a copied empty
  // text must leave the field unset.
  std::string child_path;
  if (auto copied = copy_charged_fields(
          budget,
          {{&row.logical_sheet_symbol_id, symbol.logical_sheet_symbol_id, "physical_symbol_logical_sheet_symbol_id"},
           {&row.owner_logical_document_id, owner.logical_document_id, "physical_symbol_owner_logical_document_id"},
           {&row.owner_physical_document_id, owner.id, "physical_symbol_owner_physical_document_id"},
           {&row.source_object_id, symbol.source_object_id, "physical_symbol_source_object_id"},
           {&row.sheet_symbol_file_name, child.file_name, "physical_symbol_file_name"},
           {&child_logical, child.logical_document_id, "physical_symbol_child_logical_document_id"},
           {&child_path, child.source_path, "physical_symbol_child_source_path"},
           {&row.child_physical_document_id, child.id, "physical_symbol_child_physical_document_id"},
           {&row.child_physical_instance_path, child.instance_path, "physical_symbol_child_instance_path"},
           {&row.child_physical_instance_unique_id, child.instance_unique_id, "physical_symbol_child_unique_id"}},
          per_text_limit);
      !copied) {
    return platform::forward_error(copied);
  }
  if (!child_logical.empty()) row.child_logical_document_id = std::move(child_logical);
  if (!child_path.empty()) row.child_source_path = std::move(child_path);
  // The id is taken over as passed in, with no length check or charge here.
  row.id = std::move(id);
  row.child_channel_index = child.channel_index;
  row.entry_count = static_cast<std::int64_t>(entries);
  return row;
}

// Lists documents depth first, each before its children. The marks in visited outlast the call, so
// a run from another start adds only documents that were not listed yet, and a start already
// listed adds nothing and still succeeds. The caller must supply one mark per document.
DesignResult<void> collect_reachable_documents(std::uint64_t start, std::optional<std::uint64_t> via_entry,
                                               const std::vector<HierarchyEntry>& entries,
                                               const DocumentEntryIndex& entries_by_parent,
                                               std::vector<std::uint8_t>& visited,
                                               std::vector<PhysicalOccurrenceRow>& out) {
  struct Frame {
    std::uint64_t document;
    std::size_t next;  // position in the document's entries
  };
  // An explicit stack keeps the depth of the hierarchy off the call stack.
  std::vector<Frame> stack;
  // Marks and lists one document; false when it was listed before.
  const auto enter = [&](std::uint64_t document, std::optional<std::uint64_t> entry) -> DesignResult<bool> {
    if (document >= visited.size()) return std::unexpected(physical_invariant(std::string(kPathEndReason)));
    if (visited[document]) return false;
    // Marked on entry, before its children are looked at, so a cycle ends when it comes back to
    // this document.
    visited[document] = 1;
    // The last field is the row's own index in the output, read before the row is added, so
    // numbering runs on across calls.
    out.push_back({std::nullopt, entry, document, 0, out.size()});
    return true;
  };
  auto entered = enter(start, via_entry);
  if (!entered) return platform::forward_error(entered);
  if (*entered) stack.push_back({start, 0});
  while (!stack.empty()) {
    // This reference becomes invalid when a frame is pushed below, so it must not be used after
    // that.
    Frame& top = stack.back();
    const auto children = entries_by_parent.of(top.document);
    if (top.next == children.size()) {
      stack.pop_back();
      continue;
    }
    // The position moves on before the child is entered, so the walk resumes with the next sibling
    // once the child's frame is popped.
    const std::uint64_t e = children[top.next++];
    const std::uint64_t child = entries[e].child_document;
    // Only the first entry that reaches a document is recorded with it; later ones find it marked
    // and are passed over.
    auto reached = enter(child, e);
    if (!reached) return platform::forward_error(reached);
    if (*reached) stack.push_back({child, 0});
  }
  return {};
}

}  // namespace norvex::design::internal::physical_hierarchy
