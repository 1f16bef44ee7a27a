/*
 * Prints an error naming the first argument, which must exist, and returns 1.
 */
#include <string>

#include "cli/commands/commands.hpp"
#include "cli/console.hpp"

namespace norvex::cli {

int report_not_available(const ArgumentList& args) {
  print_error_line(args.at(0) + ": not available in this build");
  return 1;
}

}  // namespace norvex::cli
