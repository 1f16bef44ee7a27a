#pragma once

// The board documents of one review operation, each read once before any routing context is
// written: opened, or missing with its reason. Everything later (the routing-context writer and
// the bundle's self-validation) works from this capture, so the board's availability cannot
// change within an operation. Also the two basename rules of a source path.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "design_review/documents/review_manifest.hpp"
#include "design_review/pcb_context/budget/routing_budget.hpp"
#include "pcb/pcblib/pcb_files.hpp"

namespace norvex::design_review::pcb_context {

struct PcbSourceAvailable {
  pcb::pcblib::PcbDocFile board;
};
struct PcbSourceMissing {
  std::string reason;  // "PCB routing context source is missing: {selector}"
};
using PcbSourceOutcome = std::variant<PcbSourceAvailable, PcbSourceMissing>;
// Keyed by the selector's bytes: the board path exactly as the plan names it.
using CapturedPcbSources = std::map<std::string, PcbSourceOutcome, std::less<>>;

// Reads each distinct selector once, at most max_input_bytes + 1 bytes, regular files only (a
// FIFO or a device fails at once instead of blocking or streaming). Only a file that does not
// exist is missing; every other failure, a file over the limit and bytes that are not a board
// fail the whole capture.
ContextResult<CapturedPcbSources> load_pcb_context_sources(std::span<const std::string> selectors,
                                                           const design::ContractLimits& limits);

ContextResult<const PcbSourceOutcome*> find_captured_pcb_source(const CapturedPcbSources& sources,
                                                                 std::string_view selector);
// The reason when the source is missing, an empty optional when it is available.
ContextResult<std::optional<std::string>> pcb_source_missing_reason(const CapturedPcbSources& sources,
                                                                    std::string_view selector);
// A manifest's pcb_rules_and_classes artifact must agree with the capture: written for an
// available board, unavailable with the captured reason for a missing one.
ContextResult<void> check_routing_context_outcome(const CapturedPcbSources& sources, std::string_view selector,
                                                  const documents::ReviewArtifact& artifact);

// The final segment (after the last slash or backslash) without the text from its last dot,
// unless that dot is its first or last character: board.PcbDoc gives board, board. stays.
ContextResult<std::string> pcb_source_basename(std::string_view path);
// The file stem of the final segment as a path: no name for "", "." , ".." or a bare drive
// prefix, a leading drive prefix dropped, a trailing dot removed (board. gives board).
ContextResult<std::string> pcb_source_display_basename(std::string_view path);

}  // namespace norvex::design_review::pcb_context
