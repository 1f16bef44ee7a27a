#pragma once

// The refactor command's arguments: the project, exactly one decision input (a rename proposal
// or a field map), the output folder (asked for also without --apply, so a preview names the
// folder an apply would write) and the apply flag. A help request anywhere wins over
// everything else, even where it stands as an option's value.

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "cli/commands/commands.hpp"

namespace norvex::cli {

std::string refactor_help_text();

enum class RefactorInputKind { Proposal, FieldMap };

struct RefactorArguments {
  std::filesystem::path project;
  RefactorInputKind input_kind = RefactorInputKind::FieldMap;
  std::filesystem::path input;
  std::filesystem::path output;
  bool apply = false;
};

struct RefactorHelpRequest {};
struct RefactorUsageError {};

std::variant<RefactorArguments, RefactorHelpRequest, RefactorUsageError> parse_refactor_arguments(const ArgumentList& args);

// What an applied refactor reports: the verified project, its verification record and the
// number of authored fields renamed.
struct RefactorReport {
  std::filesystem::path project_path;
  std::filesystem::path verification_path;
  std::uint64_t renamed_fields = 0;
};
// "Verified project: ", "Renamed authored fields: " and "Verification: " lines on standard
// output; the exit status (101 when the write fails).
int print_refactor_report(const RefactorReport& report);

}  // namespace norvex::cli
