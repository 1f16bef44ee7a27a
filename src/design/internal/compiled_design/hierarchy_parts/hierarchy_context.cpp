/*
 * Holds the shared tools of the hierarchy builders: charged copies of text, lists without
 * duplicates, name keys, page order and the appending of output rows. Text is checked against the
 * limit for one text and against a running total before memory is taken for it. Rows are measured
 * as JSON before they join their list, and the context keeps the size of the output so far.
 * Failures come back as results to be passed on, except in required_index, which leaves a note in
 * the context and lets the build go on.
 */
#include "design/internal/compiled_design/hierarchy_parts/hierarchy_context.hpp"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "core/checked_arithmetic.hpp"
#include "core/json_read/row_reader.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/json_output/hierarchy_rows.hpp"
#include "design/json_documents.hpp"
#include "design/internal/naming/name_key.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_design::hierarchy_parts {

namespace {

// The checks of a text of n bytes: the ceiling on one text, then the running total.
DesignResult<void> charge_generated(HierarchyBuildContext& context, std::uint64_t length,
                                    std::string_view length_resource = "generated_string_bytes") {
  // The limit for one text is tested first, so a single text that is too long leaves the running
  // total alone. length_resource only renames that first check in its error; the total is reported
  // under one name.
  if (auto fits =
          check_text_length(length, context.budget.limits.generated_string_bytes, kHierarchyPhase, length_resource);
      !fits) {
    return fits;
  }
  return add_to_total(context.budget.total_generated_string_bytes_used, length,
                      CountRule{kHierarchyPhase, "total_generated_string_bytes", "total_generated_string_bytes",
                                context.budget.limits.total_generated_string_bytes});
}

DesignResult<std::string> charged_text(HierarchyBuildContext& context, std::string_view text, std::string_view resource) {
  // Charging comes before reserving, so a text over budget is never allocated. The charge isn't
  // taken back if the allocation then fails.
  if (auto charged = charge_generated(context, text.size()); !charged) return platform::forward_error(charged);
  auto copy = reserve_text(text.size(), kHierarchyPhase, resource);
  if (!copy) return platform::forward_error(copy);
  copy->assign(text);
  return std::move(*copy);
}

// Carries the counter's own failure text into a serialization error under the hierarchy schema.
DesignError counter_error(const json_output::HierarchyByteCounter& counter) {
  return DesignError{DesignError::Serialization{kHierarchySchema, std::string(counter.failure())}};
}

// The document's size with one more row of `size` bytes (and the comma before it).
DesignResult<std::uint64_t> total_with_row(const HierarchyBuildContext& context, std::uint64_t size, bool first) {
  // A row of 120 bytes adds 120 as the first of its list and 121 after that. The new total is only
  // returned; the caller stores it once the row is sure to be appended.
  auto with_comma = checked_add(size, first ? 0 : 1, kHierarchyPhase, "json_output_bytes");
  if (!with_comma) return platform::forward_error(with_comma);
  return total_after(context.output_byte_total, *with_comma,
                     CountRule{kHierarchyPhase, "json_output_bytes", "json_output_bytes",
                               context.budget.limits.json_output_bytes});
}

}  // namespace

// Prefers the source object id and falls back to the row's own id. The result is a view into the
// symbol, which has to outlive it.
std::string_view symbol_key(const CompiledSheetSymbolRow& symbol) {
  return !symbol.source_object_id.empty() ? std::string_view(symbol.source_object_id) : std::string_view(symbol.id);
}

// Exact, case-sensitive comparison; every other mode text, the empty one included, gives false.
bool is_hierarchical_scope(std::string_view mode) { return mode == "HIERARCHICAL" || mode == "STRICT_HIERARCHICAL"; }

DesignResult<std::string> hierarchy_string(HierarchyBuildContext& context, std::string_view text) {
  return charged_text(context, text, "hierarchy_string");
}

// Charged just like a lasting string, and the charge stays after the text is gone. Only the
// resource name in an allocation error differs.
DesignResult<std::string> hierarchy_temporary_string(HierarchyBuildContext& context, std::string_view text) {
  return charged_text(context, text, "hierarchy_temporary_string");
}

DesignResult<std::string> hierarchy_joined_string(HierarchyBuildContext& context, std::string_view prefix,
                                                  std::string_view text) {
  // Without a prefix there is no underscore either. An empty text after a prefix keeps it, so "A"
  // and "" give "A_".
  if (prefix.empty()) return hierarchy_string(context, text);
  // The extra 1 is the underscore: "TOP" and "CPU1" need 3 + 4 + 1 = 8 bytes for "TOP_CPU1".
  auto length = checked_add(prefix.size(), text.size() + 1, kHierarchyPhase, "generated_string_bytes");
  if (!length) return platform::forward_error(length);
  if (auto charged = charge_generated(context, *length); !charged) return platform::forward_error(charged);
  auto joined = reserve_text(*length, kHierarchyPhase, "generated_string");
  if (!joined) return platform::forward_error(joined);
  joined->append(prefix).push_back('_');
  joined->append(text);
  return std::move(*joined);
}

DesignResult<std::string> hierarchy_numbered_string(HierarchyBuildContext& context, std::string_view prefix,
                                                    std::uint64_t number) {
  std::string digits = std::to_string(number);
  // Pads to at least four digits and never cuts: 7 becomes 0007, 12345 stays as it is.
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  std::string text;
  if (auto reserved = reserve_items(text, prefix.size() + digits.size(), kHierarchyPhase, "hierarchy_numbered_string");
      !reserved) {
    return platform::forward_error(reserved);
  }
  text.append(prefix).append(digits);
  // The text built above is not charged itself; this copy is, so each numbered text counts once.
  return hierarchy_string(context, text);
}

// Counts one unit for each text that add_unique keeps.
DesignResult<void> charge_cross_reference(HierarchyBuildContext& context) {
  return add_to_total(context.budget.total_cross_references_used, 1,
                      CountRule{kHierarchyPhase, "total_cross_references", "total_cross_references",
                                context.budget.limits.total_cross_references});
}

// Counts one candidate looked at during name matching, to be called before the comparison so that
// the limit bounds the scan itself.
DesignResult<void> charge_name_resolution_test(HierarchyBuildContext& context) {
  return add_to_total(context.budget.name_resolution_candidate_tests_used, 1,
                      CountRule{kHierarchyPhase, "name_resolution_candidate_tests", "name_resolution_candidate_tests",
                                context.budget.limits.name_resolution_candidate_tests});
}

namespace {

// Appends charged copies of the texts not yet in seen, in order of first appearance. seen holds
// views into the source texts and not into out, because strings in out may move when the vector
// grows; the sources must therefore stay alive as long as seen is used.
template <class Texts>
DesignResult<void> add_unique(HierarchyBuildContext& context, const Texts& texts,
                              std::unordered_set<std::string_view, core::StringHash, std::equal_to<>>& seen,
                              std::vector<std::string>& out) {
  for (const auto& item : texts) {
    const std::string_view text = item;
    // Empty and repeated texts are dropped before any charge, so they cost nothing.
    if (text.empty() || seen.contains(text)) continue;
    if (!platform::try_allocating([&] {
      seen.insert(text);
    })) {
      return std::unexpected(allocation_failed(kHierarchyPhase, "unique_string_index", 1));
    }
    if (auto charged = charge_cross_reference(context); !charged) return charged;
    auto copy = hierarchy_string(context, text);
    if (!copy) return platform::forward_error(copy);
    if (auto pushed = push_item(out, std::move(*copy), kHierarchyPhase, "unique_strings"); !pushed) return pushed;
  }
  return {};
}

}  // namespace

// All lists share one seen set, so duplicates are removed across them too: {a, b} and {b, c} give
// a, b, c and charge three cross references.
DesignResult<std::vector<std::string>> unique_hierarchy_strings(
    HierarchyBuildContext& context, std::initializer_list<std::span<const std::string>> lists) {
  std::unordered_set<std::string_view, core::StringHash, std::equal_to<>> seen;
  std::vector<std::string> out;
  for (const auto& list : lists) {
    if (auto added = add_unique(context, list, seen, out); !added) return platform::forward_error(added);
  }
  return out;
}

DesignResult<std::vector<std::string>> unique_hierarchy_strings_from_views(HierarchyBuildContext& context,
                                                                          std::span<const std::string_view> texts) {
  std::unordered_set<std::string_view, core::StringHash, std::equal_to<>> seen;
  std::vector<std::string> out;
  if (auto added = add_unique(context, texts, seen, out); !added) return platform::forward_error(added);
  return out;
}

DesignResult<std::vector<std::string>> unique_hierarchy_strings_from_text(HierarchyBuildContext& context,
                                                                          std::string_view text) {
  // Gives a list of one item, or an empty list when the text is empty.
  return unique_hierarchy_strings_from_views(context, {text});
}

namespace {

// Appends a row of `size` compact bytes once the document's size with it is within its limit.
template <class Row>
DesignResult<void> append_counted_row(HierarchyBuildContext& context, std::vector<Row>& list, Row&& row,
                                      std::uint64_t size, std::string_view resource) {
  // The order matters: work out the new total, make room, and only then store the total and
  // append. A failure in either of the first two steps leaves both the list and the recorded size
  // as they were. An empty list means that no comma precedes the row.
  auto total = total_with_row(context, size, list.empty());
  if (!total) return platform::forward_error(total);
  if (auto room = reserve_more(list, 1, kHierarchyPhase, resource); !room) {
    return std::unexpected(allocation_failed(kHierarchyPhase, resource, 1));
  }
  context.output_byte_total = *total;
  list.push_back(std::move(row));
  return {};
}

}  // namespace

// The row is first written to a counter, which yields its size, and is then moved into the list. A
// row that can't be written is not appended and adds nothing to the output size.
template <class Row>
DesignResult<void> push_hierarchy_row(HierarchyBuildContext& context, std::vector<Row>& rows, Row row,
                                      std::string_view resource) {
  json_output::HierarchyByteCounter counter;
  if (!json_output::write_json(counter, row)) return std::unexpected(counter_error(counter));
  return append_counted_row(context, rows, std::move(row), counter.count(), resource);
}

// The template's body is visible only in this source file, so each row type used elsewhere needs
// its instantiation here; a new row type without one fails at link time.
template DesignResult<void> push_hierarchy_row(HierarchyBuildContext&, std::vector<json_output::HierarchyDocument>&,
                                               json_output::HierarchyDocument, std::string_view);
template DesignResult<void> push_hierarchy_row(HierarchyBuildContext&, std::vector<json_output::HierarchySheetSymbol>&,
                                               json_output::HierarchySheetSymbol, std::string_view);
template DesignResult<void> push_hierarchy_row(HierarchyBuildContext&, std::vector<json_output::HierarchyPathRecord>&,
                                               json_output::HierarchyPathRecord, std::string_view);
template DesignResult<void> push_hierarchy_row(HierarchyBuildContext&, std::vector<json_output::HierarchyChannel>&,
                                               json_output::HierarchyChannel, std::string_view);
template DesignResult<void> push_hierarchy_row(HierarchyBuildContext&, std::vector<json_output::HierarchyLink>&,
                                               json_output::HierarchyLink, std::string_view);
template DesignResult<void> push_hierarchy_row(HierarchyBuildContext&, std::vector<json_output::HarnessBundleLink>&,
                                               json_output::HarnessBundleLink, std::string_view);
template DesignResult<void> push_hierarchy_row(HierarchyBuildContext&, std::vector<json_output::HierarchyUnresolved>&,
                                               json_output::HierarchyUnresolved, std::string_view);

// Gives the index, or 0 when there is none. That 0 can't be told from a real index 0, so the
// absence is recorded in context.unreadable, where the first message stays and later ones are not
// added.
std::int64_t required_index(HierarchyBuildContext& context, std::optional<std::int64_t> index) {
  if (index) return *index;
  if (!context.unreadable) {
    // A null value is read as an integer on purpose, so that the message is the one the JSON
    // reader itself gives for it.
    core::json_read::ReadContext read;
    core::JsonValue null;
    std::int64_t ignored = 0;
    if (!core::json_read::read_value(null, ignored, read)) context.unreadable = read.error().text();
  }
  return 0;
}

// A page can qualify in two ways. With a parent sheet symbol, a positive index, a prefix, an alpha
// or a second page of the same logical document is enough. Failing that, the symbol that places
// the page must repeat or have at least two child pages. For example, a page with index 0 and no
// prefix or alpha still counts when its sheet has two pages.
bool is_channel_instance(const HierarchyIndexes& indexes, const CompiledPhysicalDocumentRow& document) {
  if (document.parent_sheet_symbol_id) {
    const auto instances = indexes.bundle_physical_count_index.find(document.logical_document_id);
    if (document.channel_index > 0 || (document.channel_prefix && !document.channel_prefix->empty()) ||
        (document.channel_alpha && !document.channel_alpha->empty()) ||
        (instances != indexes.bundle_physical_count_index.end() && instances->second > 1)) {
      return true;
    }
  }
  const auto placed = indexes.physical_sheet_symbol_index.find(document.id);
  // A failed lookup here or below means no, not an error.
  if (placed == indexes.physical_sheet_symbol_index.end()) return false;
  const auto symbol = indexes.sheet_symbol_index.find(placed->second->logical_sheet_symbol_id);
  if (symbol == indexes.sheet_symbol_index.end()) return false;
  return symbol->second->is_repeat || symbol->second->child_physical_document_ids.size() >= 2;
}

// Orders the pages by their logical document's ordinal, then by sort order, then by their own
// ordinal. The returned pointers lead into the design, so its page list must not change while they
// are in use.
DesignResult<std::vector<const CompiledPhysicalDocumentRow*>> managed_hierarchy_path_order(
    const CompiledDesign& design, const HierarchyIndexes& indexes) {
  struct Keyed {
    std::int64_t logical;
    std::int64_t sort;
    std::int64_t own;
    const CompiledPhysicalDocumentRow* row;
  };
  std::vector<Keyed> keyed;
  if (auto r = reserve_items(keyed, design.physical_documents.size(), kHierarchyPhase, "managed_hierarchy_path_order");
      !r) {
    return platform::forward_error(r);
  }
  for (const CompiledPhysicalDocumentRow& row : design.physical_documents) {
    const auto logical = indexes.logical_document_index.find(row.logical_document_id);
    // A page with no known logical document, or without a sort order, uses its own ordinal in that
    // place. Under logical ordinal 2, a page with ordinal 5 and no sort order gets (2, 5, 5) and
    // comes after one with sort order 1 and ordinal 7, which gets (2, 1, 7).
    keyed.push_back({logical != indexes.logical_document_index.end() ? logical->second->ordinal : row.ordinal,
                     row.sort_order.value_or(row.ordinal), row.ordinal, &row});
  }
  // A stable sort keeps pages with three equal keys in design order, so the result is the same on
  // each run.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    return std::tie(a.logical, a.sort, a.own) < std::tie(b.logical, b.sort, b.own);
  });
  std::vector<const CompiledPhysicalDocumentRow*> order;
  if (auto r = reserve_items(order, keyed.size(), kHierarchyPhase, "managed_hierarchy_path_order"); !r) {
    return platform::forward_error(r);
  }
  for (const Keyed& k : keyed) order.push_back(k.row);
  return order;
}

// Uppercases the text one code point at a time, so names that differ only in case share a key:
// "h.data" and "H.Data" both give "H.DATA". It takes two passes, one to measure and one to write,
// because an uppercase letter may need a different number of UTF-8 bytes than the original.
DesignResult<std::string> hierarchy_case_key(HierarchyBuildContext& context, std::string_view text) {
  std::uint64_t length = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t upper = naming::simple_uppercase_char(core::next_code_point(text, pos));
    if (core::add_wraps(length, core::utf8_length(upper), &length)) {
      return std::unexpected(arithmetic_overflow(kHierarchyPhase, "hierarchy_case_key", "norvex_name_key_length"));
    }
  }
  // An empty text has an empty key and is not charged.
  if (length == 0) return std::string();
  if (auto charged = charge_generated(context, length, "hierarchy_case_key"); !charged) {
    return platform::forward_error(charged);
  }
  auto key = reserve_text(length, kHierarchyPhase, "hierarchy_case_key");
  if (!key) return platform::forward_error(key);
  // Must convert exactly as the measuring loop does, or the key would no longer fit the length
  // that was charged and reserved.
  for (std::size_t pos = 0; pos < text.size();) core::append_utf8(*key, naming::simple_uppercase_char(core::next_code_point(text, pos)));
  return std::move(*key);
}

// Joins the parts with " > ". The length is worked out in full first, so the text is charged and
// reserved once: "TOP", "CPU" and "IO" need 2 * 3 for the separators and 3 + 3 + 2 for the parts,
// 14 bytes in all.
DesignResult<std::string> hierarchy_path_text(HierarchyBuildContext& context, const std::vector<std::string>& parts) {
  std::uint64_t length = 0;
  // Without this test the unsigned size() - 1 would wrap round for an empty list. Such a list
  // gives an empty text.
  if (!parts.empty()) {
    if (core::mul_wraps(std::uint64_t{3}, parts.size() - 1, &length)) {
      return std::unexpected(arithmetic_overflow(kHierarchyPhase, "generated_string_bytes", "checked_mul"));
    }
  }
  for (const std::string& part : parts) {
    auto sum = checked_add(length, part.size(), kHierarchyPhase, "generated_string_bytes");
    if (!sum) return platform::forward_error(sum);
    length = *sum;
  }
  if (auto charged = charge_generated(context, length); !charged) return platform::forward_error(charged);
  auto text = reserve_text(length, kHierarchyPhase, "generated_string");
  if (!text) return platform::forward_error(text);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text->append(" > ");
    text->append(parts[i]);
  }
  return std::move(*text);
}

// Counts the pages of each logical document. The keys are views into the page rows, so the design
// must outlive the map and stay unchanged. A document without pages has no entry rather than a
// zero.
DesignResult<std::unordered_map<std::string_view, std::uint64_t, core::StringHash, std::equal_to<>>> count_physical_instances(
    const CompiledDesign& design) {
  std::unordered_map<std::string_view, std::uint64_t, core::StringHash, std::equal_to<>> counts;
  auto counted = allocating_step(
      [&]() -> DesignResult<void> {
        counts.reserve(design.logical_documents.size());
        for (const CompiledPhysicalDocumentRow& row : design.physical_documents) {
          std::uint64_t& count = counts[row.logical_document_id];
          // Tested before the increment, because an unsigned count would otherwise wrap to 0
          // without notice.
          if (count == UINT64_MAX) {
            return std::unexpected(arithmetic_overflow(kHierarchyPhase, "harness_bundle_endpoints", "checked_add"));
          }
          ++count;
        }
        return {};
      },
      [&] { return allocation_failed(kHierarchyPhase, "bundle_physical_count_index", design.logical_documents.size()); });
  if (!counted) return platform::forward_error(counted);
  return counts;
}

// Measures the whole document afresh instead of using the running total in the context. A size
// equal to the limit still passes; only a larger one is an error.
DesignResult<std::uint64_t> measure_schematic_hierarchy(const json_output::SchematicHierarchy& document,
                                                        std::uint64_t limit) {
  json_output::HierarchyByteCounter counter;
  if (!json_output::write_json(counter, document)) return std::unexpected(counter_error(counter));
  if (counter.count() > limit) {
    return std::unexpected(limit_exceeded(kHierarchyPhase, "json_output_bytes", counter.count(), limit));
  }
  return counter.count();
}

}  // namespace norvex::design::internal::compiled_design::hierarchy_parts
