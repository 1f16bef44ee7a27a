#pragma once

// The notes document of one schematic source of a review, built from the document's text
// records: free-standing notes (with their author), text frames and labels, each with its
// position and frame, and the read-back every written notes text must pass, here and again in
// the bundle's self-validation.

#include <span>
#include <string>
#include <string_view>

#include "design/budgets.hpp"
#include "design/prepared.hpp"
#include "design_review/review_error.hpp"

namespace norvex::design_review::notes {

inline constexpr std::string_view kDefaultSuppression =
    "source owner_index other than unavailable or zero (legacy notes suppression)";

// The text after the last "/" or "\", or the whole path; empty when the path ends in one.
std::string_view notes_basename(std::string_view path);

// The notes text of the records (records owned by another record left out), read back before
// it is returned. A Note record without an author field is given the empty author: the record
// format leaves empty fields out, so a note whose author is empty has none on disk.
ReviewResult<std::string> write_notes_document(std::span<const design::SchematicTextRecord> records,
                                               std::string_view document_path,
                                               const design::ContractLimits& limits);

ReviewResult<void> read_checked_notes(std::string_view text, std::string_view document_path,
                                      const design::ContractLimits& limits);

}  // namespace norvex::design_review::notes
