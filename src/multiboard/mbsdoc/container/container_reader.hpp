#pragma once

// A system document archive as its member table, the version and modification text of
// core.json and the root object of logical.json. It never fails: what it tolerates becomes a
// diagnostic, and an archive it cannot read yields an empty container.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "multiboard/diagnostics/diagnostics.hpp"
#include "multiboard/mbsdoc/json/lenient_value.hpp"

namespace norvex::multiboard::mbsdoc {

inline constexpr std::int32_t kSupportedFormatVersion = 2;

enum class MbsDocMemberKind : std::uint8_t { Styles, Core, Parameters, Logical, Page, Options, Defaults, Unknown };

struct MbsDocMember {
  std::string raw_name;
  std::string path;  // raw_name with '/' for every '\'
  std::optional<std::int32_t> page_id;
  std::uint64_t central_directory_index = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t compressed_size = 0;
  std::uint16_t method = 0;
  bool is_repeat = false;
  MbsDocMemberKind kind = MbsDocMemberKind::Unknown;
  std::uint8_t host_system = 0;
};

struct MbsDocContainer {
  std::vector<MbsDocMember> members;
  std::optional<std::string> modified;
  std::optional<std::int32_t> format_version;
  std::optional<LenientJsonObject> logical_root;
};

MbsDocContainer read_mbsdoc_container(std::string_view archive, const std::optional<std::string>& document_name,
                                      MbsDocDiagnosticSink& sink);

// The values of the members whose key equals the name ignoring ASCII case, in member order;
// null values are left out unless they count.
std::vector<const LenientJsonValue*> find_members_named(const LenientJsonObject& object, std::string_view name,
                                                        bool null_counts);

}  // namespace norvex::multiboard::mbsdoc
