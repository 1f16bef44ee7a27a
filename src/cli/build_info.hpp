#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace norvex::cli {

enum class NativeBuildState { Clean, Dirty, Unknown };

struct NativeBuildSource {
  std::string commit;
  std::string tree;
  NativeBuildState state = NativeBuildState::Unknown;
};

// The build identity document, members in their printed order.
struct NativeBuildInfoA0 {
  std::string schema;
  std::string version;
  NativeBuildSource source;
  std::string compiler;
  std::string target;
  std::string profile;
  std::string opt_level;
  bool debug_assertions = false;
  bool overflow_checks = false;
  bool static_crt = false;
  std::string dependency_lock_sha256;
  std::string toolchain_file_sha256;
  std::string compiler_flags_sha256;

  bool operator==(const NativeBuildInfoA0&) const = default;
};

// The text the build embedded in the program.
std::string_view embedded_build_info_text();

// Strict reading: every member exactly once, nothing else, the exact schema and state words.
std::expected<NativeBuildInfoA0, std::string> read_build_info(std::string_view json);
std::string write_build_info_json(const NativeBuildInfoA0& info);

// Prints the build identity as one line of compact JSON; an unreadable embedded text is an
// internal failure.
void write_build_info();

}  // namespace norvex::cli
