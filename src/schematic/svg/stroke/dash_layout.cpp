/*
 * Cuts a stroke contour into dash pieces and bounds the work. One function estimates the pattern
 * repetitions a length needs without laying anything out; the other walks the pattern along the
 * contour and counts steps and pieces. The counters live in the writer state, so their limits hold
 * across the strokes of a document.
 */
#include "schematic/svg/stroke/dash_layout.hpp"

#include <cmath>
#include "platform/forward_error.hpp"

namespace norvex::schematic::svg {

namespace {

StrokeResult<void> count_piece(SvgWriterState& state) {
  // Tested before the increment, so the count never passes the limit.
  if (state.counters.stroke_pieces > kStrokePieceLimit - 1) return std::unexpected(StrokeErrorKind::StrokeExpansionLimit);
  ++state.counters.stroke_pieces;
  return {};
}

}  // namespace

StrokeResult<void> check_dash_budget(SvgWriterState& state, double total_length, const paint_ir::Stroke& stroke) {
  auto pattern = scaled_dash_pattern(stroke);
  if (!pattern) return platform::forward_error(pattern);
  if (pattern->entries.empty()) return {};
  if (!std::isfinite(stroke.dash_offset * stroke.realized_width_mil)) {
    return std::unexpected(StrokeErrorKind::DerivedDash);
  }
  // A length of 100 over a cycle of 30 gives 3.33, counted as 4 repetitions.
  const double q = total_length / pattern->cycle;
  if (!std::isfinite(q)) return std::unexpected(StrokeErrorKind::StrokeExpansionLimit);
  const double r = std::ceil(q);
  const std::uint64_t limit = state.extended_dash_budget ? kExtendedDashRepetitionLimit : kDashRepetitionLimit;
  // Compared as a double first, because converting a double too large for the integer type is
  // undefined.
  if (r > static_cast<double>(limit)) return std::unexpected(StrokeErrorKind::StrokeExpansionLimit);
  const std::uint64_t repetitions = r > 0 ? static_cast<std::uint64_t>(r) : 0;
  std::uint64_t& total = state.counters.dash_repetitions[state.extended_dash_budget ? 1 : 0];
  if (total > UINT64_MAX - repetitions) return std::unexpected(StrokeErrorKind::StrokeExpansionLimit);
  total += repetitions;
  if (total > limit) return std::unexpected(StrokeErrorKind::StrokeExpansionLimit);
  return {};
}

StrokeResult<std::vector<StrokePiece>> layout_dash_pieces(SvgWriterState& state, const StrokeContour& contour,
                                                          const paint_ir::Stroke& stroke) {
  const double total = contour.total();
  auto pattern = scaled_dash_pattern(stroke);
  if (!pattern) return platform::forward_error(pattern);
  std::vector<StrokePiece> pieces;
  const std::vector<double>& d = pattern->entries;
  if (d.empty()) {
    NORVEX_STROKE_TRY(count_piece(state));
    if (contour.closed) {
      pieces.push_back({0, total, stroke.dash_cap, stroke.dash_cap});
    } else {
      pieces.push_back({0, total, stroke.start_cap, stroke.end_cap});
    }
    return pieces;
  }
  const double offset = stroke.dash_offset * stroke.realized_width_mil;
  if (!std::isfinite(offset)) return std::unexpected(StrokeErrorKind::DerivedDash);
  const double cycle = pattern->cycle;
  double phase = std::fmod(offset, cycle);
  // fmod keeps the sign: an offset of -5 in a cycle of 30 becomes phase 25.
  if (phase < 0) phase += std::fabs(cycle);

  const std::size_t n = d.size();
  std::size_t k = 0;
  double inner = 0;
  {
    double acc = 0;
    bool found = false;
    for (std::size_t i = 0; i < n && !found; ++i) {
      const double prev = acc;
      // A zero-length dash never makes acc exceed phase, so it is picked here; with entries 0 and
      // 10 at phase 0 the walk would otherwise start in the gap and lose the dot.
      if (phase == prev && i % 2 == 0 && d[i] == 0) {
        k = i;
        inner = 0;
        found = true;
        break;
      }
      acc = prev + d[i];
      // With entries 20 and 10 and phase 25, the walk starts at entry 1 with 5 already used.
      if (acc > phase) {
        k = i;
        inner = phase - prev;
        found = true;
      }
    }
    // Rounding can leave phase at or beyond the summed entries; the pattern then starts afresh.
    if (!found) {
      k = 0;
      inner = 0;
    }
  }

  double pos = 0;
  for (;;) {
    // A zero-length entry is still taken when no length is left, so a contour of length 0 can get
    // a dot.
    if (!(pos < total) && d[k] != 0) break;
    if (state.counters.dash_iterations > kDashIterationLimit - 1) {
      return std::unexpected(StrokeErrorKind::StrokeExpansionLimit);
    }
    // Gaps count as well as dashes, which also ends a walk that makes no progress.
    ++state.counters.dash_iterations;
    const double len = d[k] - inner;
    const double end = std::isnan(total) ? pos + len : std::min(pos + len, total);
    if (k % 2 == 0) {
      NORVEX_STROKE_TRY(count_piece(state));
      pieces.push_back({pos, end, stroke.dash_cap, stroke.dash_cap});
    }
    k = (k + 1) % n;
    if (len > 0 && end == total) break;
    pos = end;
    inner = 0;
  }
  // The stroke's own caps go only on dashes that touch an end of an open contour; where a gap
  // falls there, the dash cap stays. The exact comparisons work because positions start at 0 and
  // are clamped to total.
  if (!contour.closed && !pieces.empty()) {
    if (pieces.front().start == 0) pieces.front().start_cap = stroke.start_cap;
    if (pieces.back().end == total) pieces.back().end_cap = stroke.end_cap;
  }
  return pieces;
}

}  // namespace norvex::schematic::svg
