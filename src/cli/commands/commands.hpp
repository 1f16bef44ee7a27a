#pragma once

#include <string>
#include <vector>

namespace norvex::cli {

// The process arguments after the program name; position 0 holds the command word.
using ArgumentList = std::vector<std::string>;

// The command handlers. Each receives the whole argument list (its own word at position 0),
// parses its options, runs the command and returns the exit status.
int run_compile_command(const ArgumentList& args);
int run_design_review_command(const ArgumentList& args);
int run_extract_command(const ArgumentList& args);
int run_inspect_command(const ArgumentList& args);
int run_json_dump_command(const ArgumentList& args);
int run_refactor_command(const ArgumentList& args);
int run_semantic_compile_command(const ArgumentList& args);
int run_split_command(const ArgumentList& args);

}  // namespace norvex::cli
