/*
 * Tests the readback check against small hand-made fact lists. Documents are written as empty
 * files, because the check resolves their paths on disk but takes the field values from the facts
 * alone. One test covers edits that land or are refused, the other covers paths that do not
 * resolve, and the two kinds of failure are told apart by whether the error is a rejection.
 */
#include "refactor/validation/authored_field_readback.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "refactor/source_field_edits.hpp"

namespace norvex::refactor {
namespace {

using norvex::testing::ScopedTempDir;
using norvex::testing::write_test_file;

// The kind, empty owner and field name match those of label_edit, so a fact and an edit built by
// the two helpers differ only in document, object and value.
AuthoredFieldFact fact(std::string document, std::string uid, std::string value) {
  return AuthoredFieldFact{std::move(document), "net_label", std::move(uid), "", "Text", std::move(value), {}};
}
// No fact in these tests holds "old", so the accepted cases also show that the old value is not
// compared.
FieldEdit label_edit(std::string uid, std::string new_value) {
  return FieldEdit{"net_label", std::move(uid), "", "Text", "old", std::move(new_value)};
}

TEST(AuthoredFieldReadback, EachEditMustLandOnceInItsOwnDocument) {
  ScopedTempDir dir;
  write_test_file(dir.path() / "a.SchDoc", "");
  write_test_file(dir.path() / "sub" / "b.SchDoc", "");
  // The same object in two documents, and one object whose field the compiler reports twice.
  const std::vector<AuthoredFieldFact> facts = {
      fact("a.SchDoc", "U1", "VCC"), fact("sub/b.SchDoc", "U1", "GND"),
      fact("a.SchDoc", "U2", "X"),   fact("a.SchDoc", "U2", "X"),
  };
  struct Case {
    ReviewedFieldIntent intent;
    bool lands;
  };
  // The accepted rows include two spellings, "./sub/../a.SchDoc" and "sub//b.SchDoc", that reach
  // their facts only through the canonical path. Each refused row changes one thing: the value
  // (another document's, letter case, a trailing space), the object, the field name, the kind or
  // the owner. The "U2" row has the right value but two facts, so its count of 2 refuses it.
  for (const Case& c : std::vector<Case>{
           {{}, true},
           {{{"a.SchDoc", {label_edit("U1", "VCC")}}, {"sub/b.SchDoc", {label_edit("U1", "GND")}}}, true},
           {{{"./sub/../a.SchDoc", {label_edit("U1", "VCC")}}}, true},
           {{{"sub//b.SchDoc", {label_edit("U1", "GND")}}}, true},
           {{{"a.SchDoc", {label_edit("U1", "GND")}}}, false},
           {{{"a.SchDoc", {label_edit("U1", "vcc")}}}, false},
           {{{"a.SchDoc", {label_edit("U1", "VCC ")}}}, false},
           {{{"a.SchDoc", {label_edit("U9", "VCC")}}}, false},
           {{{"a.SchDoc", {label_edit("U2", "X")}}}, false},
           {{{"a.SchDoc", {FieldEdit{"net_label", "U1", "", "Name", "old", "VCC"}}}}, false},
           {{{"a.SchDoc", {FieldEdit{"port", "U1", "", "Text", "old", "VCC"}}}}, false},
           {{{"a.SchDoc", {FieldEdit{"net_label", "U1", "O", "Text", "old", "VCC"}}}}, false},
       }) {
    const auto checked = verify_authored_field_readback(facts, dir.path(), c.intent);
    const std::string label = c.intent.empty() ? "(none)" : c.intent.begin()->first;
    if (c.lands) {
      // The streamed part runs only when the expectation fails, so error() is not called on a
      // success.
      EXPECT_TRUE(checked.has_value()) << label << ": " << checked.error().message();
    } else {
      ASSERT_FALSE(checked.has_value()) << label;
      EXPECT_EQ(checked.error().message(), "Compiled authored field readback differs from reviewed intent") << label;
    }
  }
}

TEST(AuthoredFieldReadback, DocumentsThatDoNotResolveGiveTheFileSystemsError) {
  ScopedTempDir dir;
  write_test_file(dir.path() / "a.SchDoc", "");
  const std::vector<AuthoredFieldFact> facts = {fact("a.SchDoc", "U1", "VCC")};
  // The fact itself resolves, so the error can come only from the document named by the intent.
  const auto missing_intent =
      verify_authored_field_readback(facts, dir.path(), ReviewedFieldIntent{{"gone.SchDoc", {label_edit("U1", "VCC")}}});
  ASSERT_FALSE(missing_intent.has_value());
  EXPECT_FALSE(missing_intent.error().is_rejected());
  // The message names the path joined to the root as given, not a canonical one, since the missing
  // file has none.
  EXPECT_EQ(missing_intent.error().message(), (dir.path() / "gone.SchDoc").string() + ": No such file or directory (os error 2)");
  const std::vector<AuthoredFieldFact> stray = {fact("a.SchDoc", "U1", "VCC"), fact("gone.SchDoc", "U1", "VCC")};
  // The intent is empty, yet the call fails: the paths of all facts are resolved before any edit
  // is looked at.
  const auto missing_fact = verify_authored_field_readback(stray, dir.path(), {});
  ASSERT_FALSE(missing_fact.has_value());
  EXPECT_FALSE(missing_fact.error().is_rejected());
}

}  // namespace
}  // namespace norvex::refactor
