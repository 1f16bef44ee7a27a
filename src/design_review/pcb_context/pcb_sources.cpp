/*
 * Captures the boards a review names and answers later questions from that capture alone. Loading
 * reads and opens each distinct selector once and stores either the open board or the reason it is
 * missing. The lookups then work on the finished map without touching the disk, and a selector
 * that was not loaded is an error, not a missing board. The two basename functions are independent
 * of the capture and look only at the path's text.
 */
#include "design_review/pcb_context/pcb_sources.hpp"

#include "core/unicode_text.hpp"
#include "design/budgets.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design_review::pcb_context {
namespace {

constexpr std::string_view kNotCaptured = "PCB selector was not captured by this review operation";
constexpr std::string_view kContradicts = "PCB routing context outcome contradicts the initial retained board availability";

// Both separators count on every platform, so "a\b/c.PcbDoc" gives "c.PcbDoc". A path ending in a
// separator gives an empty segment, which both callers refuse.
std::string_view final_segment(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

ContextResult<CapturedPcbSources> load_pcb_context_sources(std::span<const std::string> selectors,
                                                           const design::ContractLimits& limits) {
  // The limits are checked before the first read, and the size limit below comes from the
  // validated copy.
  const auto valid = design::validate_contract_limits(limits);
  if (!valid) return std::unexpected(valid.error().message());
  const std::uint64_t max_bytes = valid->max_input_bytes;
  CapturedPcbSources sources;
  for (const std::string& selector : selectors) {
    // A repeated selector keeps its first outcome, so one path cannot be available and missing in
    // the same capture. Two spellings of one file are different keys and are read separately.
    if (sources.contains(selector)) continue;
    auto read = platform::read_file_at_most(selector, max_bytes);
    if (!read) {
      // Only this error becomes an entry in the capture. Any other one returns at once and drops
      // the boards already loaded.
      if (read.error().is(platform::IoErrorKind::NotFound)) {
        sources.emplace(selector, PcbSourceMissing{"PCB routing context source is missing: " + selector});
        continue;
      }
      return std::unexpected(read.error().display());
    }
    if (read->exceeded) return std::unexpected(ContextError(selector + ": PCB source exceeds max_input_bytes"));
    // The board's own errors say what broke in it, not which board it is.
    auto board = pcb::pcblib::open_pcbdoc_bytes(std::move(read->bytes));
    if (!board) return std::unexpected(selector + ": " + board.error().message());
    sources.emplace(selector, PcbSourceAvailable{std::move(*board)});
  }
  return sources;
}

// The pointer refers into the caller's map, so it is valid only while that map lives and keeps the
// entry.
ContextResult<const PcbSourceOutcome*> find_captured_pcb_source(const CapturedPcbSources& sources,
                                                                 std::string_view selector) {
  const auto found = sources.find(selector);
  if (found == sources.end()) return std::unexpected(ContextError(kNotCaptured));
  return &found->second;
}

ContextResult<std::optional<std::string>> pcb_source_missing_reason(const CapturedPcbSources& sources,
                                                                    std::string_view selector) {
  const auto outcome = find_captured_pcb_source(sources, selector);
  if (!outcome) return platform::forward_error(outcome);
  if (const auto* missing = std::get_if<PcbSourceMissing>(*outcome)) return std::optional<std::string>(missing->reason);
  return std::optional<std::string>();
}

ContextResult<void> check_routing_context_outcome(const CapturedPcbSources& sources, std::string_view selector,
                                                  const documents::ReviewArtifact& artifact) {
  const auto outcome = find_captured_pcb_source(sources, selector);
  if (!outcome) return platform::forward_error(outcome);
  // Starts as false so that an artifact of another kind is refused whatever its status is.
  bool agrees = false;
  if (artifact.kind == documents::ReviewArtifactKind::PcbRulesAndClasses) {
    if (const auto* missing = std::get_if<PcbSourceMissing>(*outcome)) {
      const auto* unavailable = std::get_if<documents::ArtifactUnavailable>(&artifact.status);
      // The reasons must be equal byte for byte, so the manifest has to carry the captured text
      // unchanged.
      agrees = unavailable && unavailable->reason == missing->reason;
    } else {
      agrees = std::holds_alternative<documents::ArtifactWritten>(artifact.status);
    }
  }
  if (!agrees) return std::unexpected(ContextError(kContradicts));
  return {};
}

ContextResult<std::string> pcb_source_basename(std::string_view path) {
  const std::string_view segment = final_segment(path);
  if (segment.empty()) return std::unexpected(ContextError("PCB source has no basename"));
  const std::size_t dot = segment.rfind('.');
  // The three conditions keep a name without a dot, a leading dot and a trailing dot whole:
  // ".PcbDoc" and "board." stay as they are, and "a.b.PcbDoc" gives "a.b".
  if (dot != std::string_view::npos && dot != 0 && dot + 1 != segment.size()) return std::string(segment.substr(0, dot));
  return std::string(segment);
}

ContextResult<std::string> pcb_source_display_basename(std::string_view path) {
  std::string_view name = final_segment(path);
  // The drive prefix goes first, so "C:" alone is left empty and fails below, while
  // "C:board.PcbDoc" gives "board". A path such as "C:\x\board.PcbDoc" has already lost its drive
  // with the earlier segments.
  if (name.size() >= 2 && core::is_ascii_letter(name[0]) && name[1] == ':') name.remove_prefix(2);
  if (name.empty() || name == "." || name == "..") {
    return std::unexpected(ContextError("PCB source has no display basename"));
  }
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(name);
  return std::string(name.substr(0, dot));
}

}  // namespace norvex::design_review::pcb_context
