/*
 * Runs one table of paths through has_extension_ignore_case, covering case, leading dots, double
 * extensions and dots in directory names.
 */
#include "core/file_extension.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace norvex::core {
namespace {

TEST(HasExtensionIgnoreCase, ComparesTheLastExtensionOfTheFinalComponent) {
  struct Case {
    const char* path;
    const char* extension;
    bool expected;
  };
  // The \xFF case is false because the extension is not valid UTF-8. Its literal is split since c
  // and b are hexadecimal digits and would be read as part of the escape.
  for (const Case& c : std::vector<Case>{
           {"Board.PrjPcb", "PrjPcb", true},
           {"Board.PRJPCB", "PrjPcb", true},
           {"dir/Board.prjpcb", "PrjPcb", true},
           {".PrjPcb", "PrjPcb", false},
           {"dir/.PrjPcb", "PrjPcb", false},
           {"Board.PrjPcb.bak", "PrjPcb", false},
           {"Board.PrjPcb.bak", "bak", true},
           {"Board", "PrjPcb", false},
           {"..", "PrjPcb", false},
           {"Board.PrjPc", "PrjPcb", false},
           {"a.b/Board", "b", false},
           {"x.json", "json", true},
           {"Board.Prj\xFF" "cb", "PrjPcb", false},
       }) {
    EXPECT_EQ(has_extension_ignore_case(c.path, c.extension), c.expected) << c.path << " " << c.extension;
  }
}

}  // namespace
}  // namespace norvex::core
