/*
 * Opens the C library by its run-time name to check symbol lookup, and uses names that do not
 * exist to check that the loader's text reaches the caller. The tests need a system where the C
 * library is called libc.so.6, as with glibc on Linux.
 */
#include "platform/shared_library.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace norvex::platform {
namespace {

TEST(SharedLibrary, GivesTheFunctionsOfALibraryOpenedByName) {
  auto library = SharedLibrary::open("libc.so.6");
  ASSERT_TRUE(library.has_value()) << library.error();
  auto length = library->function<std::size_t(const char*)>("strlen");
  ASSERT_TRUE(length.has_value()) << length.error();
  // Calling through the pointer shows that the address is usable: the text has seven characters,
  // the space included.
  EXPECT_EQ((*length)("seven c"), 7u);
}

TEST(SharedLibrary, AMissingLibraryOrSymbolGivesTheLoadersTextNamingIt) {
  auto missing = SharedLibrary::open("libnorvex-missing-test.so.1");
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("libnorvex-missing-test.so.1"), std::string::npos) << missing.error();

  auto library = SharedLibrary::open("libc.so.6");
  ASSERT_TRUE(library.has_value()) << library.error();
  auto symbol = library->symbol("norvex_missing_test_symbol");
  ASSERT_FALSE(symbol.has_value());
  EXPECT_NE(symbol.error().find("norvex_missing_test_symbol"), std::string::npos) << symbol.error();

  // A table bound in turn keeps the first failure's text and leaves the functions after it unset.
  using Length = std::size_t(const char*);
  Length* before = nullptr;
  Length* after = nullptr;
  std::string error;
  library->bind("strlen", before, error);
  // The failed lookup returns before it assigns, so `before` keeps the strlen address from the
  // first call.
  library->bind("norvex_missing_test_symbol", before, error);
  // strlen exists, yet `after` stays null because bind does nothing once `error` holds text.
  library->bind("strlen", after, error);
  EXPECT_NE(before, nullptr);
  EXPECT_EQ(after, nullptr);
  EXPECT_NE(error.find("norvex_missing_test_symbol"), std::string::npos) << error;
}

}  // namespace
}  // namespace norvex::platform
