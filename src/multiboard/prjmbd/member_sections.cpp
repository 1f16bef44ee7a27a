/*
 * Sorts the sections of a project into member candidates, numbers that do not fit, and gaps in the
 * numbering. A first pass reads the number from each matching name and marks spellings that hide a
 * member; the gaps are then computed from the remaining numbers, and a second pass uses the first
 * gap and the section's keys to mark more. Candidates refer to sections by index, so they are
 * valid only with the same section list.
 */
#include "multiboard/prjmbd/member_sections.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "core/unicode_text.hpp"
#include "multiboard/prjmbd/member_path.hpp"

namespace norvex::multiboard::prjmbd {

namespace {

constexpr std::string_view kPrefix = "Document";

// The prefix matches in any ASCII case, and a bare "Document" passes too, since there are no
// digits to reject.
bool is_member_section_name(std::string_view name) {
  if (name.size() < kPrefix.size() || !core::ascii_equal_ignore_case(name.substr(0, kPrefix.size()), kPrefix)) {
    return false;
  }
  return std::ranges::all_of(name.substr(kPrefix.size()), core::is_ascii_digit);
}

// The key that only differs from DocumentPath by case.
bool is_miscased_path_key(std::string_view key) {
  // The exact spelling passes as well, so the caller has to look for "DocumentPath" first.
  return lower_path_text(key) == "documentpath";
}

}  // namespace

std::string_view hidden_member_reason_text(HiddenMemberReason reason) {
  switch (reason) {
    case HiddenMemberReason::after_gap: return "after_gap";
    case HiddenMemberReason::section_case: return "section_case";
    case HiddenMemberReason::leading_zero: return "leading_zero";
    case HiddenMemberReason::index_zero: return "index_zero";
    case HiddenMemberReason::key_case: return "key_case";
    case HiddenMemberReason::key_missing: return "key_missing";
    case HiddenMemberReason::index_out_of_range: return "index_out_of_range";
  }
  return "after_gap";
}

std::string gap_text(const NumberingGap& gap) {
  if (gap.first == gap.last) return fmt::format("Document{}", gap.first);
  return fmt::format("Document{}..Document{}", gap.first, gap.last);
}

MemberSections classify_member_sections(const std::vector<IniSection>& sections) {
  MemberSections result;
  std::vector<std::uint32_t> enumerable;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const std::string_view name = sections[i].name;
    if (!is_member_section_name(name)) continue;
    const std::string_view written = name.substr(kPrefix.size());
    std::string_view digits = written;
    while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
    std::uint64_t number = 0;
    // Zeros are stripped before this, so only significant digits count. The largest 32-bit number
    // has ten, and ten digits cannot overflow the 64-bit sum below.
    if (digits.size() > 10) {
      result.out_of_range.push_back(i);
      continue;
    }
    for (const char c : digits) number = number * 10 + static_cast<std::uint64_t>(c - '0');
    if (number > 0xFFFFFFFFu) {
      result.out_of_range.push_back(i);
      continue;
    }
    MemberCandidate candidate{i, static_cast<std::uint32_t>(number), std::nullopt};
    // The first reason that applies wins: "document01" is section_case, not leading_zero. The zero
    // test must precede written.front(), because a bare "Document" leaves written empty.
    if (name.substr(0, kPrefix.size()) != kPrefix) {
      candidate.hidden = HiddenMemberReason::section_case;
    } else if (number == 0) {
      candidate.hidden = HiddenMemberReason::index_zero;
    } else if (written.front() == '0') {
      candidate.hidden = HiddenMemberReason::leading_zero;
    } else {
      // Only exactly spelled names fill the numbering. A "document2" leaves the hole at 2 open,
      // while a section without a path key still closes its own.
      enumerable.push_back(candidate.number);
    }
    result.candidates.push_back(candidate);
  }

  std::ranges::sort(enumerable);
  const auto unique_end = std::ranges::unique(enumerable);
  enumerable.erase(unique_end.begin(), unique_end.end());
  // The first gap, and every hole between 1 and the largest number.
  std::uint64_t first_gap = 0;
  // Kept in 64 bits so that stepping past 4294967295 does not wrap to 0. With 1, 2, 4 and 7 the
  // gaps are 3..3 and 5..6, first_gap is 3, and both 4 and 7 become after_gap.
  std::uint64_t expected = 1;
  for (const std::uint32_t number : enumerable) {
    if (number > expected) {
      result.gaps.push_back({static_cast<std::uint32_t>(expected), number - 1});
      if (first_gap == 0) first_gap = expected;
    }
    expected = std::uint64_t{number} + 1;
  }
  // Without a hole this is one past the largest number, so no candidate lies beyond it.
  if (first_gap == 0) first_gap = expected;

  for (MemberCandidate& candidate : result.candidates) {
    if (candidate.hidden) continue;
    if (candidate.number > first_gap) {
      candidate.hidden = HiddenMemberReason::after_gap;
      continue;
    }
    const auto& entries = sections[candidate.section].entries;
    // Only the key's presence counts here; an empty value still leaves the member visible.
    if (std::ranges::any_of(entries, [](const IniEntry& e) { return e.key == "DocumentPath"; })) continue;
    candidate.hidden = std::ranges::any_of(entries, [](const IniEntry& e) { return is_miscased_path_key(e.key); })
                           ? HiddenMemberReason::key_case
                           : HiddenMemberReason::key_missing;
  }
  std::ranges::stable_sort(result.candidates, [&](const MemberCandidate& a, const MemberCandidate& b) {
    if (a.number != b.number) return a.number < b.number;
    // Equal numbers occur, as with "Document1" and "Document01" or other spellings, and the header
    // that comes first in the file goes first.
    return sections[a.section].line < sections[b.section].line;
  });
  return result;
}

}  // namespace norvex::multiboard::prjmbd
