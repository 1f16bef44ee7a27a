/*
 * Compares the numbered entries of a library header with the symbols themselves. Part count,
 * description, name and aliases must all agree, and the first difference ends the check. The alias
 * list of a component record is split here to serve as the other side of that comparison.
 */
#include "sch/schlib/file_format.hpp"

#include <fmt/format.h>

#include "sch/kind_fields/counted_list.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/record/record_common.hpp"
#include "sch/fields/text_functions.hpp"

namespace norvex::sch::schlib {

std::optional<std::string> text_preferring_utf8(const RawFields& fields, std::string_view key) {
  auto text = get_text_preferring_utf8(fields, key);
  if (!text) return std::nullopt;
  return std::string(*text);
}

std::vector<std::string> parse_alias_list(const RawFields& component_fields) {
  const std::string list = text_preferring_utf8(component_fields, "AliasList").value_or("");
  std::vector<std::string> aliases;
  std::size_t start = 0;
  // For "A,,B" the pieces start at 0, 2 and 3; the empty one is dropped, leaving "A" and "B". The
  // last piece ends at the text's size, and start then passes it and ends the loop.
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    if (comma > start) aliases.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return aliases;
}

bool check_header_entries(const RawFields& header, std::span<const SchLibSymbol> symbols) {
  // Entries are matched by position from 0, so the order of symbols matters. Header entries beyond
  // the last symbol are not looked at, and an empty span passes.
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    const SchLibSymbol& symbol = symbols[i];
    const auto& records = symbol.records.records();
    if (records.empty() || records.front().kind() != SchRecordKind::Component) return false;
    const std::optional<std::int32_t> part_count =
        parse_trimmed_i32(header.get(fmt::format("PartCount{}", i)).value_or(""));
    // A missing or unreadable count is taken as 0.
    if (part_count.value_or(0) != symbol.part_count) return false;
    const std::string description =
        unescape_pipe_characters_copy(text_preferring_utf8(header, fmt::format("CompDescr{}", i)).value_or(""));
    if (description != symbol.description) return false;
    if (text_preferring_utf8(header, fmt::format("LibRef{}", i)).value_or("") != symbol.library_reference) return false;
    std::vector<std::string> header_aliases;
    const std::int32_t alias_count =
        parse_trimmed_i32(header.get(fmt::format("AliasCount{}", i)).value_or("")).value_or(0);
    // Testing the sign first keeps a negative count from turning into a huge unsigned one in the
    // cast below.
    if (alias_count > 0) {
      // Empty aliases are dropped, so a count beyond the keys present reads no further.
      const std::string prefix = fmt::format("Comp{}Alias", i);
      const auto n = static_cast<std::size_t>(bounded_item_count(header, {prefix}, static_cast<std::uint64_t>(alias_count)));
      auto lookup = [&header](std::string_view key) { return text_preferring_utf8(header, key); };
      for (std::string& alias : read_numbered_items(prefix, 0, n, lookup)) {
        if (!alias.empty()) header_aliases.push_back(std::move(alias));
      }
    }
    // Order counts as well as content. The front record was found above to exist and to be a
    // component.
    if (header_aliases != parse_alias_list(records.front().common().kept_fields)) return false;
  }
  return true;
}

}  // namespace norvex::sch::schlib
