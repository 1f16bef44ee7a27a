/*
 * Brings source paths to one written form, resolves them against a base folder, and changes the
 * case of text under a byte limit. Path handling is purely textual and does not touch the file
 * system. Case mapping takes two passes: the first measures the mapped text, the second checks
 * that length against the limit and builds the string. Both passes must use the same mapping, or
 * the measured length would not describe the result. A last helper fills in an endpoint that could
 * not be resolved.
 */
#include "design/source_names.hpp"

#include <vector>

#include "core/case_mapping.hpp"
#include "core/checked_arithmetic.hpp"
#include "core/checked_reserve.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/unicode_tables/unicode_tables.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "platform/invariant.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design {

namespace {

using core::unicode_tables::FullCaseMapping;

bool is_separator(char ch) { return ch == '/' || ch == '\\'; }
bool has_drive(std::string_view path) { return path.size() >= 2 && core::is_ascii_letter(path[0]) && path[1] == ':'; }

FullCaseMapping lowercase_scalar(char32_t c) { return core::unicode_tables::full_lowercase_16_0(c); }

FullCaseMapping fold_scalar(char32_t c) { return core::identity_case_fold_16_0(c); }

// Wraps the single mapped character in the type the other mappings return, so the same measuring
// and building templates serve all three.
FullCaseMapping simple_lowercase_scalar(char32_t c) {
  FullCaseMapping mapped{};
  mapped.chars[0] = core::unicode_tables::simple_lowercase_15_1(c);
  mapped.length = 1;
  return mapped;
}

// The byte length of a text mapped character by character.
template <class Mapping>
DesignResult<std::uint64_t> mapped_length(std::string_view text, std::string_view phase, std::string_view resource,
                                          Mapping mapping) {
  // Counts UTF-8 bytes of the result, not of the input: U+0130 takes two bytes, but its full
  // lowercase is i plus U+0307, which takes three.
  std::uint64_t length = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    // Both mappings keep an ASCII character one byte long.
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      if (core::add_wraps(length, 1, &length)) {
        return std::unexpected(arithmetic_overflow(phase, resource, "checked_add"));
      }
      continue;
    }
    // The call also moves pos past the character; nothing else advances the loop on this branch.
    const FullCaseMapping mapped = mapping(core::next_code_point(text, pos));
    platform::check_invariant(mapped.length > 0, "one scalar always folds nonempty");
    for (char32_t c : mapped.view()) {
      if (core::add_wraps(length, core::utf8_length(c), &length)) {
        return std::unexpected(arithmetic_overflow(phase, resource, "checked_add"));
      }
    }
  }
  return length;
}

// Builds a measured mapping once its length has passed the limit, at its exact size.
template <class Mapping>
DesignResult<std::string> build_mapped(std::string_view text, std::uint64_t length, std::string_view phase,
                                       std::string_view resource, std::uint64_t limit, Mapping mapping) {
  // Checked before any memory is reserved, so the limit also bounds the allocation. A length equal
  // to the limit passes.
  if (length > limit) return std::unexpected(limit_exceeded(phase, "generated_string_bytes", length, limit));
  std::string out;
  if (auto room = reserve_items(out, length, phase, resource); !room) return platform::forward_error(room);
  for (std::size_t pos = 0; pos < text.size();) {
    const char byte = text[pos];
    if (static_cast<unsigned char>(byte) < 0x80) {
      // For ASCII, lowercasing and case folding agree, so this shortcut is right for each mapping
      // passed in.
      out.push_back(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A')) : byte);
      ++pos;
      continue;
    }
    const FullCaseMapping mapped = mapping(core::next_code_point(text, pos));
    for (char32_t c : mapped.view()) core::append_utf8(out, c);
  }
  return out;
}

}  // namespace

std::string normalize_source_identity_path(std::string_view path) {
  // The result is never longer than the path, and is built in place: a ".." takes back the
  // segment before it, so no list of segments is kept.
  std::string out;
  core::reserve_bounded(out, path.size());
  std::string_view rest = path;
  // Two leading separators are kept as a root of their own and must be tested before the single
  // one, which would otherwise reduce them to one slash.
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    out.append("//");
    rest.remove_prefix(2);
  } else if (has_drive(path)) {
    // A drive without a separator stays that way: c:x keeps the root c: and does not become c:/x.
    out.append(path.substr(0, 2));
    if (path.size() >= 3 && is_separator(path[2])) {
      out += '/';
      rest.remove_prefix(3);
    } else {
      rest.remove_prefix(2);
    }
  } else if (!path.empty() && is_separator(path[0])) {
    out += '/';
    rest.remove_prefix(1);
  }
  // A bare drive such as c: counts as a root too, so c:..\y gives c:y.
  const bool rooted = !out.empty();
  const std::size_t root = out.size();
  std::size_t segments = 0;
  std::size_t ups = 0;  // the leading ".." segments; only these can be ".."
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    const std::string_view piece = rest.substr(0, end);
    rest.remove_prefix(end == rest.size() ? end : end + 1);
    // Empty pieces come from doubled separators and add nothing, just like a single dot.
    if (piece.empty() || piece == ".") continue;
    if (piece == "..") {
      // More segments than leading ups means the last one is a real name that can be taken back.
      // In ../x/../../y the second .. removes x, the third finds only a .. left and is kept,
      // giving ../../y.
      if (segments > ups) {
        // The only segment has no slash of its own before it, so the cut goes back to the root: /a
        // becomes / and not an empty string. With more segments the last slash goes too, so a/b
        // becomes a.
        out.resize(segments == 1 ? root : out.rfind('/'));
        --segments;
        continue;
      }
      // Above the root there is nothing to go up to; a relative path keeps its way up.
      if (rooted) continue;
      // Counted here and then appended below like an ordinary segment.
      ++ups;
    }
    if (segments > 0) out += '/';
    out += piece;
    ++segments;
  }
  return out;
}

// The path is normalized first so that one test for a leading slash covers backslashes as well.
// Its leading .. segments survive that step and climb into the base on the second pass: P:\proj
// with ..\lib\B.SchDoc gives P:/lib/B.SchDoc.
std::string resolve_source_path(std::string_view base_folder, std::string_view path) {
  std::string normalized = normalize_source_identity_path(path);
  // A drive-relative path such as d:C.SchDoc is also returned without the base.
  if (base_folder.empty() || normalized.starts_with('/') || has_drive(normalized)) return normalized;
  std::string joined(base_folder);
  joined += '/';
  joined += normalized;
  return normalize_source_identity_path(joined);
}

DesignResult<std::string> lowercase_with_limit(std::string_view text, std::string_view phase, std::string_view resource,
                                               std::uint64_t limit) {
  const DesignResult<std::uint64_t> length = mapped_length(text, phase, resource, lowercase_scalar);
  if (!length) return platform::forward_error(length);
  return build_mapped(text, *length, phase, resource, limit, lowercase_scalar);
}

// Measures without building or applying a limit, so a caller can learn the size first.
DesignResult<std::uint64_t> case_folded_length(std::string_view text, std::string_view phase,
                                               std::string_view resource) {
  return mapped_length(text, phase, resource, fold_scalar);
}

DesignResult<std::string> case_fold_with_limit(std::string_view text, std::string_view phase, std::string_view resource,
                                               std::uint64_t limit) {
  const DesignResult<std::uint64_t> length = case_folded_length(text, phase, resource);
  if (!length) return platform::forward_error(length);
  return build_mapped(text, *length, phase, resource, limit, fold_scalar);
}

DesignResult<std::uint64_t> simple_lowercase_length(std::string_view text, std::string_view phase,
                                                    std::string_view resource) {
  return mapped_length(text, phase, resource, simple_lowercase_scalar);
}

DesignResult<std::string> simple_lowercase_with_limit(std::string_view text, std::string_view phase,
                                                      std::string_view resource, std::uint64_t limit) {
  const DesignResult<std::uint64_t> length = simple_lowercase_length(text, phase, resource);
  if (!length) return platform::forward_error(length);
  return build_mapped(text, *length, phase, resource, limit, simple_lowercase_scalar);
}

// Carries over the endpoint's identifying fields, leaves the two optional ones after them empty,
// and stores its own copy of the reason text.
EndpointResolution unresolved_paired_endpoint(const PairedConnector& endpoint, EndpointReasonKind reason_kind,
                                              std::string_view reason) {
  return EndpointResolution{endpoint.document_id,
                            endpoint.component_source_id,
                            endpoint.pin_source_identity,
                            std::nullopt,
                            std::nullopt,
                            std::string(reason),
                            reason_kind};
}

}  // namespace norvex::design
