#include "cli/internal_failure.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace norvex::cli {

void internal_failure(std::string_view what) {
  std::fflush(stdout);
  std::string line = "internal failure: ";
  line += what;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::_Exit(101);
}

}  // namespace norvex::cli
