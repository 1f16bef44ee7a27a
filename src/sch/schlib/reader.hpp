#pragma once

// Reading a SchLib file into a library, or refusing it with one error.

#include <expected>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/compound_file_reader.hpp"
#include "sch/schlib/library.hpp"

namespace norvex::sch::schlib {

std::expected<SchLibrary, SchError> open_schlib(const std::filesystem::path& path);
std::expected<SchLibrary, SchError> read_schlib(const core::CompoundFile& file);

// One text per symbol the read could not take whole: "symbol {name} left out: {reason}" for one
// passed over, "symbol {name} read in part: {reason}" for one whose Data stream is cut short; then
// `whole_library_findings`.
std::vector<std::string> unread_symbol_findings(const SchLibrary& library);

// What the read lost that no symbol accounts for: the entries of the file that no listing gave
// (`container_findings`), what the reading of FileHeader and Storage did not take (`stream_findings`), then
// `lost_records_finding`.
std::vector<std::string> whole_library_findings(const SchLibrary& library);

// The FileHeader's Weight counts the records of every symbol's Data stream, plus one, and every
// writer keeps it so; the reading does not go by it. Fewer records than it counts mean that a
// Data stream lost whole records, which no frame shows when it was cut between two of them:
// "FileHeader Weight={w} counts {n} records in the symbols' Data streams, which hold {m}". None
// when the Weight is absent or no number, the streams hold as many records or more, or a symbol
// is told unread already (its stream's loss is told with it).
std::optional<std::string> lost_records_finding(const SchLibrary& library);

// Gives every symbol's Image records the payloads of their Storage rows; returns the
// lower-cased names of the rows used.
std::set<std::string> attach_library_images(std::vector<SchLibSymbol>& symbols, const std::vector<AuxiliaryRow>& rows);

// The Orientation, FileName and EmbedImage of an Image record, as row matching needs them.
struct ImageRecordFacts {
  std::uint32_t orientation = 0;
  std::string file_name;
  bool embedded = false;
};
std::optional<ImageRecordFacts> image_record_facts(const SchRecord& record);

}  // namespace norvex::sch::schlib
