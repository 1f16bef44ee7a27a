/*
 * Checks path normalization, path resolution and the two limited case mappings through tables of
 * inputs and expected results. In the case mapping tables the expected column holds either the
 * mapped text or the full structured error, so one comparison covers both outcomes.
 */
#include "design/source_names.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

namespace norvex::design::internal {
namespace {

struct TextCase {
  const char* in;
  const char* out;
};

// The cases cover each kind of root, and .. segments that remove a name, pile up in a relative
// path or vanish at a root. In a/../.. the first .. removes a and the second has nothing left to
// remove, so it stays.
TEST(NormalizeSourceIdentityPath, OneWrittenFormPerPath) {
  for (const TextCase& c : std::initializer_list<TextCase>{
           {"", ""},
           {".", ""},
           {"./", ""},
           {"a/./b", "a/b"},
           {"a//b\\c\\d", "a/b/c/d"},
           {"a/b/", "a/b"},
           {"a/../..", ".."},
           {"a/b/../c", "a/c"},
           {"/a/..", "/"},
           {"../a/b/../..", ".."},
           {"../x/../../y", "../../y"},
           {"/../a", "/a"},
           {"\\\\srv\\share\\..\\x", "//srv/x"},
           {"C:\\x\\..\\y", "C:/y"},
           {"c:x\\y", "c:x/y"},
           {"c:..\\y", "c:y"},  // a drive is a root: nothing above it
           {"C:", "C:"},
           {"C:/", "C:/"},
           {"/", "/"},
           {"\\", "/"},
           {"//", "//"},
           {"1:x", "1:x"},  // only a letter makes a drive
           {"Sch\u00E9ma\\\u00DCber.SchDoc", "Sch\u00E9ma/\u00DCber.SchDoc"},
       }) {
    EXPECT_EQ(normalize_source_identity_path(c.in), c.out) << c.in;
  }
}

// Rooted and drive paths ignore the base. A path of . normalizes to nothing and yields the base
// itself, and three ups from a two-segment base leave one .. in the result.
TEST(ResolveSourcePath, JoinsRelativePathsToTheBaseFolder) {
  struct Case {
    const char* base;
    const char* path;
    const char* out;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"", "Sheets\\A.SchDoc", "Sheets/A.SchDoc"},
           {"P:\\proj", "..\\lib\\B.SchDoc", "P:/lib/B.SchDoc"},
           {"proj", "/abs/C.SchDoc", "/abs/C.SchDoc"},
           {"proj", "d:C.SchDoc", "d:C.SchDoc"},
           {"proj", "\\\\srv\\C.SchDoc", "//srv/C.SchDoc"},
           {"proj", ".", "proj"},
           {"proj/sub", "..\\..\\..\\x", "../x"},
       }) {
    EXPECT_EQ(resolve_source_path(c.base, c.path), c.out) << c.base << " + " << c.path;
  }
}

// Limits are exact byte counts of the output: three sigmas of two bytes each fit in 6. The invalid
// byte comes out as U+FFFD, and its literal is split so that the following B is not read as part
// of the hex escape.
TEST(LowercaseWithLimit, FullLowercaseMeasuredAgainstTheLimit) {
  struct Case {
    const char* in;
    std::uint64_t limit;
    const char* out;  // or the error text
  };
  for (const Case& c : std::initializer_list<Case>{
           {"Sheet1.SchDoc", UINT64_MAX, "sheet1.schdoc"},
           {"\u0130", 3, "i\u0307"},  // grows from two bytes to three
           {"\u0130", 2,
            R"(LimitExceeded { phase: "project_parse", resource: "generated_string_bytes", actual: 3, limit: 2, source_identity: None })"},
           {"\u03A3\u03A3\u03A3", 6, "\u03C3\u03C3\u03C3"},  // no final form
           {"\u1E9E", UINT64_MAX, "\u00DF"},
           {"\u13A0", UINT64_MAX, "\uAB70"},
           {"\uA7CE\uA7D2\uA7D4\U00016EA0", UINT64_MAX, "\uA7CE\uA7D2\uA7D4\U00016EA0"},
           {"A\xFF" "B", UINT64_MAX, "a\uFFFDb"},
           {"", 0, ""},
       }) {
    // The phase given here appears in the limit error, but the resource does not: that error
    // always names generated_string_bytes.
    const auto lower = lowercase_with_limit(c.in, "project_parse", "project_document_identity", c.limit);
    EXPECT_EQ(lower ? *lower : lower.error().structured(), c.out) << c.in;
  }
}

// Folding differs from lowercasing on some of the same characters: U+1E9E becomes ss here but
// U+00DF above, and Cherokee small letters go to the capitals. U+0390 grows to three characters of
// two bytes each, exactly the limit of 6.
TEST(CaseFoldWithLimit, FullFoldingMeasuredAgainstTheLimit) {
  struct Case {
    const char* in;
    std::uint64_t limit;
    const char* out;  // or the error text
  };
  for (const Case& c : std::initializer_list<Case>{
           {"Port_A", UINT64_MAX, "port_a"},
           {"\u00DF", 2, "ss"},
           {"\u1E9E", 2, "ss"},
           {"\u1E9E", 1,
            R"(LimitExceeded { phase: "graph_identity", resource: "generated_string_bytes", actual: 2, limit: 1, source_identity: None })"},
           {"\u03C2\u03A3", UINT64_MAX, "\u03C3\u03C3"},
           {"\uAB70", UINT64_MAX, "\u13A0"},
           {"\u13A0\u13F5", UINT64_MAX, "\u13A0\u13F5"},  // Cherokee capitals are the folded form
           {"\u13F8", UINT64_MAX, "\u13F0"},
           {"\uA7CE\U00016EB8", UINT64_MAX, "\uA7CE\U00016EB8"},
           {"\u0390", 6, "\u03B9\u0308\u0301"},  // one character becomes three
           {"", 0, ""},
       }) {
    const auto folded = case_fold_with_limit(c.in, "graph_identity", "source_cad", c.limit);
    EXPECT_EQ(folded ? *folded : folded.error().structured(), c.out) << c.in;
    if (folded) {
      // The length measured on its own must equal the size of the string actually built.
      EXPECT_EQ(*case_folded_length(c.in, "graph_identity", "source_cad"), folded->size()) << c.in;
    }
  }
}

}  // namespace
}  // namespace norvex::design::internal
