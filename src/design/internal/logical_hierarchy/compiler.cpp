/*
 * Turns extracted sheet symbols into records that name their candidate child documents, and writes
 * the symbol identities back into those documents. compile_logical_hierarchy checks that its
 * inputs line up, reserves the tables, indexes the file stems and hands every unmasked extract to
 * compile_symbol in document order. compile_symbol makes the identity, resolves the child names,
 * picks the match kind, reads the repeat clause, copies the texts and links the documents before
 * it appends to two parallel tables. All steps charge the same counters, so their order decides
 * which exceeded limit is reported. An error returns at once, and links made for earlier symbols
 * then stay in the documents.
 */
#include "design/internal/logical_hierarchy/compiler.hpp"

#include <charconv>
#include <limits>
#include <string>
#include <unordered_map>

#include "core/checked_arithmetic.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/logical_hierarchy/sheet_symbol_extract.hpp"
#include "design/internal/naming/name_key.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "design/source_names.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::logical_hierarchy {
namespace {

constexpr std::string_view kIdentityInfix = ":sheet_symbol:";
// An identity that uses this tail holds the word twice: document "doc:7" and position 2 give
// "doc:7:sheet_symbol:sheet_symbol:2".
constexpr std::string_view kPositionTail = "sheet_symbol:";

bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view suffix) {
  // The size test must come first: with a suffix longer than the text, the unsigned subtraction
  // would wrap and substr would throw.
  return text.size() >= suffix.size() && core::ascii_equal_ignore_case(text.substr(text.size() - suffix.size()), suffix);
}

bool has_schematic_extension(std::string_view text) {
  // None of the three endings is a suffix of another, so each needs its own test: "a.schdoc" does
  // not end with ".sch".
  return ends_with_ignoring_ascii_case(text, ".schdoc") || ends_with_ignoring_ascii_case(text, ".schdot") ||
         ends_with_ignoring_ascii_case(text, ".sch");
}

// The text after the last "/" or "\", or the whole text when it has neither.
std::string_view last_path_component(std::string_view text) {
  // Both separators count wherever the code runs, so "sub\Sub.SchDoc" gives "Sub.SchDoc". A text
  // that ends with a separator gives an empty component.
  const auto cut = text.find_last_of("/\\");
  return cut == std::string_view::npos ? text : text.substr(cut + 1);
}

// A signed 32-bit decimal: one optional sign, then one or more ASCII digits, within range.
std::optional<std::int32_t> parse_repeat_number(std::string_view text) {
  std::size_t pos = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    pos = 1;
  }
  // Catches the empty text (0 == 0) and a lone sign (1 == 1), which would otherwise pass the loop
  // untouched and be read as 0.
  if (pos == text.size()) return std::nullopt;
  // 64 bits leave room for one digit too many: the value is at most 2147483648 before each step,
  // so times ten plus nine still fits.
  std::int64_t value = 0;
  for (; pos < text.size(); ++pos) {
    const char ch = text[pos];
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
    // The bound is one above the largest positive result because the sign is not applied yet, and
    // "-2147483648" must get through. Stopping here also keeps long digit strings from overflowing
    // the accumulator.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  // Refuses an unsigned or "+" 2147483648, which the bound in the loop lets pass.
  if (value < -2147483648LL || value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// The first document index for every file-stem key, so that a child name finds the document a
// scan in document order would stop at.
using StemIndex = std::unordered_map<std::string_view, std::uint64_t>;

// The accepted managed child names of one sheet symbol: its file-name text split at ";",
// each part trimmed, schematic file names cut to their stem, and repeated keys dropped.
DesignResult<std::vector<std::string>> managed_child_names(std::string_view child_filename, LogicalCounts& counts) {
  std::vector<std::string> keys;
  std::size_t start = 0;
  // The "<=" allows one last empty part after a final ";". For "A;" the parts are "A" at 0 and an
  // empty one at 2, then start becomes 3 and the loop ends. An empty text also runs once and gives
  // no name.
  while (start <= child_filename.size()) {
    const auto cut = child_filename.find(';', start);
    const auto end = cut == std::string_view::npos ? child_filename.size() : cut;
    const std::string_view part = core::trim_unicode_white_space(child_filename.substr(start, end - start));
    // Moves on before any `continue` below, so skipped and repeated parts cannot hold the loop in
    // place.
    start = end + 1;
    if (part.empty()) continue;
    // Folders are cut off only together with a schematic extension. "lib/Power.SchDoc" becomes
    // "Power", while "folder/Sheet.txt" stays whole and must equal a stem key as it stands.
    const std::string_view name =
        has_schematic_extension(part) ? strip_schematic_extension(last_path_component(part)) : part;
    auto key = naming::make_name_key(name, counts.limits.generated_string_bytes, "managed_child_name");
    if (!key) return platform::forward_error(key);
    bool repeated = false;
    for (const auto& accepted : keys) {
      // Each comparison is paid for before it is made, so a third distinct name costs two tests,
      // and a name equal to the first accepted one costs a single test.
      if (auto charged = counts.name_resolution_candidate_tests.charge(); !charged)
        return platform::forward_error(charged);
      if (accepted == *key) {
        repeated = true;
        break;
      }
    }
    if (repeated) continue;
    // Charged after the repeat check, so a dropped name costs tests but no cross reference.
    if (auto charged = counts.cross_references.charge(); !charged) return platform::forward_error(charged);
    if (auto pushed = push_item(keys, std::move(*key), kLogicalPhase, "managed_child_names"); !pushed) {
      return platform::forward_error(pushed);
    }
  }
  return keys;
}

// How a single key that found a single candidate matched it: by the whole normalized path,
// by the file name, or by the stem alone. The tests use the whole trimmed file-name text.
DesignResult<std::string_view> single_match_kind(std::string_view child_filename, const LogicalDocumentKeys& keys,
                                                 LogicalCounts& counts) {
  // The text is not split here. "Sub.SchDoc;" gives one key, but its ";" keeps it from equalling
  // the path or the file name, so it ends as a stem match.
  const std::string_view trimmed = core::trim_unicode_white_space(child_filename);
  // A text that is no source identity cannot match a path; the other tests still run.
  auto normalized = project::normalize_source_identity(trimmed);
  if (normalized) {
    // The lowered path is a scratch value for one comparison. It is not charged to `counts`, and
    // the largest possible limit keeps the per-text limit from refusing it.
    auto lowered = lowercase_with_limit(*normalized, kLogicalPhase, "child_reference_key",
                                        std::numeric_limits<std::uint64_t>::max());
    if (!lowered) return platform::forward_error(lowered);
    // The path is tested before the file name because a full path usually matches by its last
    // component too, and the more exact kind has to win.
    if (*lowered == keys.source_path_key) return kMatchSourcePath;
  } else if (!std::holds_alternative<DesignError::InvalidSourceBundle>(normalized.error().kind)) {
    // Only InvalidSourceBundle means that the text is not a path. Other errors end the compile
    // instead of being taken for a weaker match.
    return platform::forward_error(normalized);
  }
  auto file_key =
      naming::make_name_key(last_path_component(trimmed), counts.limits.generated_string_bytes, "child_file_name_key");
  if (!file_key) return platform::forward_error(file_key);
  // The stem needs no test of its own: the caller found this candidate through its stem key, so it
  // is what remains.
  return *file_key == keys.file_name_key ? kMatchFileName : kMatchFileStem;
}

// Builds "<document id>:sheet_symbol:<tail>", where the tail is the source object id or, for a
// symbol without one, "sheet_symbol:<position>"; the length is charged before the text is made.
DesignResult<std::string> make_symbol_identity(std::string_view document_id, std::string_view source_object_id,
                                               std::uint64_t position, LogicalCounts& counts) {
  // The largest 64-bit position has 20 digits, so the buffer holds every value.
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, position);
  const std::string_view position_text(digits, static_cast<std::size_t>(written.ptr - digits));
  // Must choose the same branch as the appends below, since the length computed here is charged,
  // reserved and compared with the finished text.
  const std::uint64_t tail_length =
      source_object_id.empty() ? kPositionTail.size() + position_text.size() : source_object_id.size();
  std::uint64_t length = 0;
  if (core::add_wraps(document_id.size(), kIdentityInfix.size(), &length) ||
      core::add_wraps(length, tail_length, &length)) {
    return std::unexpected(logical_count_overflow());
  }
  if (auto charged = charge_text(counts.generated_string_bytes, length, counts.text("logical_sheet_symbol_id"));
      !charged) {
    return platform::forward_error(charged);
  }
  std::string id;
  if (auto room = reserve_items(id, length, kLogicalPhase, "logical_sheet_symbol_id"); !room) {
    return platform::forward_error(room);
  }
  id.append(document_id).append(kIdentityInfix);
  if (source_object_id.empty()) {
    id.append(kPositionTail).append(position_text);
  } else {
    id.append(source_object_id);
  }
  // Confirms that the digits were written and that the text has the very length that was charged.
  // A change to the format in only one of the two places ends up here.
  if (written.ec != std::errc() || id.size() != length) {
    return std::unexpected(invariant_failed(kLogicalPhase, "reserved logical identifier formatting failed"));
  }
  return id;
}

// Copies the extract's texts and the first candidate's identity into the record, charged in
// this order.
DesignResult<void> copy_symbol_texts(LogicalSheetSymbol& symbol, const LogicalDocument& owner,
                                     const SheetSymbolExtract& extract, const LogicalDocument* first_candidate,
                                     LogicalCounts& counts) {
  // `resource` is the name under which the copy is charged, so a limit error can tell which text
  // was too much.
  struct Copy {
    std::string* target;
    std::string_view text;
    std::string_view resource;
  };
  // The order of the rows is the order of the charges. Moving a row can change which resource is
  // reported when the budget runs out.
  const Copy copies[] = {
      {&symbol.logical_document_id, owner.logical_document_id, "symbol_logical_document_id"},
      {&symbol.source_object_id, extract.source_object_id, "symbol_source_object_id"},
      {&symbol.source_occurrence_id, extract.source_occurrence_id, "symbol_source_occurrence_id"},
      {&symbol.designator, extract.designator, "symbol_designator"},
      {&symbol.child_filename, extract.child_filename, "symbol_child_filename"},
  };
  for (const Copy& copy : copies) {
    auto text = copy_charged_text(counts.generated_string_bytes, copy.text, counts.text(copy.resource));
    if (!text) return platform::forward_error(text);
    *copy.target = std::move(*text);
  }
  // Without a candidate the child id and path keep their defaults, which tells an unresolved
  // symbol from a resolved one.
  if (first_candidate != nullptr) {
    auto id = copy_charged_text(counts.generated_string_bytes, first_candidate->logical_document_id,
                                counts.text("child_logical_document_id"));
    if (!id) return platform::forward_error(id);
    symbol.child_logical_document_id = std::move(*id);
    auto path = copy_charged_text(counts.generated_string_bytes, first_candidate->source_path,
                                  counts.text("child_source_path"));
    if (!path) return platform::forward_error(path);
    symbol.child_source_path = std::move(*path);
  }
  // The match kind is one of the fixed texts; it is charged like the other copies.
  if (auto charged =
          charge_text(counts.generated_string_bytes, symbol.child_match_kind.size(), counts.text("child_match_kind"));
      !charged) {
    return platform::forward_error(charged);
  }
  return {};
}

// Records the symbol's identity with its own document and with each candidate child.
DesignResult<void> link_documents(const std::string& id, std::uint64_t owner,
                                  const std::vector<std::uint64_t>& candidates, std::vector<LogicalDocument>& documents,
                                  LogicalCounts& counts) {
  // The owning document is linked even when the symbol has no candidate, and its copy is charged
  // before those of the candidates.
  auto own = copy_charged_text(counts.generated_string_bytes, id, counts.text("document_sheet_symbol_id"));
  if (!own) return platform::forward_error(own);
  if (auto pushed = push_item(documents[owner].document_sheet_symbol_ids, std::move(*own), kLogicalPhase,
                              "document_sheet_symbol_ids");
      !pushed) {
    return platform::forward_error(pushed);
  }
  bool first = true;
  for (const std::uint64_t candidate : candidates) {
    // The same id goes to every candidate. The first copy is charged through counts.text, the
    // later ones as copies of a text already checked there.
    auto copy = first ? copy_charged_text(counts.generated_string_bytes, id, counts.text("parent_sheet_symbol_id"))
                      : copy_charged_text(counts.generated_string_bytes, id,
                                          LogicalCounts::copy_of_checked("parent_sheet_symbol_id"));
    first = false;
    if (!copy) return platform::forward_error(copy);
    if (auto pushed = push_item(documents[candidate].parent_sheet_symbol_ids, std::move(*copy), kLogicalPhase,
                                "parent_sheet_symbol_ids");
        !pushed) {
      return platform::forward_error(pushed);
    }
  }
  return {};
}

// Compiles one extract at position `position` of document `owner` into its record and the
// list of its candidate child documents.
DesignResult<void> compile_symbol(const SheetSymbolExtract& extract, std::uint64_t owner, std::uint64_t position,
                                  std::vector<LogicalDocument>& documents, std::span<const LogicalDocumentKeys> keys,
                                  const StemIndex& stems, LogicalCounts& counts, LogicalSymbolTable& table) {
  LogicalSheetSymbol symbol;
  // The identity is made first, so its charge comes before all others of this symbol. It joins the
  // id of the owning document with `position`, the index in the full extract list.
  auto id = make_symbol_identity(documents[owner].logical_document_id, extract.source_object_id, position, counts);
  if (!id) return platform::forward_error(id);
  symbol.logical_sheet_symbol_id = std::move(*id);

  auto names = managed_child_names(extract.child_filename, counts);
  if (!names) return platform::forward_error(names);

  std::vector<std::uint64_t> candidates;
  // A name adds at most one candidate, so this room is enough for the push_back calls in the loop.
  if (auto room = reserve_items(candidates, names->size(), kLogicalPhase, "managed_child_indices"); !room) {
    return platform::forward_error(room);
  }
  for (const auto& name : *names) {
    // A scan in document order, one charged test per document compared, stops at the first
    // document with this stem key; the index finds the same document and the same count.
    const auto found = stems.find(name);
    // A hit at index 1 costs 2 tests, and a miss among 6 documents costs 6. The charge is made
    // even when the document found is the owner itself.
    const std::uint64_t tests = found == stems.end() ? documents.size() : found->second + 1;
    if (auto charged = counts.name_resolution_candidate_tests.charge(tests); !charged) {
      return platform::forward_error(charged);
    }
    // A sheet is not its own child. When the owner is the first document with the stem, the name
    // gives no candidate, and later documents with that stem are not tried. Names are distinct and
    // each document has one stem, so no candidate appears twice.
    if (found != stems.end() && found->second != owner) candidates.push_back(found->second);
  }

  // The order of the tests matters: no usable name is told apart from names that found nothing,
  // and only then does the number of names count.
  if (names->empty()) {
    symbol.child_match_kind = kMatchMissingFilename;
  } else if (candidates.empty()) {
    symbol.child_match_kind = kMatchUnresolved;
  } else if (names->size() > 1) {
    // Decided by the names, not the candidates: "A.SchDoc;Gone.SchDoc" is of this kind even if
    // only A exists.
    symbol.child_match_kind = kMatchManagedMultiName;
  } else {
    // One name and at least one candidate means exactly one candidate here, so front() exists and
    // is the only one to examine.
    auto kind = single_match_kind(extract.child_filename, keys[candidates.front()], counts);
    if (!kind) return platform::forward_error(kind);
    symbol.child_match_kind = *kind;
  }

  if (auto room = reserve_items(symbol.child_candidate_logical_document_ids, candidates.size(), kLogicalPhase,
                                "child_candidate_logical_document_ids");
      !room) {
    return platform::forward_error(room);
  }
  if (auto room = reserve_items(symbol.child_logical_document_ids, candidates.size(), kLogicalPhase,
                                "child_logical_document_ids");
      !room) {
    return platform::forward_error(room);
  }
  // Both id lists receive the same ids in the same order, namely that of the names in the
  // file-name text. Each copy is charged by itself.
  for (const std::uint64_t candidate : candidates) {
    const std::string& candidate_id = documents[candidate].logical_document_id;
    auto first = copy_charged_text(counts.generated_string_bytes, candidate_id,
                                   counts.text("child_candidate_logical_document_id"));
    if (!first) return platform::forward_error(first);
    symbol.child_candidate_logical_document_ids.push_back(std::move(*first));
    auto second = copy_charged_text(counts.generated_string_bytes, candidate_id,
                                    LogicalCounts::copy_of_checked("child_logical_document_id"));
    if (!second) return platform::forward_error(second);
    symbol.child_logical_document_ids.push_back(std::move(*second));
  }

  // An empty result means an ordinary symbol and leaves the repeat fields at their defaults. An
  // error stops the whole compile.
  auto repeat = parse_repeat_clause(extract.designator);
  if (!repeat) return platform::forward_error(repeat);
  if (*repeat) {
    // The prefix is a view into the extract's designator, so the record needs a copy of its own.
    auto prefix = copy_charged_text(counts.generated_string_bytes, (*repeat)->prefix, counts.text("repeat_prefix"));
    if (!prefix) return platform::forward_error(prefix);
    symbol.is_repeat = true;
    symbol.repeat_prefix = std::move(*prefix);
    symbol.repeat_start = (*repeat)->start;
    symbol.repeat_end = (*repeat)->end;
  }

  // First in the order of the names, not of the documents: "B.SchDoc;A.SchDoc" makes B the primary
  // child. The pointer stays valid because the document vector is not resized during the compile.
  const LogicalDocument* first_candidate = candidates.empty() ? nullptr : &documents[candidates.front()];
  if (auto copied = copy_symbol_texts(symbol, documents[owner], extract, first_candidate, counts); !copied) {
    return platform::forward_error(copied);
  }
  symbol.source_position = extract.source_position;
  symbol.index_in_sheet = extract.index_in_sheet;

  // Must run before the symbol is moved into the table, because it reads the identity from it.
  if (auto linked = link_documents(symbol.logical_sheet_symbol_id, owner, candidates, documents, counts); !linked) {
    return platform::forward_error(linked);
  }
  // One entry goes into each table, so index i means the same symbol in both. The caller reserved
  // room for all extracts, so neither push reallocates.
  table.logical_sheet_symbols.push_back(std::move(symbol));
  table.logical_child_indices.push_back(std::move(candidates));
  return {};
}

}  // namespace

std::string_view strip_schematic_extension(std::string_view text) {
  if (ends_with_ignoring_ascii_case(text, ".schdoc") || ends_with_ignoring_ascii_case(text, ".schdot")) {
    // Both extensions have 7 characters. Returning here leaves an inner extension alone:
    // "a.sch.SchDoc" becomes "a.sch".
    return text.substr(0, text.size() - 7);
  }
  if (ends_with_ignoring_ascii_case(text, ".sch")) return text.substr(0, text.size() - 4);
  return text;
}

// The order of the loops matters. "12 \0" loses the U+0000 and then the space, but in "12\0 " the
// space shields the U+0000, which stays and makes the number invalid.
std::string_view trim_repeat_number(std::string_view text) {
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  const auto blank = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

DesignResult<std::optional<RepeatClause>> parse_repeat_clause(std::string_view designator) {
  const auto open = designator.find('(');
  if (open == std::string_view::npos) return std::nullopt;
  // The whole text before the first "(" must be the keyword once trimmed, so "Repeat (" is
  // accepted and "xREPEAT(" is not.
  if (naming::compare_ignore_case(core::trim_unicode_white_space(designator.substr(0, open)), "repeat") != 0) {
    return std::nullopt;
  }
  // The first ")" closes the clause, and what follows it is ignored. A prefix therefore cannot
  // hold a ")": "REPEAT(A),1,2)" has the inner text "A" and no comma.
  const auto close = designator.find(')', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view inner = designator.substr(open + 1, close - open - 1);
  const auto first_comma = inner.find(',');
  if (first_comma == std::string_view::npos) return std::nullopt;
  const auto second_comma = inner.find(',', first_comma + 1);
  // Exactly two commas are accepted, so neither the prefix nor a number can contain one.
  if (second_comma == std::string_view::npos || inner.find(',', second_comma + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  const auto start = parse_repeat_number(trim_repeat_number(inner.substr(first_comma + 1, second_comma - first_comma - 1)));
  const auto end = parse_repeat_number(trim_repeat_number(inner.substr(second_comma + 1)));
  // A malformed number or a negative start makes this an ordinary designator, not an error.
  if (!start || !end || *start < 0) return std::nullopt;
  // The span is taken in wrapping 32-bit arithmetic: a negative span is no range, and a
  // non-negative one whose end is negative only arises by wrapping.
  const auto span = static_cast<std::int32_t>(static_cast<std::uint32_t>(*end) - static_cast<std::uint32_t>(*start));
  // From 4 to 1 the span is -3, so there is no clause. From 1 to -2147483648 it wraps to
  // 2147483647, passes this test and is refused below.
  if (span < 0) return std::nullopt;
  if (*end < 0) {
    return std::unexpected(DesignError{DesignError::InvalidSourceBundle{
        "sheet_symbol_repeat_range", "wrapped negative endpoints are not supported"}});
  }
  // Both ends are non-negative here, so the casts keep their values. The prefix may be empty and
  // points into the designator, whose text must outlive the clause.
  return RepeatClause{core::trim_unicode_white_space(inner.substr(0, first_comma)),
                      static_cast<std::uint64_t>(*start), static_cast<std::uint64_t>(*end)};
}

DesignResult<LogicalSymbolTable> compile_logical_hierarchy(std::span<const std::vector<SheetSymbolExtract>> extracts,
                                                           std::vector<LogicalDocument>& documents,
                                                           std::span<const LogicalDocumentKeys> keys,
                                                           LogicalCounts& counts) {
  // The loops below use one document index for all three inputs without further bounds checks, so
  // the sizes must agree first.
  if (extracts.size() != documents.size() || keys.size() != documents.size()) {
    return std::unexpected(invariant_failed(kLogicalPhase, "logical hierarchy inputs are misaligned"));
  }
  // Masked extracts are counted too, which makes the sum an upper bound for the records.
  std::uint64_t extract_count = 0;
  for (const auto& list : extracts) {
    if (core::add_wraps(extract_count, list.size(), &extract_count)) return std::unexpected(logical_count_overflow());
  }
  LogicalSymbolTable table;
  if (auto room = reserve_items(table.logical_sheet_symbols, extract_count, kLogicalPhase, "logical_sheet_symbols");
      !room) {
    return platform::forward_error(room);
  }
  if (auto room = reserve_items(table.logical_child_indices, extract_count, kLogicalPhase, "logical_child_indices");
      !room) {
    return platform::forward_error(room);
  }
  if (auto room = reserve_items(table.logical_owner_ranges, documents.size(), kLogicalPhase, "logical_owner_ranges");
      !room) {
    return platform::forward_error(room);
  }

  // The index holds views of the stem texts in `keys`, so those must stay alive and unchanged
  // until the last symbol is compiled.
  StemIndex stems;
  if (auto reserved = reserve_items(stems, keys.size(), kLogicalPhase, "file_stem_index"); !reserved) {
    return platform::forward_error(reserved);
  }
  // try_emplace keeps the entry already there, so of two documents with the stem "power" at 2 and
  // 3, the name leads to 2.
  for (std::uint64_t d = 0; d < keys.size(); ++d) stems.try_emplace(keys[d].file_stem_key, d);

  for (std::uint64_t d = 0; d < documents.size(); ++d) {
    const std::uint64_t first = table.logical_sheet_symbols.size();
    for (std::uint64_t p = 0; p < extracts[d].size(); ++p) {
      // A masked symbol gets no record, yet `p` still moves on, so masking one symbol does not
      // renumber the identities of those after it.
      if (extracts[d][p].compile_masked) continue;
      if (auto compiled = compile_symbol(extracts[d][p], d, p, documents, keys, stems, counts, table); !compiled) {
        return platform::forward_error(compiled);
      }
    }
    // The range is half open and is added even when nothing was compiled, so entry d belongs to
    // document d. Symbol counts of 0 and 2 give {0, 0} and {0, 2}.
    table.logical_owner_ranges.push_back({first, table.logical_sheet_symbols.size()});
  }
  return table;
}

}  // namespace norvex::design::internal::logical_hierarchy
