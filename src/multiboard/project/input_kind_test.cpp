#include "multiboard/project/input_kind.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace norvex::multiboard::project {
namespace {

TEST(InputKind, TellsTheRoadByTheLastExtensionInAnyCase) {
  struct Case {
    const char* path;
    InputKind kind;
  };
  for (const Case& c : std::vector<Case>{
           {"Power.SchDoc", InputKind::Schematic},
           {"dir/Board.PRJPCB", InputKind::BoardProject},
           {"/w/System.prjmbd", InputKind::System},
           // Only the final name's last extension counts.
           {"Board.PrjPcb.bak", InputKind::Other},
           {"Board.PrjMbd/", InputKind::Other},
           {"System.PrjMbd.PrjPcb", InputKind::BoardProject},
           // A name that is only an extension has none.
           {".PrjMbd", InputKind::Other},
           {"", InputKind::Other},
       }) {
    EXPECT_EQ(input_kind(c.path), c.kind) << c.path;
  }
}

}  // namespace
}  // namespace norvex::multiboard::project
