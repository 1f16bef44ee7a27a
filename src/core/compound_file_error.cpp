/*
 * Carries one compound-file failure as a variant and renders it in two ways, as a sentence for
 * people and as a named form with its fields. The constructors only fill the variant; from then on
 * the alternative it holds decides what both renderings say. Each rendering visits it with one
 * lambda per alternative and no catch-all, so a new kind of failure does not compile until both
 * have a case for it.
 */
#include "core/compound_file_error.hpp"

#include <utility>

#include <fmt/format.h>

#include "core/error_text.hpp"
#include "core/overloaded.hpp"

namespace norvex::core {

// What an error built without arguments holds is settled by the declaration of kind, not here.
CompoundFileError::CompoundFileError() = default;
// Takes a whole variant, while the constructors below take a single alternative and let the
// argument's type select it. All take their argument by value and move it on, so strings in a
// temporary are not copied on the way in.
CompoundFileError::CompoundFileError(Kind error_kind) : kind(std::move(error_kind)) {}
CompoundFileError::CompoundFileError(Io error) : kind(std::move(error)) {}
CompoundFileError::CompoundFileError(TooSmall error) : kind(std::move(error)) {}
CompoundFileError::CompoundFileError(InvalidMagic error) : kind(std::move(error)) {}
CompoundFileError::CompoundFileError(UnsupportedSectorShift error) : kind(std::move(error)) {}
CompoundFileError::CompoundFileError(SectorOutOfBounds error) : kind(std::move(error)) {}
CompoundFileError::CompoundFileError(ChainCycle error) : kind(std::move(error)) {}
CompoundFileError::CompoundFileError(PathNotFound error) : kind(std::move(error)) {}
CompoundFileError::CompoundFileError(NotAStream error) : kind(std::move(error)) {}
CompoundFileError::CompoundFileError(StreamSizeMismatch error) : kind(std::move(error)) {}
CompoundFileError::CompoundFileError(InvalidPath error) : kind(std::move(error)) {}
CompoundFileError::CompoundFileError(LayoutDidNotConverge error) : kind(std::move(error)) {}
CompoundFileError::CompoundFileError(InvalidDirectory error) : kind(std::move(error)) {}
CompoundFileError::CompoundFileError(const CompoundFileError& other) = default;
// Being noexcept lets a growing std::vector move its errors instead of copying them. The error
// moved from still holds the same alternative, but its strings can no longer be relied on.
CompoundFileError::CompoundFileError(CompoundFileError&& other) noexcept = default;
CompoundFileError& CompoundFileError::operator=(const CompoundFileError& other) = default;
CompoundFileError& CompoundFileError::operator=(CompoundFileError&& other) noexcept = default;
CompoundFileError::~CompoundFileError() = default;

// std::visit needs the same return type from every lambda, which is why the fixed sentences are
// wrapped in std::string rather than returned as literals. Paths and reasons are inserted as they
// are, without quoting or escaping.
std::string CompoundFileError::message() const {
  return std::visit(
      Overloaded{
          [](const Io& e) { return fmt::format("OLE I/O error: {}", e.message); },
          [](const TooSmall& e) { return fmt::format("File too small for an OLE header: {} bytes", e.len); },
          [](const InvalidMagic&) { return std::string("Not an OLE file (invalid magic)"); },
          [](const UnsupportedSectorShift& e) {
            // The shift is the exponent of the sector size, so 9 would stand for sectors of 512
            // bytes.
            return fmt::format("OLE sector shift {} gives no sectors", e.sector_shift);
          },
          [](const SectorOutOfBounds& e) { return fmt::format("Sector {} is outside the container", e.sector); },
          [](const ChainCycle& e) {
            // The number tells which chain was being followed, not the sector at which it closes
            // on itself.
            return fmt::format("Sector chain starting at {} contains a cycle", e.start_sector);
          },
          [](const PathNotFound& e) { return fmt::format("Stream not found: {}", e.path); },
          [](const NotAStream& e) { return fmt::format("Not a stream (storage with no data): {}", e.path); },
          [](const StreamSizeMismatch& e) {
            // The new size is given first: 10 bytes offered for a stream of 64 reads "New data
            // size (10) must match existing stream size (64)". Both sizes are printed alike, so
            // swapping the arguments would still compile and mislead.
            return fmt::format(
                "New data size ({}) must match existing stream size ({}) for in-place modification: {}",
                e.actual, e.expected, e.path);
          },
          [](const InvalidPath& e) { return fmt::format("Invalid OLE entry path {}: {}", e.path, e.reason); },
          [](const LayoutDidNotConverge&) { return std::string("Could not converge on FAT/DIFAT layout"); },
          [](const InvalidDirectory& e) { return fmt::format("Invalid OLE directory at entry {}: {}", e.entry, e.reason); },
      },
      kind);
}

// Names of kinds and fields are spelled out as strings here, so renaming a struct or a member does
// not change this text; the string has to be edited as well.
std::string CompoundFileError::structured() const {
  return std::visit(
      Overloaded{
          [](const Io& e) { return StructuredForm("Io").text("message", e.message).str(); },
          [](const TooSmall& e) { return StructuredForm("TooSmall").number("len", e.len).str(); },
          [](const InvalidMagic&) { return StructuredForm("InvalidMagic").str(); },
          [](const UnsupportedSectorShift& e) {
            // The braces convert to unsigned without narrowing: should the field ever become a
            // type whose values may not fit, this stops compiling instead of cutting the number
            // short.
            return StructuredForm("UnsupportedSectorShift").number("sector_shift", unsigned{e.sector_shift}).str();
          },
          [](const SectorOutOfBounds& e) {
            return StructuredForm("SectorOutOfBounds").number("sector", unsigned{e.sector}).str();
          },
          [](const ChainCycle& e) {
            return StructuredForm("ChainCycle").number("start_sector", unsigned{e.start_sector}).str();
          },
          [](const PathNotFound& e) { return StructuredForm("PathNotFound").text("path", e.path).str(); },
          [](const NotAStream& e) { return StructuredForm("NotAStream").text("path", e.path).str(); },
          [](const StreamSizeMismatch& e) {
            // The sizes are passed as expected, then actual, the reverse of the sentence in
            // message(); each is labelled, so the two forms still agree.
            return StructuredForm("StreamSizeMismatch")
                .text("path", e.path)
                .number("expected", e.expected)
                .number("actual", e.actual)
                .str();
          },
          [](const InvalidPath& e) {
            return StructuredForm("InvalidPath").text("path", e.path).text("reason", e.reason).str();
          },
          [](const LayoutDidNotConverge&) { return StructuredForm("LayoutDidNotConverge").str(); },
          [](const InvalidDirectory& e) {
            // The entry number locates the fault in the directory, and the reason travels as its
            // own field, so neither has to be picked out of a sentence.
            return StructuredForm("InvalidDirectory").number("entry", unsigned{e.entry}).text("reason", e.reason).str();
          },
      },
      kind);
}

}  // namespace norvex::core
