/*
 * Renders a ZipArchiveError in two ways: a sentence for people and a structured form that names
 * the kind and its fields. Both visit the same variant, and for format faults both draw on one
 * table, so the name and the text of a fault sit side by side. The other kinds are worded from the
 * values they carry.
 */
#include "multiboard/mbsdoc/container/zip_error.hpp"

#include <fmt/format.h>

#include "core/error_text.hpp"
#include "core/overloaded.hpp"

namespace norvex::multiboard::mbsdoc {
namespace {

// Both views point at string literals, which live as long as the program, so the pair can be
// returned by value.
struct FaultWords {
  std::string_view name;  // the structured form's
  std::string_view text;  // the message
};

// The switch has no default, which lets a compiler warn when a new fault lacks its words. The
// directory tests compare several of these texts literally, so rewording one means changing them
// too.
FaultWords words_of(ZipArchiveError::Fault fault) {
  using Fault = ZipArchiveError::Fault;
  switch (fault) {
    case Fault::central_directory_corrupt: return {"CentralDirectoryCorrupt", "Central Directory corrupt."};
    case Fault::central_directory_invalid: return {"CentralDirectoryInvalid", "Central Directory is invalid."};
    case Fault::spanned: return {"Spanned", "Split or spanned archives are not supported."};
    case Fault::end_record_missing: return {"EndRecordMissing", "End of Central Directory record could not be found."};
    case Fault::zip64_end_offset_too_large:
      return {"Zip64EndOffsetTooLarge", "The ZIP64 end record offset is too large."};
    case Fault::zip64_end_misplaced:
      return {"Zip64EndMisplaced", "Zip64 end of central directory record not where expected."};
    case Fault::zip64_end_field_too_large: return {"Zip64EndFieldTooLarge", "A ZIP64 end record field is too large."};
    case Fault::zip64_extra_field_too_large:
      return {"Zip64ExtraFieldTooLarge", "A ZIP64 extra field value is too large."};
    case Fault::directory_offset_past_end:
      return {"DirectoryOffsetPastEnd", "The central directory offset is past the end of the archive."};
    case Fault::entry_count_mismatch:
      return {"EntryCountMismatch",
              "Number of entries expected in End Of Central Directory does not correspond to number of entries in "
              "Central Directory."};
    case Fault::local_header_corrupt: return {"LocalHeaderCorrupt", "A local file header is corrupt."};
  }
  // Reached only by a value outside the enumerators, which a cast could produce; without it the
  // function would end without a result.
  return {"CentralDirectoryCorrupt", "Central Directory corrupt."};
}

}  // namespace

std::string ZipArchiveError::message() const {
  // One lambda per alternative: a kind added to the variant without one here does not compile.
  // Each must return std::string, because std::visit needs a single result type, hence the
  // explicit conversions of literals.
  return std::visit(core::Overloaded{
                        [](const Malformed& v) { return std::string(words_of(v.fault).text); },
                        [](const UnsupportedMethod& v) {
                          switch (v.method) {
                            case 9: return std::string("Deflate64 (method 9) members are not supported yet");
                            case 12: return std::string("The archive entry was compressed using BZip2.");
                            case 14: return std::string("The archive entry was compressed using LZMA.");
                            default: return fmt::format("compression method {} is not supported", v.method);
                          }
                        },
                        [](const OverLimit& v) {
                          // A declared size of 300 against a limit of 200 reads "declared size 300
                          // exceeds the member limit 200 (decompressed_blob_bytes)".
                          return fmt::format("{} size {} exceeds the member limit {} ({})",
                                             v.stored ? "stored" : "declared", v.size, v.limit, kMemberLimitName);
                        },
                        [](const CorruptDeflate& v) { return fmt::format("corrupt deflate data: {}", v.reason); },
                    },
                    kind);
}

std::string ZipArchiveError::structured() const {
  return std::visit(core::Overloaded{
                        [](const Malformed& v) { return core::tuple_form("Malformed", words_of(v.fault).name); },
                        [](const UnsupportedMethod& v) {
                          // The number alone tells methods apart here; only the message has
                          // special wording for 9, 12 and 14.
                          return core::StructuredForm("UnsupportedMethod").number("method", unsigned{v.method}).str();
                        },
                        [](const OverLimit& v) {
                          // Carries the flag itself where the message picks a word, and leaves out
                          // the name of the limit.
                          return core::StructuredForm("OverLimit")
                              .boolean("stored", v.stored)
                              .number("size", v.size)
                              .number("limit", v.limit)
                              .str();
                        },
                        [](const CorruptDeflate& v) { return core::tuple_form("CorruptDeflate", core::quote_text(v.reason)); },
                    },
                    kind);
}

}  // namespace norvex::multiboard::mbsdoc
