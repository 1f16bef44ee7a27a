#pragma once

// Source keys: the canonical text of a locator, the key formed from its digest, locator
// equality, and the checks that prove every command source of a document: well-formed, agreeing
// with its own locator, one key for one object, owners that resolve without cycles, and a
// bounded number of identities.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/document/paint_validation/paint_validation_error.hpp"

namespace norvex::schematic::paint_validation {

// The locator's members ordered by name, compact, minimal escapes, raw UTF-8.
PaintValidationResult<std::string> canonical_source_locator(const paint_ir::PaintSourceLocator& locator);
// "source:sha256:" and the 64 lowercase hexadecimal digits of the canonical text's digest.
PaintValidationResult<std::string> locator_source_key(const paint_ir::PaintSourceLocator& locator);
// The same of a locator of either persisted form, read where it stands rather than copied into
// the locator variant first.
PaintValidationResult<std::string> canonical_source_locator(const paint_ir::PersistedUidLocator& locator);
PaintValidationResult<std::string> canonical_source_locator(const paint_ir::SourceOrdinalLocator& locator);
PaintValidationResult<std::string> locator_source_key(const paint_ir::PersistedUidLocator& locator);
PaintValidationResult<std::string> locator_source_key(const paint_ir::SourceOrdinalLocator& locator);
// Same kind and every member equal, texts byte for byte.
inline bool locator_eq(const paint_ir::PaintSourceLocator& a, const paint_ir::PaintSourceLocator& b) { return a == b; }
// "source:sha256:" and 64 lowercase hexadecimal digits.
bool has_source_key_syntax(std::string_view key);

// What the source checks keep across the commands of one document.
struct SourceValidationState {
  std::unordered_set<std::string_view> keys;  // borrowed from the document
  std::vector<std::pair<const paint_ir::PaintSource*, std::uint64_t>> collected;
};

// The per-command rules; `occurrences` is the number of distinct group identities so far.
// Paths are relative to the command.
PaintValidationResult<> validate_command_source(SourceValidationState& state, const paint_ir::PaintSource& source,
                                                std::uint64_t command_index, std::uint64_t occurrences,
                                                PaintValidationBudget& budget);

// Every owner key of the collected sources names a source of the document, and no chain of
// owners returns to a key it passed.
PaintValidationResult<> check_owner_chains(
    const std::vector<std::pair<const paint_ir::PaintSource*, std::uint64_t>>& collected);

// The end-of-document rules over the collected sources, then the stated document bounds.
PaintValidationResult<> validate_paint_sources(const SourceValidationState& state, bool stacks_closed,
                                               std::uint64_t occurrences,
                                               const std::optional<paint_ir::NumberList>& geometry_bounds_mil,
                                               const AnalyticBounds& document_bounds);

}  // namespace norvex::schematic::paint_validation
