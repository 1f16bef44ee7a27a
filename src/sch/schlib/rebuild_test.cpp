/*
 * Checks which streams and storages rebuild_library_streams returns after a library has been
 * edited in memory. Each test starts from stored_library, which passes through the writer and the
 * reader, so the edits act on a library as read rather than on one freshly made. A test then
 * renames, removes or marks a symbol, or plants a stream, and compares the resulting paths,
 * storages or decoded rows.
 */
#include "sch/schlib/rebuild.hpp"

#include <gtest/gtest.h>

#include "sch/schlib/schlib_test_support.hpp"

namespace norvex::sch::schlib {
namespace {

using namespace testing;

std::vector<std::string> paths(const RebuiltStreams& rebuilt) {
  std::vector<std::string> out;
  for (const auto& [path, bytes] : rebuilt.streams.entries()) out.push_back(path);
  return out;
}

// The reference "Other" differs from its storage "ABCD", which is what calls for a SectionKeys
// stream. "ABC" is also a prefix of "ABCD", so matching paths by the bare name instead of "ABC/"
// would catch the wrong symbol's streams.
SchLibrary stored_library() {
  SchLibrary source = make_library({make_symbol("ABC", "ABC", {rectangle()}), make_symbol("ABCD", "Other")});
  source.streams.replace("ABC/Extra", std::string("frac"));
  source.storage_rows.push_back(AuxiliaryRow{"unused.bin", "payload", std::nullopt});
  return read_bytes(build_bytes(source));
}

TEST(SchLibRebuild, RenamedSymbolsTakeTheirStreamsAlong) {
  SchLibrary library = stored_library();
  // storage_name_as_read is left alone, so the symbol carries both its old and its new name into
  // the rebuild.
  library.symbols[0].storage_name = "XYZ";
  library.symbols[0].library_reference = "XYZ";
  auto rebuilt = rebuild_library_streams(library);
  ASSERT_TRUE(rebuilt.has_value()) << rebuilt.error().structured();
  EXPECT_EQ(paths(*rebuilt), (std::vector<std::string>{"ABCD/Data", "FileHeader", "SectionKeys", "Storage",
                                                       "XYZ/Data", "XYZ/Extra"}));
  EXPECT_EQ(*rebuilt->streams.find("XYZ/Extra"), "frac");
  // Storages follow the order of the symbols, unlike the paths above, which are listed sorted.
  EXPECT_EQ(rebuilt->storages, (std::vector<std::string>{"XYZ", "ABCD"}));

  // Two symbols may exchange their names.
  SchLibrary swapped = stored_library();
  // Each new name is still occupied by the other symbol's streams, so moving them one at a time
  // would collide.
  std::swap(swapped.symbols[0].storage_name, swapped.symbols[1].storage_name);
  auto exchanged = rebuild_library_streams(swapped);
  ASSERT_TRUE(exchanged.has_value()) << exchanged.error().structured();
  EXPECT_EQ(*exchanged->streams.find("ABCD/Extra"), "frac");
}

TEST(SchLibRebuild, RemovedSymbolsTakeOnlyTheirOwnStorage) {
  SchLibrary library = stored_library();
  library.symbols.erase(library.symbols.begin());
  auto rebuilt = rebuild_library_streams(library);
  ASSERT_TRUE(rebuilt.has_value()) << rebuilt.error().structured();
  EXPECT_EQ(paths(*rebuilt), (std::vector<std::string>{"ABCD/Data", "FileHeader", "SectionKeys", "Storage"}));
  EXPECT_EQ(rebuilt->storages, std::vector<std::string>{"ABCD"});

  // Once no reference differs from its storage name, no SectionKeys stream is written.
  library.symbols[0].library_reference = "ABCD";
  // The symbol erased above is still gone; only the remaining reference has changed.
  auto without_keys = rebuild_library_streams(library);
  ASSERT_TRUE(without_keys.has_value());
  EXPECT_EQ(without_keys->streams.find("SectionKeys"), nullptr);
}

TEST(SchLibRebuild, RefusesRenamesOntoStoredStreams) {
  SchLibrary library = stored_library();
  // No symbol owns this stream, so moving ABC/Data to NEW/Data would have to overwrite it.
  library.streams.replace("NEW/Data", std::string("not a symbol"));
  library.storages.push_back("NEW");
  library.symbols[0].storage_name = "NEW";
  auto refused = rebuild_library_streams(library);
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().structured().find("renamed symbol streams collide with an existing path"), std::string::npos);
}

TEST(SchLibRebuild, KeepsUnusedStorageRowsAheadOfImageRows) {
  SchLibrary library = stored_library();
  ASSERT_EQ(library.storage_rows.size(), 1u);
  // No record is altered; the flag alone asks for the Data stream to be encoded anew, and the row
  // that no record names must survive that.
  library.symbols[0].records.set_changed(true);
  auto rebuilt = rebuild_library_streams(library);
  ASSERT_TRUE(rebuilt.has_value()) << rebuilt.error().structured();
  bool binary_mode = false;
  BlobBudget budget;
  auto rows = decode_auxiliary_stream(*rebuilt->streams.find("Storage"), "Icon storage", binary_mode, budget);
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->rows.size(), 1u);
  EXPECT_EQ(rows->rows[0].name, "unused.bin");
}

}  // namespace
}  // namespace norvex::sch::schlib
