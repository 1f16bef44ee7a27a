/*
 * Pins the exact text of both renderings of the error type, the message and the structured form,
 * with one sample error for each alternative of its variant. The samples sit in one table, and a
 * single loop renders each of them both ways. Nothing ties the table to the variant, so a new
 * alternative goes untested until it gets a row.
 */
#include "core/compound_file_error.hpp"

#include <gtest/gtest.h>

namespace norvex::core {
namespace {

TEST(CompoundFileError, MessagesAndStructuredForms) {
  using E = CompoundFileError;
  struct Case {
    E error;
    const char* message;
    const char* structured;
  };
  // Quotes and backslashes stay as they are in the message but are escaped in the structured form:
  // the path A\B prints as A\B in one and as "A\\B" in the other. The size mismatch message puts
  // the actual size, 120, before the expected 100, while the structured form keeps field order.
  const Case cases[] = {
      {{E::Io{"lib.IntLib: No such file or directory (os error 2)"}},
       "OLE I/O error: lib.IntLib: No such file or directory (os error 2)",
       R"~(Io { message: "lib.IntLib: No such file or directory (os error 2)" })~"},
      {{E::TooSmall{0}}, "File too small for an OLE header: 0 bytes", "TooSmall { len: 0 }"},
      {{E::InvalidMagic{}}, "Not an OLE file (invalid magic)", "InvalidMagic"},
      {{E::UnsupportedSectorShift{31}}, "OLE sector shift 31 gives no sectors",
       "UnsupportedSectorShift { sector_shift: 31 }"},
      {{E::SectorOutOfBounds{4294967295u}}, "Sector 4294967295 is outside the container",
       "SectorOutOfBounds { sector: 4294967295 }"},
      {{E::ChainCycle{3}}, "Sector chain starting at 3 contains a cycle", "ChainCycle { start_sector: 3 }"},
      {{E::PathNotFound{"Lib\\\"x\""}}, "Stream not found: Lib\\\"x\"",
       R"~(PathNotFound { path: "Lib\\\"x\"" })~"},
      {{E::NotAStream{"Storage"}}, "Not a stream (storage with no data): Storage",
       R"~(NotAStream { path: "Storage" })~"},
      {{E::StreamSizeMismatch{"Data", 100, 120}},
       "New data size (120) must match existing stream size (100) for in-place modification: Data",
       R"~(StreamSizeMismatch { path: "Data", expected: 100, actual: 120 })~"},
      {{E::InvalidPath{"A\\B", kPathHasBackslash}}, "Invalid OLE entry path A\\B: path contains a backslash",
       R"~(InvalidPath { path: "A\\B", reason: "path contains a backslash" })~"},
      {{E::LayoutDidNotConverge{}}, "Could not converge on FAT/DIFAT layout", "LayoutDidNotConverge"},
      {{E::InvalidDirectory{7, kEntryShared}},
       "Invalid OLE directory at entry 7: entry is reachable from more than one storage",
       R"~(InvalidDirectory { entry: 7, reason: "entry is reachable from more than one storage" })~"},
  };
  for (const Case& c : cases) {
    // A mismatch does not end the loop, so one run reports every row that differs.
    EXPECT_EQ(c.error.message(), c.message);
    EXPECT_EQ(c.error.structured(), c.structured);
  }
}

}  // namespace
}  // namespace norvex::core
