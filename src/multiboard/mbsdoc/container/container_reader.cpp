/*
 * Turns the bytes of a ZIP archive into a table of its members plus what core.json and
 * logical.json yield. The table is built first, because that pass also fills the index of first
 * occurrences by file name through which the later reads find their entries. core.json is read
 * next and logical.json after it, since the check for version 2 content needs both results.
 * Problems go to the sink in the order in which the steps meet them, and reading goes on with what
 * could be obtained; an archive without a readable central directory ends it at once.
 */
#include "multiboard/mbsdoc/container/container_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/checked_reserve.hpp"
#include "design/source_names.hpp"
#include "multiboard/mbsdoc/json/display_text.hpp"
#include "multiboard/mbsdoc/container/member_reader.hpp"
#include "multiboard/mbsdoc/container/zip_directory.hpp"
#include "multiboard/mbsdoc/json/text_utilities.hpp"

namespace norvex::multiboard::mbsdoc {
namespace {

using Severity = MultiboardDiagnosticSeverity;

struct KnownMember {
  std::string_view name;
  MbsDocMemberKind kind;
};

// Also the order in which absent members are reported.
constexpr std::array<KnownMember, 6> kKnownMemberTable = {{
    {"styles.json", MbsDocMemberKind::Styles},
    {"core.json", MbsDocMemberKind::Core},
    {"parameters.json", MbsDocMemberKind::Parameters},
    {"logical.json", MbsDocMemberKind::Logical},
    {"options.json", MbsDocMemberKind::Options},
    {"defaults.json", MbsDocMemberKind::Defaults},
}};

// The match is exact, so 'Logical.json' is not a known member.
std::optional<MbsDocMemberKind> known_kind(std::string_view file_name) {
  for (const KnownMember& known : kKnownMemberTable) {
    if (known.name == file_name) return known.kind;
  }
  return std::nullopt;
}

// "page_", 1 to 10 ASCII digits, ".json", and a value that fits a signed 32-bit number.
std::optional<std::int32_t> page_id_of(std::string_view file_name) {
  constexpr std::string_view kPrefix = "page_";
  constexpr std::string_view kSuffix = ".json";
  // The extra 1 asks for at least one digit and keeps prefix and suffix from overlapping:
  // "page_.json" has 10 characters and is refused, "page_1.json" has 11 and goes on.
  if (file_name.size() < kPrefix.size() + kSuffix.size() + 1 || !file_name.starts_with(kPrefix) ||
      !file_name.ends_with(kSuffix)) {
    return std::nullopt;
  }
  const std::string_view digits = file_name.substr(kPrefix.size(), file_name.size() - kPrefix.size() - kSuffix.size());
  // Ten digits reach 9999999999 at most, so the 64-bit sum below cannot overflow. Leading zeros
  // count towards the ten: "page_01.json" gives 1, but a 1 padded to eleven digits gives no id.
  if (digits.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // 2147483647 is the last id accepted; 2147483648 gives none.
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

void push(MbsDocDiagnosticSink& sink, const std::optional<std::string>& document, MultiboardCode code,
          Severity severity, std::string message, std::optional<std::string> subject = std::nullopt,
          std::optional<std::string> detail = std::nullopt) {
  push_container_diagnostic(sink, document, code, severity, std::move(message), std::move(subject),
                            std::move(detail));
}

// The version of core.json when it is a signed 32-bit integer.
std::optional<std::int32_t> version_number(const LenientJsonValue& value) {
  // is_big() is asked before int64() is called. A big integer skips this block, is no string
  // either and ends as no version; 4294967296 enters it and fails the range check.
  if (value.kind() == LenientJsonValue::Kind::Integer && !value.as_integer().is_big()) {
    const std::int64_t v = value.as_integer().int64();
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
      return static_cast<std::int32_t>(v);
    }
    return std::nullopt;
  }
  // A version given as text counts as well: '2' and ' 2 ' both give 2. A fraction such as 2.0 is
  // neither case and gives none.
  if (value.is_string() && !value.as_string().empty()) return parse_trimmed_i32(value.as_string());
  return std::nullopt;
}

// When core.json is absent, unreadable or malformed, the diagnostic has already been pushed and
// format_version stays empty, which also turns off the check for version 2 content.
void read_core(MbsDocReadContext& context, MbsDocContainer& container) {
  auto core = read_mbsdoc_member(context, "core.json", Severity::warning, Severity::error, {});
  if (!core) return;
  // Nulls count here, so {version: null} is reported as unsupported and not as missing. The last
  // match decides: {Version: 1, version: 2} gives 2.
  const auto versions = find_members_named(*core, "version", true);
  if (versions.empty()) {
    push(context.sink, context.document_name, MultiboardCode::version_missing, Severity::warning,
         "core.json has no version", "core.json");
  } else if (const auto version = version_number(*versions.back()); !version) {
    const std::string shown = value_display_text(*versions.back());
    push(context.sink, context.document_name, MultiboardCode::version_unsupported, Severity::error,
         fmt::format("core.json version {} is not a 32-bit integer", shown), "core.json", shown);
  } else {
    // Stored before the comparison, so a version 3 document is reported and still carries its
    // version.
    container.format_version = *version;
    if (*version > kSupportedFormatVersion) {
      push(context.sink, context.document_name, MultiboardCode::version_unsupported, Severity::error,
           fmt::format("format version {} is newer than the supported version {}", *version, kSupportedFormatVersion),
           "core.json", std::to_string(*version));
    }
  }
  // The last string wins. A later number or null does not erase it: after 'a', MODIFIED: 5 leaves
  // 'a' in place.
  for (const LenientJsonValue* modified : find_members_named(*core, "modified", false)) {
    if (modified->is_string()) container.modified = modified->as_string();
  }
}

// An empty format_version compares unequal to 1, so a document whose version could not be read is
// not checked.
void check_version_2_content(MbsDocReadContext& context, const MbsDocContainer& container) {
  if (!container.logical_root || container.format_version != 1) return;
  for (std::string_view name : {std::string_view("placeableComponents"), std::string_view("virtualModules")}) {
    const auto named = find_members_named(*container.logical_root, name, false);
    if (named.empty()) continue;
    const LenientJsonValue* value = named.back();
    // A list may be wrapped in an object under "$values", possibly several times over; each turn
    // goes one level inward. {'$type': 'x', '$values': [{}, {}]} ends at the array of two. An
    // object without that key stops the loop and, not being an array, is not reported.
    while (value->is_object()) {
      const LenientJsonValue* inner = nullptr;
      for (const auto& [key, member] : value->as_object().members) {
        if (key == "$values") inner = &member;
      }
      if (inner == nullptr) break;
      value = inner;
    }
    if (value->is_array() && !value->as_array().empty()) {
      push(context.sink, context.document_name, MultiboardCode::v2_content_in_v1, Severity::warning,
           fmt::format("version 1 document has {} {}", value->as_array().size(), name), "logical.json",
           std::string(name));
    }
  }
}

}  // namespace

// The pointers refer to values inside the object, so it must outlive the result and its members
// must stay unchanged meanwhile.
std::vector<const LenientJsonValue*> find_members_named(const LenientJsonObject& object, std::string_view name,
                                                        bool null_counts) {
  std::vector<const LenientJsonValue*> found;
  for (const auto& [key, value] : object.members) {
    if (names_equal_ignore_ascii_case(key, name) && (null_counts || !value.is_null())) found.push_back(&value);
  }
  return found;
}

MbsDocContainer read_mbsdoc_container(std::string_view archive, const std::optional<std::string>& document_name,
                                      MbsDocDiagnosticSink& sink) {
  MbsDocContainer container;
  auto directory = read_zip_central_directory(archive);
  if (!directory) {
    // This is the sole diagnostic for such an archive: returning here keeps six reports of missing
    // members from following it.
    push(sink, document_name, MultiboardCode::container_not_zip, Severity::fatal,
         fmt::format("not a ZIP archive: {}", directory.error().message()));
    return container;
  }
  // The member index starts empty and is filled by the loop below. read_mbsdoc_member looks names
  // up in it, so no member may be read before the loop has ended.
  MbsDocReadContext context{*directory, sink, document_name, {}};

  // Three separate kinds of clash are tracked: the same path, a path that differs by case, and the
  // same page id.
  std::unordered_set<std::string> seen_paths;
  std::unordered_map<std::string, std::string> first_path_by_lower_case;
  std::unordered_set<std::int32_t> page_ids;
  core::reserve_bounded(container.members, directory->entries.size());
  for (std::size_t i = 0; i < directory->entries.size(); ++i) {
    const ZipEntry& entry = directory->entries[i];
    // The file name depends on the host system as well as on the name. With host_system 3,
    // 'sub\core.json' is not taken for core.json, although its path below becomes 'sub/core.json'.
    const std::string_view file_name = zip_entry_file_name(entry.name, entry.host_system);
    MbsDocMember member;
    member.raw_name = entry.name;
    member.path = entry.name;
    std::replace(member.path.begin(), member.path.end(), '\\', '/');
    // The same index goes into context.member_index, where it selects the directory entry to read.
    member.central_directory_index = i;
    member.uncompressed_size = entry.uncompressed_size;
    member.compressed_size = entry.compressed_size;
    member.method = entry.method;
    member.host_system = entry.host_system;
    if (const auto kind = known_kind(file_name)) {
      member.kind = *kind;
    } else if (file_name.find("page_") != std::string_view::npos) {
      // "page_" anywhere in the name makes a page, while page_id_of is stricter: 'my_page_x.json'
      // is a page without an id.
      member.kind = MbsDocMemberKind::Page;
      member.page_id = page_id_of(file_name);
    }
    const std::string& path = member.path;

    if (member.kind == MbsDocMemberKind::Unknown) {
      // Has to come before the insert below, or each unknown member would count as its own repeat.
      member.is_repeat = seen_paths.contains(path);
    } else if (member.kind != MbsDocMemberKind::Page) {
      // Known members repeat by file name, whatever their folder: after 'docs/core.json', a
      // 'core.json' at the root is the repeat. emplace leaves an existing key alone, so the index
      // keeps the first occurrence.
      member.is_repeat = !context.member_index.emplace(std::string(file_name), i).second;
    }
    seen_paths.insert(path);

    // A repeat gets this one diagnostic and skips the checks on case, page id, unknown name and
    // folder.
    if (member.is_repeat) {
      push(sink, document_name, MultiboardCode::container_member_duplicate, Severity::warning,
           fmt::format("member '{}' repeats '{}'; the first occurrence is used", path, file_name), path);
    } else {
      // Unicode 16.0 full lowercase mappings, character by character; no limit applies to a name
      // that is already in memory, so the call cannot fail short of memory.
      auto lowered = design::lowercase_with_limit(path, "mbsdoc", "member_path", design::kNoLimit);
      const std::string lower = lowered ? std::move(*lowered) : path;
      const auto [stored, inserted] = first_path_by_lower_case.emplace(lower, path);
      // Two equal paths also collide here, as with a second 'page_3.json'. Comparing the stored
      // spelling keeps them from being reported as a difference in case.
      if (!inserted && stored->second != path) {
        push(sink, document_name, MultiboardCode::container_member_duplicate, Severity::warning,
             fmt::format("member '{}' differs from '{}' only by case", path, stored->second), path);
      }
      if (member.kind == MbsDocMemberKind::Page) {
        // Pages are compared by number, so 'page_1.json' and 'page_01.json' clash on id 1. Pages
        // without an id are left out.
        if (member.page_id && !page_ids.insert(*member.page_id).second) {
          push(sink, document_name, MultiboardCode::container_member_duplicate, Severity::warning,
               fmt::format("page member '{}' repeats page id {}; Norvex loads both pages", path, *member.page_id),
               path);
        }
      } else if (member.kind == MbsDocMemberKind::Unknown) {
        push(sink, document_name, MultiboardCode::container_member_unknown, Severity::info,
             fmt::format("unrecognized member '{}' is ignored", path), path);
      } else if (file_name != member.raw_name) {
        push(sink, document_name, MultiboardCode::container_member_not_at_root, Severity::warning,
             fmt::format("'{}' is used as '{}' although it is not at the archive root", path, file_name), path);
      }
    }
    // The move comes last because `path` refers into the member. Repeats are stored too, so a
    // position in the table equals the directory index.
    container.members.push_back(std::move(member));
  }

  read_core(context, container);
  static constexpr std::string_view kLogicalTextMembers[] = {"uniqueId"};
  // Either kind of failure is fatal and leaves logical_root empty, whereas core.json failures rank
  // as warning or error.
  container.logical_root =
      read_mbsdoc_member(context, "logical.json", Severity::fatal, Severity::fatal, kLogicalTextMembers);
  check_version_2_content(context, container);
  for (const KnownMember& known : kKnownMemberTable) {
    // read_mbsdoc_member has already reported these two if they were absent.
    if (known.kind == MbsDocMemberKind::Core || known.kind == MbsDocMemberKind::Logical) continue;
    // The index holds file names, so a copy inside a folder counts as present.
    if (!context.member_index.contains(std::string(known.name))) {
      push(sink, document_name, MultiboardCode::container_member_missing, Severity::warning,
           fmt::format("expected member '{}' is missing", known.name), std::string(known.name));
    }
  }
  return container;
}

}  // namespace norvex::multiboard::mbsdoc
