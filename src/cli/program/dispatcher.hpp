#pragma once

#include <string>

#include "cli/commands/commands.hpp"

namespace norvex::cli {

// Runs one command from the process arguments and returns the exit status.
int run_program(int argc, char** argv);

// Recognises the help, version and build-identity words and hands the argument list to the
// handler of the command it names. Returns the exit status.
int dispatch_command(const ArgumentList& args);

// The general usage text as the dispatcher prints it.
std::string usage_text(bool color);

}  // namespace norvex::cli
