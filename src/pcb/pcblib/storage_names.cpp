/*
 * Turns footprint names into distinct storage names and writes the stream that pairs full names
 * with storage names. Names are handled in input order against one shared set of taken names, so
 * an earlier name can change or block the result of a later one. The first failure ends the call
 * with an error and no partial list.
 */
#include "pcb/pcblib/storage_names.hpp"

#include <fmt/format.h>

#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "core/bytes.hpp"
#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "pcb/pcblib/authored_footprint.hpp"
#include "pcb/pcblib/pcblib_reader.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::pcblib {

namespace {

constexpr std::size_t kMaxChars = 31;

// The character at a 0-based position, or nothing past the end.
std::optional<char32_t> char_at(std::string_view text, std::size_t index) {
  std::size_t pos = 0;
  for (std::size_t i = 0; pos < text.size(); ++i) {
    const char32_t c = core::next_code_point(text, pos);
    if (i == index) return c;
  }
  return std::nullopt;
}

}  // namespace

PcbResult<std::vector<std::string>> sanitize_footprint_storage_name(std::span<const std::string> names) {
  // Entries are kept case-folded, so every lookup must fold first. The four seeds stop a footprint
  // from taking a root entry: "Library" folds to "library" and fails.
  std::unordered_set<std::string> used{"fileheader", "fileversioninfo", "library", "sectionkeys"};
  std::unordered_map<std::string, std::uint64_t> next_counter;
  std::vector<std::string> out;
  if (!platform::try_reserve(out, names.size())) {
    return std::unexpected(pcblib_authoring_error(std::nullopt, "could not reserve footprint storage names"));
  }
  for (const std::string& name : names) {
    const std::string safe = storage_safe_name(name);
    std::string candidate;
    // A name that fits is taken as it stands and gets no counter; if it is already used, the
    // insert below fails.
    if (core::scalar_count(safe) <= kMaxChars) {
      candidate = safe;
    } else {
      std::string prefix(prefix_chars(safe, kMaxChars));
      // A cut that ends in a space takes a counter even when the prefix is free.
      const bool blank_end = char_at(safe, kMaxChars - 1) == U' ';
      if (!blank_end && !used.contains(core::full_case_fold_system(prefix))) {
        candidate = std::move(prefix);
      } else {
        // A counter suffix; a prefix remembers where its counting got to, so later names
        // sharing it go on from there instead of retrying from 1.
        std::uint64_t n = 1;
        while (true) {
          const std::string digits = std::to_string(n);
          // The head shrinks as the digits grow, so the total stays at 31: n = 9 keeps 30
          // characters, n = 10 keeps 29.
          const std::string head(prefix_chars(safe, kMaxChars - digits.size()));
          const std::string key = core::full_case_fold_system(head);
          // Jumping ahead may add a digit, which changes the head and its key, so the loop starts
          // over with the new n.
          if (const auto stored = next_counter.find(key); stored != next_counter.end() && stored->second > n) {
            n = stored->second;
            continue;
          }
          candidate = head + digits;
          if (n == std::numeric_limits<std::uint64_t>::max()) {
            return std::unexpected(pcblib_authoring_error(name, "storage-name collision counter overflowed"));
          }
          ++n;
          // Stored before the check below, so a taken candidate is not tried again for this head.
          next_counter.insert_or_assign(key, n);
          if (!used.contains(core::full_case_fold_system(candidate))) break;
        }
      }
    }
    if (!used.insert(core::full_case_fold_system(candidate)).second) {
      return std::unexpected(
          pcblib_authoring_error(name, "sanitized footprint storage name collides ignoring ASCII case"));
    }
    out.push_back(std::move(candidate));
  }
  return out;
}

PcbResult<std::string> write_section_keys(std::span<const std::pair<std::string, std::string>> entries) {
  if (entries.size() > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(u32_field_error(std::nullopt, "SectionKeys count"));
  }
  std::string out;
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(entries.size()));
  for (const auto& [full_name, storage_name] : entries) {
    for (const auto& [text, field] : {std::pair{&full_name, "SectionKeys full name"},
                                      std::pair{&storage_name, "SectionKeys storage name"}}) {
      // The framed length counts the Windows-1252 bytes, not those of the text before encoding.
      if (auto written = write_framed_pascal_string(out, core::encode_windows_1252(*text), field); !written) {
        return platform::forward_error(written);
      }
    }
  }
  return out;
}

}  // namespace norvex::pcb::pcblib
