/*
 * Reads the component variations of one named variant out of a project's canonical lines. It finds
 * the variant's block by its description, walks the numbered Variation lines in it, and for each
 * readable one scans ahead for the ParamVariation lines that belong to the same designator.
 * Malformed lines are skipped without an error. Field and byte totals grow along with the result,
 * and the line readers return views into the lines, so those must stay alive until the values are
 * copied.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "design/internal/project/managed_variations.hpp"

#include <array>

#include "core/checked_arithmetic.hpp"
#include "core/unicode_tables/unicode_tables.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/allocation_site.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::project {

namespace {

// UTF-8 bytes after the first of a character have the form 10xxxxxx, that is 0x80 to 0xBF.
bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The line begins with the prefix, compared ignoring case over exactly its byte length.
bool starts_with_ignore_case(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size()) return false;
  // A continuation byte right after the prefix means the cut would fall inside a character, so the
  // prefix does not really end there.
  if (line.size() > prefix.size() && continuation_byte(line[prefix.size()])) return false;
  return equal_ignoring_case(line.substr(0, prefix.size()), prefix);
}

// The caller must have matched the prefix first; `substr` throws when the piece is shorter than
// it.
std::string_view rest_after(std::string_view piece, std::string_view prefix) { return piece.substr(prefix.size()); }

void saturating_add(std::uint64_t& total, std::uint64_t amount) { total = core::saturating_add(total, amount); }

bool is_blank(std::string_view text) { return core::trim_unicode_white_space(text).empty(); }

// Gives at least one piece, even for an empty line, and keeps empty ones: "a||b" gives "a", "" and
// "b". The pieces are views into `line`.
std::vector<std::string_view> split_pieces(std::string_view line) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = line.find('|', start);
    pieces.push_back(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) return pieces;
    start = bar + 1;
  }
}

// True when the line ends with the whole designator: its trailing UTF-16 units equal the
// designator's ignoring case and stand after a "=" or at the line's start. A designator that
// merely ends another one (R1 at the end of XR1) does not match.
bool ends_with_designator(std::string_view line, std::string_view designator) {
  const std::size_t wanted = core::utf16_length(designator);
  std::size_t units = 0;
  std::size_t start = line.size();
  // Walks back one whole character at a time until enough units are gathered. For "X=R1" and the
  // designator R1 it takes "1" and "R" and stops with "=" just before `start`.
  while (units < wanted) {
    if (start == 0) return false;
    std::size_t begin = start - 1;
    while (begin > 0 && continuation_byte(line[begin])) --begin;
    std::size_t probe = begin;
    units += core::next_code_point(line, probe) > 0xFFFF ? 2 : 1;
    start = begin;
  }
  // The count can overshoot, since a character above U+FFFF adds two units when only one was still
  // wanted.
  if (units != wanted) return false;
  if (start > 0 && line[start - 1] != '=') return false;
  return equal_ignoring_case(line.substr(start), designator);
}

// The parameter a ParamVariation line gives: its name and its value, or none.
std::optional<std::pair<std::string_view, std::string_view>> read_parameter_line(std::string_view line) {
  const std::vector<std::string_view> pieces = split_pieces(line);
  if (pieces.size() < 2) return std::nullopt;
  constexpr std::string_view kName = "ParameterName=";
  constexpr std::string_view kValue = "VariantValue=";
  // The name is searched for, not expected at the start, because the numbered key stands before
  // it: "ParamVariation1=ParameterName=Value|VariantValue=10k" gives Value and 10k.
  const auto at = find_ignore_case(pieces[0], kName);
  if (!at || !starts_with_ignore_case(pieces[1], kValue)) return std::nullopt;
  const std::string_view value = rest_after(pieces[1], kValue);
  return std::pair{pieces[0].substr(*at + kName.size()), is_blank(value) ? std::string_view() : value};
}

// The views point into the line that was read, except `kind`, which is one of the literals "0",
// "1" and "2". `alternate_part` stays empty unless the line gave kind 2.
struct VariationLine {
  std::string_view designator;
  std::string_view unique_id;
  std::string_view kind;
  std::string_view alternate_part;
};

std::optional<VariationLine> read_variation_line(std::string_view line) {
  const std::vector<std::string_view> pieces = split_pieces(line);
  // The four leading pieces must come in this fixed order; pieces after them matter only for the
  // library link.
  if (pieces.size() < 4) return std::nullopt;
  constexpr std::string_view kDesignator = "Designator=";
  const auto at = find_ignore_case(pieces[0], kDesignator);
  if (!at || !starts_with_ignore_case(pieces[1], "UniqueId=") || !starts_with_ignore_case(pieces[2], "Kind=") ||
      !starts_with_ignore_case(pieces[3], "AlternatePart=")) {
    return std::nullopt;
  }
  VariationLine v;
  v.designator = pieces[0].substr(*at + kDesignator.size());
  v.unique_id = rest_after(pieces[1], "UniqueId=");
  if (is_blank(v.unique_id)) return std::nullopt;
  const auto kind = parse_ini_int(rest_after(pieces[2], "Kind="));
  // Any number other than 1 or 2, and a value that cannot be read as a number, counts as kind 0.
  v.kind = kind == 1 ? "1" : kind == 2 ? "2" : "0";
  if (v.kind == "2") {
    v.alternate_part = rest_after(pieces[3], "AlternatePart=");
    // Kind 2 needs a usable library link in the pieces after the fourth. Without one the kind
    // falls back to 0, while the alternate part already read is kept.
    if (!has_alternate_library_link({pieces.begin() + 4, pieces.end()})) v.kind = "0";
  }
  return v;
}

// The index of the line after the named variant's Description line, or none.
std::optional<std::size_t> find_variant_block(const std::vector<std::string>& lines, std::string_view name) {
  constexpr std::string_view kDescription = "Description=";
  // The bound lets both following lines be read, and adding to `l` avoids an unsigned wrap on
  // fewer than two lines.
  for (std::size_t l = 0; l + 2 < lines.size(); ++l) {
    if (!starts_with_ignore_case(lines[l], "[ProjectVariant")) continue;
    std::size_t description = l + 1;
    // A UniqueID line may stand between the heading and the description, and moves the block's
    // start down by one.
    if (starts_with_ignore_case(lines[l + 1], "UniqueID=") && starts_with_ignore_case(lines[l + 2], kDescription)) {
      description = l + 2;
    } else if (!starts_with_ignore_case(lines[l + 1], kDescription)) {
      continue;
    }
    if (equal_ignoring_case(rest_after(lines[description], kDescription), name)) return description + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> find_ignore_case(std::string_view text, std::string_view needle) {
  // Written as a sum so that a needle longer than the text ends the loop at once instead of
  // wrapping around.
  for (std::size_t at = 0; at + needle.size() <= text.size(); ++at) {
    // A match may neither start nor end inside a UTF-8 character; the result is a byte offset.
    if (continuation_byte(text[at])) continue;
    if (at + needle.size() < text.size() && continuation_byte(text[at + needle.size()])) continue;
    if (equal_ignoring_case(text.substr(at, needle.size()), needle)) return at;
  }
  return std::nullopt;
}

bool starts_with_numbered_key(std::string_view line, std::string_view prefix) {
  if (!starts_with_ignore_case(line, prefix) || line.size() == prefix.size()) return false;
  std::size_t pos = prefix.size();
  const char32_t c = core::next_code_point(line, pos);
  // Accepts a decimal digit of any script up to U+FFFF. "Variation1=" passes, "VariationCount="
  // does not.
  return c < 0x10000 && core::unicode_tables::decimal_digit_value_16_0(c) >= 0;
}

bool has_alternate_library_link(const std::vector<std::string_view>& pieces) {
  constexpr std::string_view kPrefix = "AltLibLink_";
  constexpr std::array<std::string_view, 4> kNames{"ItemGUID", "VaultGUID", "DesignItemID", "LibraryIdentifier"};
  std::array<bool, 4> filled{};
  for (std::string_view piece : pieces) {
    if (!starts_with_ignore_case(piece, kPrefix)) continue;
    const std::string_view rest = piece.substr(kPrefix.size());
    const std::size_t eq = rest.find('=');
    if (eq == std::string_view::npos) continue;
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      // The prefix ignores case but the name after it must match exactly. A repeated name
      // overwrites the earlier answer, so a later blank value clears it.
      if (rest.substr(0, eq) == kNames[i]) filled[i] = !is_blank(rest.substr(eq + 1));
    }
  }
  // The indexes follow `kNames`: LibraryIdentifier with DesignItemID, or VaultGUID with ItemGUID.
  return (filled[3] && filled[2]) || (filled[1] && filled[0]);
}

// An unknown variant is not an error: it gives an empty optional, while a known one without
// variations gives an empty result.
DesignResult<std::optional<ManagedVariations>> parse_managed_variations(const PrjPcbProject& project,
                                                                        std::string_view variant_name,
                                                                        const DesignLimits& limits) {
  auto valid = validate_design_limits(limits);
  if (!valid) return platform::forward_error(valid);
  return with_allocation_site(kVariantPhase, [&](AllocationSite& site) -> DesignResult<std::optional<ManagedVariations>> {
    const std::vector<std::string> lines = project_canonical_lines(project.preamble_lines, project.sections);
    const std::size_t n = lines.size();
    const std::optional<std::size_t> block = find_variant_block(lines, variant_name);
    if (!block) return std::nullopt;

    ManagedVariations result;
    for (std::size_t v = *block; v < n; ++v) {
      const std::string_view line = lines[v];
      if (!starts_with_numbered_key(line, "Variation")) {
        if (line.empty() || !line.starts_with('[')) continue;
        // Parameter headings with an underscore lie within the variant's block and are passed
        // over; any other heading, such as the next [ProjectVariant, ends the walk.
        if (starts_with_ignore_case(line, "[Parameter") && line.find('_') != std::string_view::npos) continue;
        break;
      }
      const std::optional<VariationLine> read = read_variation_line(line);
      if (!read) continue;
      ManagedVariation variation;
      // Each mark names the allocation that follows it, so it has to stay ahead of that step.
      site.mark("managed_variation_fields", 4);
      variation.fields.reserve(4);
      site.mark("managed_variation_value", read->designator.size());
      variation.fields.push_back({"Designator", std::string(read->designator)});
      site.mark("managed_variation_value", read->unique_id.size());
      variation.fields.push_back({"UniqueId", std::string(read->unique_id)});
      variation.fields.push_back({"Kind", std::string(read->kind)});
      site.mark("managed_variation_value", read->alternate_part.size());
      variation.fields.push_back({"AlternatePart", std::string(read->alternate_part)});
      site.mark("managed_variation_parameter_designator", read->designator.size());
      variation.designator = read->designator;
      saturating_add(result.field_count, 4);
      // The constants are key lengths: Designator is 10, UniqueId is 8, and 18 is Kind (4), its
      // one-digit value (1) and AlternatePart (13). The last term is the separate copy of the
      // designator. For R1, an 8-byte id and no alternate part that makes 12 + 16 + 18 + 2 = 48.
      for (std::uint64_t bytes : {10 + read->designator.size(), 8 + read->unique_id.size(),
                                  18 + read->alternate_part.size(), read->designator.size()}) {
        saturating_add(result.string_bytes, bytes);
      }

      // The designator of a parameter stands on the line after it, so the scan stops one line
      // before the end.
      for (std::size_t i = v + 1; i + 1 < n; ++i) {
        if (starts_with_numbered_key(lines[i], "ParamVariation") && ends_with_designator(lines[i + 1], read->designator)) {
          if (const auto parameter = read_parameter_line(lines[i])) {
            const auto [name, value] = *parameter;
            // Name and value are counted once as read and again as stored: Value with 10k adds 8
            // and 8 when new, but 8 and 3 when it replaces an earlier value.
            saturating_add(result.string_bytes, name.size());
            saturating_add(result.string_bytes, value.size());
            VariantField* held = nullptr;
            for (VariantField& p : variation.parameters) {
              if (equal_ignoring_case(p.name, name)) held = &p;
            }
            if (held) {
              site.mark("managed_variation_parameter_value", value.size());
              // The last value wins, while the parameter keeps its first position and spelling.
              held->value = value;
              saturating_add(result.string_bytes, value.size());
            } else {
              site.mark("managed_variation_parameters", variation.parameters.size() + 1);
              variation.parameters.push_back({std::string(name), std::string(value)});
              saturating_add(result.field_count, 1);
              saturating_add(result.string_bytes, name.size());
              saturating_add(result.string_bytes, value.size());
            }
          }
        }
        // The next Variation line starts another component. "ParamVariation" does not begin with
        // this prefix, so parameter lines do not end the scan.
        if (starts_with_ignore_case(lines[i], "Variation")) break;
      }
      site.mark("managed_variations", result.variations.size() + 1);
      result.variations.push_back(std::move(variation));
    }
    return result;
  });
}

}  // namespace norvex::design::internal::project
