#pragma once

// Reading a multi-board project (PrjMbd): its members with their paths, kinds, on-disk
// presence and whether the suite itself enumerates them, and every departure from what the
// suite writes as a diagnostic. Reading fails only when the file cannot be reached or read.
// Takes: the file (or its bytes, folder and name). Gives: a PrjMbdProject, read-only after.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "multiboard/diagnostics/diagnostics.hpp"
#include "multiboard/prjmbd/file_probe.hpp"
#include "multiboard/prjmbd/member_path.hpp"
#include "multiboard/prjmbd/prjmbd_ini.hpp"
#include "platform/files.hpp"

namespace norvex::multiboard::prjmbd {

struct PrjMbdMember {
  std::string section;
  std::string document_path;
  std::string normalized_path;
  IniPairs properties;
  std::optional<std::string> resolved_path;
  std::optional<std::string> document_unique_id;
  std::optional<std::string> managed_project_guid;
  std::optional<std::string> vault_guid;
  std::optional<std::string> project_name;
  std::uint32_t index = 0;
  std::uint32_t line = 0;
  bool visible = false;
  MemberPresence presence = MemberPresence::undetermined;
  MemberPathKind path_kind = MemberPathKind::empty;
  MemberResolution resolution = MemberResolution::skipped;
  PrjMbdMemberKind kind = PrjMbdMemberKind::other;

  bool operator==(const PrjMbdMember&) const = default;
};

struct PrjMbdProject {
  IniPairs design;
  std::vector<PrjMbdMember> members;
  std::vector<MultiboardDiagnostic> diagnostics;
  // (path kind, lower-cased normalized path) -> member position; only looked up.
  std::unordered_map<std::string, std::size_t> declared_path_index;
  // Lower-cased normalized text of a member's resolved path -> member position.
  std::unordered_map<std::string, std::size_t> resolved_path_index;
};

platform::IoResult<PrjMbdProject> open_prjmbd(const std::filesystem::path& path);

// The same over bytes already read; the on-disk checks use the real file system, or the given
// probe. Without a folder nothing is looked for on disk.
PrjMbdProject parse_prjmbd(std::string_view bytes, const std::optional<std::string>& folder,
                           const std::optional<std::string>& file_name);
PrjMbdProject parse_prjmbd(std::string_view bytes, const std::optional<std::string>& folder,
                           const std::optional<std::string>& file_name, const FileProbe& probe);

// Positions 0 to n-1, the visible members first, each group in member order.
std::vector<std::size_t> order_members_visible_first(const std::vector<PrjMbdMember>& members);

// The visible members of one kind, in member order.
std::vector<const PrjMbdMember*> members_of_kind(const std::vector<PrjMbdMember>& members, PrjMbdMemberKind kind);

PrjMbdProject index_prjmbd_project(IniPairs design, std::vector<PrjMbdMember> members,
                                   std::vector<MultiboardDiagnostic> diagnostics);

// The text in apostrophes (or in double quotes when it holds an apostrophe and no double
// quote), with tab, line feed, carriage return, backslash and the quote escaped and the other
// controls written \u{hex}.
std::string quote_for_message(std::string_view text);

// The member declared at that path (after normalization and lower-casing), or for an absolute
// path the member found on disk there.
const PrjMbdMember* find_member_by_path(const PrjMbdProject& project, std::string_view path);

// The visible board projects, in member order.
std::vector<const PrjMbdMember*> board_project_members(const PrjMbdProject& project);

}  // namespace norvex::multiboard::prjmbd
