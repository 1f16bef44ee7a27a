#pragma once

// Whether a member document exists on disk and where. The suite runs where file names ignore
// case; on a host that tells case apart, a component that does not match exactly is looked for
// among the names of its folder, and several names that differ only in case make the member
// ambiguous. Everything goes through a FileProbe, so the same walk serves the real file system
// and a store held in memory.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "multiboard/prjmbd/member_path.hpp"

namespace norvex::multiboard::prjmbd {

enum class ProbedKind : std::uint8_t { file = 0, directory = 1, link = 2, missing = 3 };

class FileProbe {
 public:
  virtual ~FileProbe() = default;
  virtual ProbedKind probe_kind(const std::string& path) const = 0;
  // The names in a folder; a folder that cannot be listed gives none.
  virtual std::vector<std::string> list_names(const std::string& folder) const = 0;
  // Whether the host ignores case in file names and understands Windows absolute paths.
  virtual bool case_insensitive_host() const = 0;
  // The names of a folder whose full lower-casing is `lowered`, in listing order.
  virtual std::vector<std::string> names_lowering_to(const std::string& folder, std::string_view lowered) const;
};

// The real file system of this host, which tells case apart and has no drives or shares.
// Links are followed; what cannot be read is missing; names that are not UTF-8 are left out.
class RealFileProbe final : public FileProbe {
 public:
  ProbedKind probe_kind(const std::string& path) const override;
  std::vector<std::string> list_names(const std::string& folder) const override;
  bool case_insensitive_host() const override { return false; }
};

// Files and folders held in memory under '/'-separated paths; the folders above a file exist
// by themselves. For tests and benchmarks of the walk.
class MemoryFileProbe final : public FileProbe {
 public:
  explicit MemoryFileProbe(bool case_insensitive_host = false) : case_insensitive_(case_insensitive_host) {}
  void add_file(std::string_view path);
  void add_directory(std::string_view path);

  ProbedKind probe_kind(const std::string& path) const override;
  std::vector<std::string> list_names(const std::string& folder) const override;
  bool case_insensitive_host() const override { return case_insensitive_; }
  std::size_t listings() const { return listings_; }

 private:
  void add(std::string_view path, ProbedKind kind);
  bool case_insensitive_;
  std::map<std::string, ProbedKind, std::less<>> entries_;
  std::map<std::string, std::vector<std::string>, std::less<>> children_;
  mutable std::size_t listings_ = 0;
};

// Another probe whose folder listings are kept once made, with their names by lower-cased
// form: one reading of a project lists and lower-cases a folder at most once, however many
// members live in it.
class ListingCacheProbe final : public FileProbe {
 public:
  explicit ListingCacheProbe(const FileProbe& inner) : inner_(inner) {}
  ProbedKind probe_kind(const std::string& path) const override { return inner_.probe_kind(path); }
  std::vector<std::string> list_names(const std::string& folder) const override;
  bool case_insensitive_host() const override { return inner_.case_insensitive_host(); }
  std::vector<std::string> names_lowering_to(const std::string& folder, std::string_view lowered) const override;

 private:
  struct Listing {
    std::vector<std::string> names;
    std::unordered_map<std::string, std::vector<std::string>> by_lowered;
  };
  const Listing& listing(const std::string& folder) const;

  const FileProbe& inner_;
  mutable std::unordered_map<std::string, Listing> listings_;
};

enum class MemberResolution : std::uint8_t { exact = 0, case_insensitive = 1, ambiguous = 2, missing = 3, skipped = 4 };
enum class MemberPresence : std::uint8_t { missing = 0, present = 1, undetermined = 2 };

MemberPresence presence_of(MemberResolution resolution);

struct MemberOnDisk {
  // The found path, the path looked for when the search failed, or none when nothing was
  // looked for.
  std::optional<std::string> path;
  MemberResolution resolution = MemberResolution::skipped;
};

// A relative member path below a folder of this host: its pieces appended with '/', a ".."
// taking back the last name (never the root).
std::string join_platform_path(std::string_view folder, std::string_view normalized);

MemberOnDisk find_file_ignoring_case(const std::string& path, const FileProbe& probe);

MemberOnDisk resolve_member_on_disk(MemberPathKind kind, std::string_view normalized,
                                    const std::optional<std::string>& project_folder, const FileProbe& probe);

}  // namespace norvex::multiboard::prjmbd
