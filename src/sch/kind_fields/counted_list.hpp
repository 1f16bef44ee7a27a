#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sch/fields/raw_fields.hpp"

namespace norvex::sch {

// Lists stored as a count key and one numbered key per item: "KeyCount" with "LibRef0",
// "LibRef1", ...; "PinDefinedFunctionsCount" with "PinDefinedFunction1", ... Each list reads
// its count by its own rule; the items are read here.

// The text of one item key, or none when the list does not hold it.
using NumberedItemLookup = std::function<std::optional<std::string>(std::string_view key)>;
// Looks item keys up in a record's fields.
NumberedItemLookup field_lookup(const RawFields& fields);

// `count` items from index `first`: item i is what `lookup` gives for `prefix` followed by i in
// decimal, empty when it gives nothing. The caller bounds the count.
std::vector<std::string> read_numbered_items(std::string_view prefix, std::uint64_t first, std::size_t count,
                                             const NumberedItemLookup& lookup);

// The count of a list whose empty items mean nothing, bounded by the fields present: a count
// above the number of fields is cut to one past the largest index of a key that is one of the
// prefixes followed by decimal digits (ASCII letter case ignored, a "%UTF8%" twin counted
// too), since no item beyond it can hold a value. A claimed count thus never costs more work
// than the record holds.
std::uint64_t bounded_item_count(const RawFields& fields, std::initializer_list<std::string_view> prefixes,
                                 std::uint64_t count);

}  // namespace norvex::sch
