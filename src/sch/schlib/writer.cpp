/*
 * Builds a SchLib file from a copy of the stored header, in which symbol keys, Weight and font
 * keys are each rewritten only when what they describe has changed. This lets a library without
 * edits keep its FileHeader bytes. The remaining streams and storages come from
 * rebuild_library_streams, are checked for path collisions and go into a compound file tree. The
 * serialized result is read back before it is handed out, and a failure at any step returns an
 * error without bytes. Publishing to a path starts only after such a build has succeeded.
 */
#include "sch/schlib/writer.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/compound_file_writer.hpp"
#include "core/unicode_text.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/record/record_identity.hpp"
#include "sch/schlib/container.hpp"
#include "sch/schlib/document_counter.hpp"
#include "sch/schlib/file_format.hpp"
#include "sch/schlib/header_keys.hpp"
#include "sch/schlib/reader.hpp"
#include "sch/schlib/rebuild.hpp"
#include "sch/schlib/schlib_errors.hpp"
#include "sch/storage/staged_replacement.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::schlib {
namespace {

// The largest signed 32-bit value; a total equal to it is still accepted.
constexpr std::uint64_t kMaxRecordTotal = 2147483647;

// The matching keys are copied out first, because removing a field while walking fields() would
// change the sequence being walked.
void remove_keys_where(RawFields& fields, bool (*matches)(std::string_view)) {
  std::vector<std::string> doomed;
  for (const auto& [key, value] : fields.fields()) {
    if (matches(key)) doomed.emplace_back(key);
  }
  for (const std::string& key : doomed) fields.remove(key);
}

// Old numbered keys are dropped before new ones are set. Going from three symbols to two, the loop
// sets only LibRef0 and LibRef1, so a LibRef2 left in place would name a symbol that is gone. On
// an error the header may be half rewritten, so the caller must discard it.
std::expected<void, SchError> write_symbol_keys(const SchLibrary& library, RawFields& header) {
  remove_keys_where(header, is_symbol_index_key);
  header.set("CompCount", std::to_string(library.symbols.size()));
  for (std::size_t i = 0; i < library.symbols.size(); ++i) {
    const SchLibSymbol& symbol = library.symbols[i];
    const auto& records = symbol.records.records();
    // Checked before the root is used below, where the aliases are read from the first record's
    // kept fields.
    if (records.empty() || records.front().kind() != SchRecordKind::Component) {
      return std::unexpected(container_error("FileHeader", "symbol has no component root"));
    }
    std::string reference = symbol.library_reference;
    // A header reference takes the place of the library reference in LibRef, but only if it maps
    // to the symbol's current storage name.
    if (symbol.header_reference) {
      if (auto checked = check_header_reference_storage(symbol.storage_name, *symbol.header_reference); !checked) {
        return checked;
      }
      reference = *symbol.header_reference;
    }
    header.set(fmt::format("LibRef{}", i), std::move(reference));
    header.set(fmt::format("PartCount{}", i), std::to_string(symbol.part_count));
    if (!symbol.description.empty()) header.set(fmt::format("CompDescr{}", i), symbol.description);
    // Symbols and aliases are both numbered from 0: two aliases on the second symbol give
    // AliasCount1 = 2, Comp1Alias0 and Comp1Alias1. Without aliases no count is written.
    const std::vector<std::string> aliases = parse_alias_list(records.front().common().kept_fields);
    if (!aliases.empty()) {
      header.set(fmt::format("AliasCount{}", i), std::to_string(aliases.size()));
      for (std::size_t j = 0; j < aliases.size(); ++j) header.set(fmt::format("Comp{}Alias{}", i, j), aliases[j]);
    }
  }
  return {};
}

// Fonts compared as the stored header holds them: names byte for byte, every value equal.
bool same_fonts(const FontTable& a, const FontTable& b) {
  // This form of std::equal also compares the lengths, so an added or removed font counts as a
  // difference.
  return std::equal(a.fonts.begin(), a.fonts.end(), b.fonts.begin(), b.fonts.end(),
                    [](const FontEntry& x, const FontEntry& y) {
                      return x.font_name == y.font_name && x.size == y.size && x.rotation == y.rotation &&
                             x.underline == y.underline && x.italic == y.italic && x.bold == y.bold &&
                             x.strike_out == y.strike_out;
                    });
}

// Rewrites the header's font keys from the library's fonts when they differ from the fonts the
// stored header describes; otherwise the stored keys stay as they are.
std::expected<void, SchError> write_font_keys(const SchLibrary& library, RawFields& header) {
  // A stored font table that cannot be read fails the build, even if nobody touched the fonts.
  auto stored = font_table_from_record(library.header);
  if (!stored) return platform::forward_error(stored);
  if (same_fonts(*stored, library.fonts)) return {};
  remove_keys_where(header, is_font_key);
  header.set("FontIdCount", std::to_string(library.fonts.fonts.size()));
  // Font keys are numbered from 1, so fonts[0] is written as FontName1 and Size1. A rotation of 0
  // and flags that are off get no key; since the old keys were removed first, a flag that was
  // switched off does not linger.
  for (std::size_t n = 1; n <= library.fonts.fonts.size(); ++n) {
    const FontEntry& font = library.fonts.fonts[n - 1];
    header.set(fmt::format("FontName{}", n), font.font_name);
    header.set(fmt::format("Size{}", n), std::to_string(font.size));
    if (font.rotation != 0) header.set(fmt::format("Rotation{}", n), std::to_string(font.rotation));
    if (font.underline) header.set(fmt::format("Underline{}", n), "T");
    if (font.italic) header.set(fmt::format("Italic{}", n), "T");
    if (font.bold) header.set(fmt::format("Bold{}", n), "T");
    if (font.strike_out) header.set(fmt::format("StrikeOut{}", n), "T");
  }
  return {};
}

// The count starts at 1, the Weight default_schlib_header gives a library without symbols. A
// changed symbol ending in a pin counts one record more, as the reader refuses a stream whose last
// record is binary unless a record numbered 0 came before. A changed symbol of a Component and two
// pins therefore gives 1 + 3 + 1 = 5.
std::uint64_t record_total(const SchLibrary& library) {
  std::uint64_t total = 1;
  for (const SchLibSymbol& symbol : library.symbols) {
    FieldCounters::add(total, symbol.records.size());
    const auto& records = symbol.records.records();
    if (symbol.records.changed() && !records.empty() && records.back().kind() == SchRecordKind::Pin) {
      FieldCounters::add(total, 1);
    }
  }
  return total;
}

// Compares sizes position by position, so replacing a record in place is no change, while moving
// one record between symbols is, although the total stays the same.
bool record_counts_changed(const SchLibrary& library) {
  if (library.symbols.size() != library.record_counts_as_read.size()) return true;
  for (std::size_t i = 0; i < library.symbols.size(); ++i) {
    if (library.symbols[i].records.size() != library.record_counts_as_read[i]) return true;
  }
  return false;
}

}  // namespace

std::expected<std::string, SchError> build_schlib(const SchLibrary& library) {
  RawFields header = library.header;
  if (library.symbols_changed) {
    if (auto written = write_symbol_keys(library, header); !written) return platform::forward_error(written);
  }
  const std::uint64_t total = record_total(library);
  // The limit applies even when Weight is not going to be rewritten.
  if (total > kMaxRecordTotal) {
    return std::unexpected(SchError{SchError::LimitExceeded{"total_records_per_document", total, kMaxRecordTotal,
                                                            std::string("FileHeader"), std::nullopt, std::nullopt}});
  }
  // With the symbols and their record counts unchanged, the stored Weight stays even if it differs
  // from this total.
  if (library.symbols_changed || record_counts_changed(library)) header.set("Weight", std::to_string(total));
  if (auto fonts = write_font_keys(library, header); !fonts) return platform::forward_error(fonts);

  // The stored FileHeader stream is kept, later records included, while its fields are unchanged.
  std::string header_bytes;
  const std::string* stored_header = library.streams.find("FileHeader");
  if (stored_header != nullptr && header.same_fields(library.header)) {
    header_bytes = *stored_header;
  } else {
    auto encoded = encode_raw_record_stream(std::vector<RawRecord>{header});
    if (!encoded) {
      SchError error = std::move(encoded.error());
      // The encoder is not told which stream it is encoding for, so the name is filled in here.
      if (auto* limit = std::get_if<SchError::LimitExceeded>(&error.kind)) limit->stream = "FileHeader";
      return std::unexpected(std::move(error));
    }
    header_bytes = std::move(*encoded);
  }

  auto rebuilt = rebuild_library_streams(library);
  if (!rebuilt) return platform::forward_error(rebuilt);
  if (auto checked = check_tree_path_collisions(rebuilt->streams.entries(), rebuilt->storages); !checked) {
    return platform::forward_error(checked);
  }

  core::CompoundFileTree tree;
  for (std::string storage : rebuilt->storages) {
    std::replace(storage.begin(), storage.end(), '\\', '/');
    tree.storages.insert(std::move(storage));
  }
  for (const auto& [path, bytes] : rebuilt->streams.entries()) {
    // Any stored spelling of FileHeader is skipped, because the header is added once below under
    // its exact name; otherwise the file could get two entries differing only in case.
    if (core::ascii_equal_ignore_case(path, "FileHeader")) continue;
    tree.add_stream(path, bytes);
  }
  tree.add_stream("FileHeader", std::move(header_bytes));
  auto bytes = tree.serialize();
  if (!bytes) return std::unexpected(schlib_ole_error("build SchLib", std::nullopt, std::move(bytes.error())));
  if (auto valid = validate_staged_schlib(*bytes); !valid) return platform::forward_error(valid);
  return std::move(*bytes);
}

std::expected<SchLibrary, SchError> default_schlib_header() {
  auto seed = next_identity_seed();
  if (!seed) return platform::forward_error(seed);
  const std::string unique_id = next_unique_id(*seed);
  SchLibrary library;
  for (const auto& [key, value] : std::initializer_list<std::pair<const char*, std::string>>{
           {"HEADER", std::string(kSchLibHeaderText)},
           {"Weight", "1"},
           {"MinorVersion", "9"},
           {"UniqueID", unique_id},
           {"FontIdCount", "1"},
           {"UseMBCS", "T"},
           {"IsBOC", "T"},
           {"SheetStyle", "9"},
           {"BorderOn", "T"},
           {"SheetNumberSpaceSize", "12"},
           {"AreaColor", "16317695"},
           {"SnapGridOn", "T"},
           {"SnapGridSize", "10"},
           {"VisibleGridOn", "T"},
           {"VisibleGridSize", "10"},
           {"CustomX", "20000"},
           {"CustomY", "20000"},
           {"UseCustomSheet", "T"},
           {"ReferenceZonesOn", "T"},
           {"Display_Unit", "0"},
           {"CompCount", "0"},
           {"FontName1", "Times New Roman"},
           {"Size1", "10"},
       }) {
    library.header.set(key, value);
  }
  // These fonts have to match FontIdCount, FontName1 and Size1 above. write_font_keys compares the
  // two, and a mismatch would make the first build rewrite the font keys.
  auto fonts = make_font_table({});
  if (!fonts) return platform::forward_error(fonts);
  library.fonts = std::move(*fonts);
  library.document_id = next_document_id();
  return library;
}

std::expected<void, SchError> validate_staged_schlib(std::string_view bytes) {
  auto file = core::parse_compound_file(std::string(bytes));
  if (!file) return std::unexpected(schlib_ole_error("validate staged SchLib", std::nullopt, std::move(file.error())));
  auto library = read_schlib(*file);
  if (!library) return platform::forward_error(library);
  return {};
}

// The bytes were already validated inside build_schlib; the same check is passed on for the staged
// bytes. If the build fails, the path is not touched.
std::expected<void, SchError> write_schlib_file(const SchLibrary& library, const std::filesystem::path& path) {
  auto bytes = build_schlib(library);
  if (!bytes) return platform::forward_error(bytes);
  return publish_staged_schematic_file(path, *bytes, validate_staged_schlib);
}

}  // namespace norvex::sch::schlib
