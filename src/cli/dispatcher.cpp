/*
 * Drops the program name, if there is one, and hands over the remaining arguments.
 */
#include "cli/dispatcher.hpp"

namespace norvex::cli {

int run_program(int argc, char** argv) {
  ArgumentList args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return dispatch_command(args);
}

int dispatch_command(const ArgumentList&) { return 0; }

}  // namespace norvex::cli
