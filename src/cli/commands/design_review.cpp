#include "cli/commands/commands.hpp"

namespace norvex::cli {

int run_design_review_command(const ArgumentList& args) { return report_not_available(args); }

}  // namespace norvex::cli
