/*
 * Turns a text frame's record into paint commands: its border or fill, then its text laid out line
 * by line inside the margins. paint_text_frame resolves the record, font and box, then hands over
 * to paint_frame_text, which takes the shown text from shown_frame_text, its line ranges from
 * layout_lines, and emits one text command per tab-separated piece. Layout works in wrapping
 * 32-bit integers with y growing upward, so lines step down by subtraction. A refusal at any step
 * returns at once as an unexpected value, and commands already pushed stay in the sink.
 */
#include "schematic/painters/source_textframe_native/text_frame.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/json.hpp"
#include "core/utf16.hpp"
#include "core/utf16_surrogates.hpp"
#include "platform/fallible_alloc.hpp"
#include "sch/primitives/text_frame_records.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/painters/source_document_literal_native/document_literals.hpp"
#include "schematic/painters/source_nontext_native/native_shapes.hpp"
#include "schematic/source/source_text/source_text.hpp"
#include "schematic/source/source_view/page_approximations.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

// The refusal reason given when a measured width, tab stop or font size has no 32-bit integer
// value.
constexpr std::string_view kTextCast = "unqualified_native_text_integer_cast";
constexpr std::string_view kLineOutsideClip = "frame_text_line_outside_clip";
constexpr std::u16string_view kAlphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// The tab width used for measuring when the font's own tab would come out as 0; next_stop divides
// by the tab, so it must not be 0.
constexpr std::int32_t kDegenerateTab = 4000000;
// The number of units walk_fit measures first; it doubles from there while the line still has
// room.
constexpr std::size_t kFirstWindow = 16;

// Wrapping may break after a space or a tab and nowhere else, short of cutting a word.
bool is_blank(char16_t u) { return u == u' ' || u == u'\t'; }

// Truncates toward zero, so 1286.9 becomes 1286. The range is tested on the float first because
// converting a NaN or an out-of-range value to an integer is undefined. The lower bound
// -2147483648 is itself allowed; the upper bound 2147483648 is not, as it is one past the largest
// int32.
SourceRenderResult<std::int32_t> width_int(Slot slot, float width) {
  if (!std::isfinite(width) || width < -2147483648.0F || width >= 2147483648.0F) {
    return std::unexpected(appearance_refusal(slot, kTextCast));
  }
  return static_cast<std::int32_t>(width);
}

// degenerate means that the division in tab_width would give 0. Code that divides by tab or takes
// a remainder must look at the flag first.
struct TabWidth {
  std::int32_t tab = 0;
  bool degenerate = false;
};

// The font context of one frame: its widths as the layout measures them, truncated to integers.
// The layout measures at the face's own advances, not on the print's raster: every line break
// of every note and text frame whose print we hold (of the stored revision) falls where those
// widths put it, on both kinds of print ("Mode pins have pull-ups internally," is 1286.6 mil of
// a 1300 mil wide note, 1323.3 on the raster, and the print keeps it on one line); a later
// release's print sets each line as wide (printed_by_later_release), an earlier one's on its
// raster.
class FrameMeasure {
 public:
  // Copies the font context but not the registry, which is held by pointer and must outlive this
  // object.
  explicit FrameMeasure(const FrameFontContext& font) : font_(font) {}

  SourceRenderResult<std::int32_t> width(std::u16string_view run) {
    auto size = font_.registry->measure_laid_out_text(font_.slot, font_.font, run);
    if (!size) return platform::forward_error(size);
    return width_int(font_.slot, size->width);
  }
  // Entry k: the width of the first k + 1 units (the first 8192 count).
  SourceRenderResult<std::vector<TextSize>> prefixes(std::u16string_view run) const {
    return font_.registry->measure_laid_out_prefixes(font_.slot, font_.font, run);
  }
  // A tab is eight average letters wide: the 52-letter alphabet's width times 8, divided by 52. An
  // alphabet of 5200000 gives 41600000 and a tab of 800000. When the product lies within -51 to 51
  // the integer division would yield 0, so the result is marked degenerate instead. The product
  // wraps for very large fonts, so a negative tab is possible and callers have to cope with it.
  SourceRenderResult<TabWidth> tab_width() {
    auto a = width(kAlphabet);
    if (!a) return platform::forward_error(a);
    const std::int32_t t8 = wrapping_mul_i32(*a, 8);
    if (t8 >= -51 && t8 <= 51) return TabWidth{0, true};
    return TabWidth{t8 / 52, false};
  }
  Slot slot() const { return font_.slot; }

 private:
  FrameFontContext font_;
};

// The next tab stop after b, or one more tab when b sits on a stop.
SourceRenderResult<std::int32_t> next_stop(Slot slot, std::int32_t b, std::int32_t tab) {
  // The smallest int32 divided by -1 overflows, which makes the remainder below undefined, so this
  // pair is refused first.
  if (b == std::numeric_limits<std::int32_t>::min() && tab == -1) return std::unexpected(appearance_refusal(slot, kTextCast));
  if (b % tab != 0) {
    // Computed in double so that the stop can be range checked before the cast. With a tab of
    // 800000, b = 1250000 gives ceil(1.5625) = 2 and the stop 1600000, while b = 800000 skips this
    // branch and moves on to 1600000. A b of 0 counts as a stop, so a leading tab is one full tab
    // wide.
    const double stop = std::round(std::ceil(static_cast<double>(b) / tab) * tab);
    if (!(stop >= -2147483648.0 && stop <= 2147483647.0)) return std::unexpected(appearance_refusal(slot, kTextCast));
    return static_cast<std::int32_t>(stop);
  }
  return wrapping_add_i32(b, tab);
}

// Adds up the pieces between tabs, moving to the next stop after each one. Stops count from the
// run's own start, so the result is the width of a line drawn from x = 0. A run without tabs is
// measured once, and a trailing tab still adds its advance, followed by an empty piece.
SourceRenderResult<std::int32_t> tabbed_text_width(FrameMeasure& measure, std::u16string_view run) {
  auto tab = measure.tab_width();
  if (!tab) return platform::forward_error(tab);
  const std::int32_t t = tab->degenerate ? kDegenerateTab : tab->tab;
  std::int32_t b = 0;
  std::size_t pos = 0;
  while (true) {
    const std::size_t end = run.find(u'\t', pos);
    auto w = measure.width(run.substr(pos, end == std::u16string_view::npos ? run.size() - pos : end - pos));
    if (!w) return platform::forward_error(w);
    b = wrapping_add_i32(b, *w);
    if (end == std::u16string_view::npos) return b;
    auto stop = next_stop(measure.slot(), b, t);
    if (!stop) return platform::forward_error(stop);
    b = *stop;
    pos = end + 1;
  }
}

// How much of the remainder of a wrapped piece fits the inner width: the remainder's whole
// tabbed width when it was measured to its end, and the count of leading units whose tabbed
// width first reaches the inner width. Widths come from prefix walks over windows that double
// from the line's start, so each unit is measured a bounded number of times whatever the
// text's length. A prefix past the inner width ends the walk: the remainder is taken not to fit
// (a kerning pair that pulls a longer text back inside is not looked for).
struct FitWalk {
  // Set when the walk reached the end of the remainder; whole_width means something only then. A
  // walk that stopped on exceeded leaves it false.
  bool whole_measured = false;
  std::int32_t whole_width = 0;
  std::size_t reach = 0;        // the first prefix length whose width reaches the inner width, 0 none
  std::int32_t reach_width = 0;
  std::int32_t first_width = 0; // the first unit alone
  bool exceeded = false;        // some prefix is wider than the inner width
};

// Measures r from its start, one tab-separated piece at a time. base is the tab stop where the
// current piece begins, and pos is that piece's first unit. Each piece is measured in growing
// windows until it ends, a prefix gets too wide or the measuring limit is met. wrap_piece calls
// this once per line with all that is left of the line-feed piece.
SourceRenderResult<FitWalk> walk_fit(FrameMeasure& measure, std::u16string_view r, std::int32_t inner_width) {
  FitWalk out;
  auto tab = measure.tab_width();
  if (!tab) return platform::forward_error(tab);
  const std::int32_t t = tab->degenerate ? kDegenerateTab : tab->tab;
  std::int32_t base = 0;
  std::size_t pos = 0;
  std::size_t window = kFirstWindow;
  // Takes one prefix, by its length in units and its tabbed width. Length 1 is kept apart in
  // first_width because wrap_piece treats a first unit that fills the line as a case of its own,
  // so reach starts at 2. Only the first prefix to reach the inner width is kept.
  const auto note = [&](std::size_t length, std::int32_t w) {
    if (length == 1) out.first_width = w;
    if (w > inner_width) out.exceeded = true;
    if (length >= 2 && out.reach == 0 && w >= inner_width) {
      out.reach = length;
      out.reach_width = w;
    }
  };
  while (pos < r.size()) {
    // The piece's end is searched only as far as it is measured, so a line costs its window and
    // not the rest of the text.
    std::size_t searched = pos;
    std::size_t end = r.size();
    const auto find_tab = [&](std::size_t until) {
      for (; searched < until; ++searched) {
        if (r[searched] == u'\t') {
          end = searched;
          return true;
        }
      }
      return false;
    };
    std::int32_t piece_width = 0;
    std::size_t done = 0;
    std::vector<TextSize> widths;
    bool ended = false;
    while (true) {
      // The window is capped by what is left of the text and by the most units the registry
      // measures. It is not reset for the next tab piece, so later pieces on the line start with
      // the size already reached.
      const std::size_t n = std::min({window, r.size() - pos, FontRegistry::kMaxMeasuredUnits});
      ended = find_tab(pos + n);
      // A tab inside the window ends the piece there, so the tab itself is not measured as a
      // character. A piece that starts with a tab measures nothing and keeps a width of 0.
      const std::size_t measured = ended ? end - pos : n;
      if (measured > done) {
        // Each window is measured again from the start of the piece, so its prefix widths stay
        // those of one continuous run. done skips the prefixes already noted: after a first window
        // of 16 units, the next walk covers 32 and notes numbers 17 to 32.
        auto walked = measure.prefixes(r.substr(pos, measured));
        if (!walked) return platform::forward_error(walked);
        widths = std::move(*walked);
        for (; done < widths.size(); ++done) {
          auto w = width_int(measure.slot(), widths[done].width);
          if (!w) return platform::forward_error(w);
          note(pos + done + 1, wrapping_add_i32(base, *w));
        }
        // Checked only after the whole window has been noted. By then reach is set if a prefix of
        // two or more units was too wide, which is all that wrap_piece needs to place the break.
        if (out.exceeded) return out;
      }
      if (ended || pos + n == r.size()) break;
      if (n == FontRegistry::kMaxMeasuredUnits) {
        // Units past the measured 8192 add nothing: the text measures as its first 8192 units.
        find_tab(r.size());
        break;
      }
      window *= 2;
    }
    if (!widths.empty()) {
      auto last = width_int(measure.slot(), widths.back().width);
      if (!last) return platform::forward_error(last);
      piece_width = *last;
    }
    std::int32_t b = wrapping_add_i32(base, piece_width);
    // No tab was found, so this piece is the last one and its end is the width of the whole
    // remainder.
    if (end == r.size()) {
      out.whole_measured = true;
      out.whole_width = b;
      return out;
    }
    auto stop = next_stop(measure.slot(), b, t);
    if (!stop) return platform::forward_error(stop);
    base = *stop;
    // The tab counts as a unit too: the prefix that ends with it is as wide as the stop it jumps
    // to. A tab can therefore be the unit that reaches or passes the inner width.
    note(end + 1, base);
    if (out.exceeded) return out;
    pos = end + 1;
  }
  // Reached when the text ends in a tab, so the width is the stop after that tab.
  out.whole_measured = true;
  out.whole_width = base;
  return out;
}

// The lines of a shown text as ranges of its units.
struct LineRange {
  std::size_t start = 0;
  std::size_t end = 0;
};

// Breaks one line-feed piece into lines, appending them.
SourceRenderResult<void> wrap_piece(FrameMeasure& measure, std::u16string_view text, std::size_t start,
                                    std::size_t end, std::int32_t inner_width, std::vector<LineRange>& lines) {
  // Each round takes one line off the front. k is at least 1 on every path below, so start moves
  // forward even when the box has no width at all.
  while (start < end) {
    const std::u16string_view r = text.substr(start, end - start);
    const std::size_t L = r.size();
    auto fit = walk_fit(measure, r, inner_width);
    if (!fit) return platform::forward_error(fit);
    if (fit->whole_measured && fit->whole_width <= inner_width) {
      lines.push_back({start, end});
      return {};
    }
    std::size_t k = 0;
    // A first unit that already fills the line is still placed, alone, because otherwise the loop
    // would never end.
    if (L == 1 || fit->first_width >= inner_width) {
      k = 1;
    } else if (fit->reach == 0) {
      k = L;
    } else {
      // k is the number of leading units that fit. If the reaching prefix is exactly as wide as
      // the box it fits whole; if it is wider, its last unit is left for the next line.
      k = fit->reach_width > inner_width ? fit->reach - 1 : fit->reach;
    }
    // One blank right after the fitting units stays on this line, although it runs past the edge,
    // so the next line does not begin with it.
    if (k < L && is_blank(r[k])) ++k;
    if (k >= L) {
      lines.push_back({start, end});
      return {};
    }
    // If r[k] is a blank, the line ends at k. Otherwise the cut falls inside a word, or just
    // before one, and the search goes back for the last blank to break after it. For "ab cd" with
    // k = 4, r[4] is d, the blank is at 2, and the line becomes the three units "ab " with "cd"
    // left over. Without a blank to go back to, the word is cut at k.
    std::size_t line = k;
    if (!is_blank(r[k])) {
      std::size_t j = k;
      bool found = false;
      while (j > 1) {
        --j;
        if (is_blank(r[j])) {
          found = true;
          break;
        }
      }
      if (found && j > 0) line = j + 1;
    }
    lines.push_back({start, start + line});
    start += line;
  }
  return {};
}

// Splits at line feeds, then wraps each part if asked. The ranges index into text, so they hold
// only while that string is unchanged. A line feed at the very end opens no further line. Without
// wrapping, an empty part gives an empty range that takes up one line height; with wrapping it
// gives no range.
SourceRenderResult<std::vector<LineRange>> layout_lines(FrameMeasure& measure, std::u16string_view text, bool wrap,
                                                        std::int32_t inner_width) {
  std::vector<LineRange> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t lf = text.find(u'\n', pos);
    const std::size_t end = lf == std::u16string_view::npos ? text.size() : lf;
    if (!wrap) {
      lines.push_back({pos, end});
    } else if (end > pos) {
      if (auto ok = wrap_piece(measure, text, pos, end, inner_width, lines); !ok) return platform::forward_error(ok);
    }
    if (lf == std::u16string_view::npos) break;
    pos = lf + 1;
  }
  return lines;
}

// Formula tokens of one line: from an "=" at the line's start or after a blank, or from the
// "/" right before an "=", to the next blank outside quotes.
template <class Handle>
SourceRenderResult<void> scan_formula_tokens(std::u16string_view text, Handle&& handle) {
  // Walks the text line by line, ending lines at a carriage return as well as at a line feed, and
  // calls handle with each token's offset in the whole text and its units. "x /=Title a/=b" yields
  // "/=Title" and "/=b". The first error from handle ends the scan and is returned.
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = pos;
    while (end < text.size() && text[end] != u'\n' && text[end] != u'\r') ++end;
    const std::u16string_view line = text.substr(pos, end - pos);
    bool in_token = false, dq = false, sq = false;
    std::size_t token_start = 0;
    // Closes the current token and clears the quote flags. A token of one unit, such as a lone
    // "=", is dropped.
    const auto finish = [&](std::size_t stop) -> SourceRenderResult<void> {
      const std::size_t length = stop - token_start;
      in_token = dq = sq = false;
      if (length < 2) return {};
      return handle(pos + token_start, line.substr(token_start, length));
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char16_t u = line[i];
      if (u == u'"') {
        dq = !dq;
      } else if (u == u'\'') {
        sq = !sq;
      } else if (u == u'=') {
        if (!in_token) {
          if (i == 0 || line[i - 1] == u' ') {
            // Quote marks seen before the token must not count, so both flags start afresh here.
            in_token = true, token_start = i, dq = sq = false;
          } else if (line[i - 1] == u'/') {
            in_token = true, token_start = i - 1, dq = sq = false;
          }
        }
      } else if (u == u' ' && in_token && !dq && !sq) {
        if (auto ok = finish(i); !ok) return ok;
      }
    }
    // A token with a quote still open at the end of the line is not reported, so its text stays as
    // it is.
    if (in_token && !dq && !sq) {
      if (auto ok = finish(line.size()); !ok) return ok;
    }
    if (end >= text.size()) break;
    pos = end + 1;
  }
  return {};
}

// The shown text: formulas evaluated under the context, or only the escaping slashes removed.
SourceRenderResult<std::u16string> shown_frame_text(std::u16string_view text, const FrameTextSettings& settings,
                                                    const SourceView& view, const PaintSink& sink) {
  namespace literal = source_document_literal_native;
  // With a context, the formulas are read from the record it names, so the text has to be that
  // record's text, and document and root have to be those of the view. A mismatch is refused
  // rather than evaluated under the wrong owner.
  if (settings.literal_context != nullptr) {
    const literal::DocumentLiteralContext& context = *settings.literal_context;
    const SourceDocument* document = context.document;
    const sch::SchRecord* owner = document == nullptr ? nullptr : document->record(context.text_slot);
    if (owner == nullptr ||
        (owner->variant() != sch::SchRecordVariant::TextFrame && owner->variant() != sch::SchRecordVariant::Note)) {
      return std::unexpected(invalid_source_refusal("document literal text owner disappeared"));
    }
    const std::u16string& stored = owner->variant() == sch::SchRecordVariant::TextFrame
                                       ? owner->get_if<sch::SchRecordVariant::TextFrame>()->text_utf16
                                       : owner->get_if<sch::SchRecordVariant::Note>()->text_utf16;
    // Compares the address and not the characters: the caller must pass a view of the record's own
    // string, and an equal copy is refused.
    if (stored.data() != text.data() || stored.size() != text.size()) {
      return std::unexpected(invalid_source_refusal("document literal content substituted"));
    }
    if (document != view.document || context.root_slot != view.root) {
      return std::unexpected(invalid_source_refusal("document literal view substituted"));
    }
    literal::FrameFormulaState state(text, sink, context, 0, view);
    auto scanned = scan_formula_tokens(text, [&](std::size_t, std::u16string_view token) -> SourceRenderResult<void> {
      auto done = literal::substitute_frame_formula(state, token);
      if (!done) return std::unexpected(source_document::to_source_render_error(done.error()));
      return {};
    });
    if (!scanned) return platform::forward_error(scanned);
    return state.text();
  }
  std::vector<std::size_t> slashes;
  std::size_t from = 0;
  auto scanned = scan_formula_tokens(text, [&](std::size_t, std::u16string_view token) -> SourceRenderResult<void> {
    if (token.front() != u'/') return {};
    // The search starts after the previous match, so a repeated token finds its next occurrence.
    // In "/=A /=A" the first match is at 0, from becomes 3, and the second is found at 4. The
    // positions therefore rise, and the copy loop below can follow them with a single index.
    const std::size_t at = text.find(token, from);
    if (at == std::u16string_view::npos) return {};
    slashes.push_back(at);
    from = at + token.size();
    return {};
  });
  if (!scanned) return platform::forward_error(scanned);
  std::u16string shown;
  // The exact final length is reserved up front, which turns a failed allocation into a limit
  // refusal.
  if (!platform::try_reserve(shown, text.size() - slashes.size())) {
    return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
  }
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (next < slashes.size() && slashes[next] == i) {
      ++next;
      continue;
    }
    shown.push_back(text[i]);
  }
  return shown;
}

// None draws without a clip. Usable wraps each piece in a push and a pop. Degenerate is a clip
// rectangle at most one device unit wide or high: nothing is drawn, but the font is still checked.
enum class ClipState { None, Usable, Degenerate };

paint_ir::PaintExtensions laid_out_extension() {
  return paint_ir::PaintExtensions::from_entries(
      {{std::string(paint_ir::kLaidOutTextExtension), core::JsonValue::boolean(true)}});
}

// Counts one command with its points and the units of its name. A push costs four points for the
// corners of its rectangle, a pop none.
PaintCost clip_cost(std::uint64_t points, std::string_view name) {
  PaintCost cost;
  cost.commands = 1;
  cost.geometry_points = points;
  cost.utf16_units = utf16_len(name) + source_cost(std::nullopt).value_or(0) + extensions_cost({}).value_or(0);
  return cost;
}

}  // namespace

// Accepts the corners in any order. With corners (0, 0) and (1000000, 400000) and a margin of
// 100000, left is 100000, the width 800000, the height 200000 and top 100000 + 200000 = 300000. A
// margin larger than half a side leaves a size of 0, and min with the centre keeps the start from
// going past the middle. The result's top is the upper edge, as y grows upward.
InnerTextBox frame_text_box(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t m) {
  const auto magnitude = [](std::int32_t d) {
    // Negating the smallest int32 would overflow, so it becomes the largest int32.
    return d == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max() : (d < 0 ? -d : d);
  };
  const std::int32_t w = magnitude(wrapping_sub_i32(x2, x1));
  const std::int32_t h = magnitude(wrapping_sub_i32(y2, y1));
  const std::int32_t left = std::min(x1, x2);
  const std::int32_t bottom = std::min(y1, y2);
  const std::int32_t cx = wrapping_add_i32(wrapping_mul_i32(left, 2), w) / 2;
  const std::int32_t cy = wrapping_add_i32(wrapping_mul_i32(bottom, 2), h) / 2;
  const std::int32_t x0 = std::min(cx, wrapping_add_i32(left, m));
  const std::int32_t y0 = std::min(cy, wrapping_add_i32(bottom, m));
  const std::int32_t iw = std::max(wrapping_sub_i32(w, wrapping_mul_i32(m, 2)), 0);
  const std::int32_t ih = std::max(wrapping_sub_i32(h, wrapping_mul_i32(m, 2)), 0);
  return InnerTextBox{std::min(x0, wrapping_add_i32(x0, iw)), std::max(y0, wrapping_add_i32(y0, ih)), iw, ih};
}

// Lays out and draws text in box. The order matters: the text is settled first, then the clip,
// then the line breaks, and only then does drawing start, so a refusal up to that point leaves no
// text command in the sink.
SourceRenderResult<void> paint_frame_text(std::u16string_view text, const FrameTextSettings& settings,
                                          const InnerTextBox& box, const SourceView& view, std::uint32_t text_color,
                                          const FrameFontContext& font, PaintSink& sink) {
  const Slot slot = font.slot;
  {
    // Charges the length of the raw text against the sink's limits before any formula is scanned
    // or evaluated.
    PaintCost entry;
    entry.utf16_units = text.size();
    if (auto fits = sink.check_cost(entry); !fits) return fits;
  }
  auto shown = shown_frame_text(text, settings, view, sink);
  if (!shown) return platform::forward_error(shown);
  if (shown->empty()) return {};
  const paint_ir::Brush fill = solid_brush(native_color_to_rgba_hex(text_color));

  ClipState clip = ClipState::None;
  paint_ir::NumberList clip_rect;
  if (settings.clip_to_rect) {
    const NativeShapeFrame& f = view.frame;
    const auto device = [&](double x, double y) {
      const float dx = static_cast<float>(f.yx * y + f.xx * x + f.tx);
      const float dy = static_cast<float>(f.flip_y ? (1e8 - y) * f.xx : (f.yy * y + f.xy * x) + f.ty);
      return std::pair<float, float>{dx, dy};
    };
    const auto [ax, ay] = device(box.left, box.top);
    const auto [bx, by] = device(static_cast<double>(box.left) + box.width, static_cast<double>(box.top) - box.height);
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) {
      return std::unexpected(appearance_refusal(slot, "nonfinite_derived_value"));
    }
    const float min_x = std::min(ax, bx), max_x = std::max(ax, bx);
    const float min_y = std::min(ay, by), max_y = std::max(ay, by);
    // Measured in device units, before the division by the frame's divisor.
    clip = (max_x - min_x > 1.0F && max_y - min_y > 1.0F) ? ClipState::Usable : ClipState::Degenerate;
    // Subtracting from y_origin turns the y axis over, so max_y gives the smaller page coordinate
    // and comes first.
    clip_rect = {min_x / f.divisor, f.y_origin - max_y / f.divisor, max_x / f.divisor, f.y_origin - min_y / f.divisor};
  }

  FrameMeasure measure(font);
  auto lines = layout_lines(measure, *shown, settings.word_wrap, box.width);
  if (!lines) return platform::forward_error(lines);
  auto size = font.registry->native_font_size(font.font);
  if (!size) return platform::forward_error(size);
  // These bounds let through exactly the values that fit an int32 once their fraction is cut off.
  if (!(std::isfinite(*size) && *size > -2147483649.0 && *size < 2147483648.0)) {
    return std::unexpected(appearance_refusal(slot, kTextCast));
  }
  const auto line_height = static_cast<std::int32_t>(*size);
  const PaintCost push_cost = clip_cost(4, "push_clip");
  const PaintCost pop_cost = clip_cost(0, "pop_clip");

  // A later release sets each line as wide as its layout; an earlier one on the print's raster.
  const paint_ir::PaintExtensions laid_out =
      printed_by_later_release(view) ? laid_out_extension() : paint_ir::PaintExtensions{};
  std::int32_t y = box.top;
  for (const LineRange& range : *lines) {
    // A box of height 0 stops here before its first line, since y still equals box.top.
    if (settings.clip_to_rect && y >= wrapping_add_i32(box.top, box.height)) break;
    const std::u16string_view line = std::u16string_view(*shown).substr(range.start, range.end - range.start);
    // A line whose greater part lies below the clip's lower edge is not seen on the page: the
    // frame is then drawn approximately, and the page says so.
    if (clip == ClipState::Usable && !line.empty() && view.approximations != nullptr &&
        static_cast<std::int64_t>(y) - line_height / 2 < static_cast<std::int64_t>(box.top) - box.height &&
        !view.approximations->record(slot, kLineOutsideClip)) {
      return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
    }
    if (!line.empty()) {
      // A right-aligned line ends at left + width, a centred one has its middle on the box's. With
      // left 100000, width 800000 and a line of 200000, right alignment starts at 700000 and
      // centring at (800000 + 200000 - 200000) / 2 = 400000. A line wider than the box starts to
      // the left of it.
      std::int32_t x0 = box.left;
      if (settings.alignment == 2 || settings.alignment == 0) {
        auto w = tabbed_text_width(measure, line);
        if (!w) return platform::forward_error(w);
        x0 = settings.alignment == 2
                 ? wrapping_sub_i32(wrapping_add_i32(box.left, box.width), *w)
                 : wrapping_sub_i32(wrapping_add_i32(box.width, wrapping_mul_i32(box.left, 2)), *w) / 2;
      }
      auto tab = measure.tab_width();
      if (!tab) return platform::forward_error(tab);
      std::int32_t pen = x0;
      std::size_t pos = 0;
      while (true) {
        const std::size_t tab_at = line.find(u'\t', pos);
        const std::size_t end = tab_at == std::u16string_view::npos ? line.size() : tab_at;
        const std::u16string_view piece = line.substr(pos, end - pos);
        auto frame = font.registry->font_frame(font.font, slot, 0);
        if (!frame) return platform::forward_error(frame);
        // Nothing will be drawn, yet the sink's state and the font are still checked, so a refusal
        // from either is reported as it would be for visible text.
        if (clip == ClipState::Degenerate) {
          if (auto fits = sink.check_cost(PaintCost{}); !fits) return fits;
          if (auto pinned = font.registry->pinned_paint_font(font.font, *frame); !pinned) {
            return platform::forward_error(pinned);
          }
        } else if (!piece.empty()) {
          // Has to come before source_links is indexed with the slot on the next line.
          if (auto ok = check_source_link_slot(view, slot); !ok) return ok;
          const paint_ir::SharedPaintSource& source = view.source_links[slot];
          // UTF-8 cannot hold half of a surrogate pair. The test is made piece by piece, so pieces
          // before the bad one have already been drawn.
          if (core::has_lone_surrogate(piece)) {
            return std::unexpected(appearance_refusal(slot, "unrepresentable_textframe_utf16"));
          }
          std::string utf8 = core::utf16_to_utf8(piece);
          auto font_cost = font.registry->paint_font_cost(font.font);
          if (!font_cost) return platform::forward_error(font_cost);
          auto text_cost = text_command_cost(utf8, *font_cost, fill, source, laid_out);
          if (!text_cost) return platform::forward_error(text_cost);
          // The push, the text and the pop are checked as one sum before the first of them is
          // pushed. A limit that has room for the push but not for the rest then refuses here, and
          // no clip is left open.
          PaintCost total = *text_cost;
          if (clip == ClipState::Usable) {
            auto with_push = add_paint_cost(push_cost, total);
            if (!with_push) return platform::forward_error(with_push);
            auto with_pop = add_paint_cost(*with_push, pop_cost);
            if (!with_pop) return platform::forward_error(with_pop);
            total = *with_pop;
          }
          if (auto fits = sink.check_cost_with_bounds(total); !fits) return fits;
          const MilPoint anchor = view.frame.map_point_mil_unchecked(pen, y);
          if (clip == ClipState::Usable) {
            if (auto pushed = sink.push_drawing_command(paint_ir::PaintCommand{paint_ir::PushClip{clip_rect}, {}}, push_cost);
                !pushed) {
              return pushed;
            }
          }
          paint_ir::DrawText command;
          command.anchor_mil = {anchor.x, anchor.y};
          command.text = std::move(utf8);
          command.brush = fill;
          command.source = source;
          if (auto drawn = emit_text(slot, font.font, *frame, std::move(command), *font.registry, sink,
                                     laid_out);
              !drawn) {
            return drawn;
          }
          if (clip == ClipState::Usable) {
            if (auto popped = sink.push_drawing_command(paint_ir::PaintCommand{paint_ir::PopClip{}, {}}, pop_cost);
                !popped) {
              return popped;
            }
          }
        }
        // Stops after the last piece, and also when only a closing tab is left, since nothing
        // follows for it to move.
        if (end == line.size() || end + 1 == line.size()) break;
        auto w = measure.width(piece);
        if (!w) return platform::forward_error(w);
        const std::int32_t p = wrapping_add_i32(pen, *w);
        // A degenerate tab has a width of 0 here, so the next piece starts where this one ends.
        if (tab->degenerate) {
          pen = wrapping_add_i32(p, tab->tab);
        } else {
          // Stops are counted from where the line starts, not from the box edge. With x0 = 100000,
          // a tab of 800000 and p = 1350000, d is 1250000, two stops are needed and the pen goes
          // to 1700000. If p is already on a stop, the pen moves one whole tab further.
          const std::int32_t d = wrapping_sub_i32(p, x0);
          if (d == std::numeric_limits<std::int32_t>::min() && tab->tab == -1) {
            return std::unexpected(appearance_refusal(slot, kTextCast));
          }
          if (d % tab->tab != 0) {
            const double stops = std::ceil(static_cast<double>(d) / tab->tab);
            if (!(stops >= -2147483648.0 && stops <= 2147483647.0)) {
              return std::unexpected(appearance_refusal(slot, kTextCast));
            }
            pen = wrapping_add_i32(x0, wrapping_mul_i32(static_cast<std::int32_t>(stops), tab->tab));
          } else {
            pen = wrapping_add_i32(p, tab->tab);
          }
        }
        pos = end + 1;
      }
    }
    // An empty line moves down as well, which keeps the gap for it.
    y = wrapping_sub_i32(y, line_height);
  }
  return {};
}

// Draws the frame's box first and its text over it. The view, the slot and the record's type are
// checked in that order, because each lookup relies on the one before. A context, when given, must
// name this same frame, or shown_frame_text refuses it.
SourceRenderResult<void> paint_text_frame(Slot slot, const SourceView& view, const TextFrameColors& colors,
                                          const source_document_literal_native::DocumentLiteralContext* context,
                                          FontRegistry& registry, PaintSink& sink) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  if (slot >= view_slot_count(view)) return std::unexpected(invalid_source_refusal("text frame source slot is absent"));
  const sch::SchRecord* record = view.document->record(slot);
  const auto* frame = record == nullptr ? nullptr : record->get_if<sch::SchRecordVariant::TextFrame>();
  if (frame == nullptr) return std::unexpected(invalid_source_refusal("text frame source family differs"));
  if (frame->show_border) {
    if (auto box = paint_native_shape(slot, view, sink, colors.color, colors.area_color); !box) return box;
  } else if (frame->is_solid) {
    // Without a border the area colour is passed for both colours, so no edge of another colour
    // shows around the fill.
    if (auto box = paint_native_shape(slot, view, sink, colors.area_color, colors.area_color); !box) return box;
  }
  const FontIdentityId wanted = frame->font_id != 0 ? registry.native_font_identity(frame->font_id) : 0;
  auto font = registry.realize_font(slot, wanted);
  if (!font) return platform::forward_error(font);
  const NativeIntPoint a = native_int_point(frame->graphical.location);
  const NativeIntPoint b = native_int_point(frame->corner);
  std::int32_t margin = native_coordinate(frame->text_margin);
  // A stored margin of 0 stands for the default of 500000. The pen width is added afterwards, so
  // the default grows with the border too, whether or not the border is shown.
  if (margin == 0) margin = 500000;
  margin = wrapping_add_i32(margin, wire_pen_width(frame->line_width));
  const InnerTextBox box = frame_text_box(a.x, a.y, b.x, b.y, margin);
  FrameTextSettings settings;
  settings.alignment = frame->alignment;
  settings.word_wrap = frame->word_wrap;
  settings.clip_to_rect = frame->clip_to_rect;
  settings.literal_context = context;
  // The record's own string goes in, not a copy, because shown_frame_text compares its address
  // with the stored text.
  return paint_frame_text(frame->text_utf16, settings, box, view, colors.text_color,
                          FrameFontContext{&registry, slot, *font}, sink);
}

}  // namespace norvex::schematic
