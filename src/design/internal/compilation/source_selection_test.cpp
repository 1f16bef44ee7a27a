/*
 * Checks both selections on small inputs where each row that must be left out fails for its own
 * reason. The binding test builds rows by hand and compares the returned references. The pin test
 * reads a document from record text, then turns the returned handles into record positions, so
 * that the expected lists can be read against the numbered records.
 */
#include "design/internal/compilation/source_selection.hpp"

#include <gtest/gtest.h>

#include <map>

#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::design::internal::compilation {
namespace {

using namespace json_output;

SchematicSourceKey key(std::string path, std::int64_t ordinal) {
  return SchematicSourceKey{std::move(path), SourceOrdinalLocator{std::nullopt, SchematicObjectKind::Pin, ordinal}};
}

TEST(BindingTargetRefs, OneSourceObjectOnOnePage) {
  // Only the first and last rows match the key used below; the three between differ from it in
  // page, document and locator form respectively.
  const std::vector<CompilationSourceBinding> bindings = {
      {key("A.SchDoc", 1), "doc-1", {LocalTerminalTarget{"T1"}, LocalInstanceTarget{"I1"}, LocalNetTarget{"N"}}, {}},
      {key("A.SchDoc", 1), "doc-2", {LocalTerminalTarget{"T-other-page"}}, {}},
      {key("B.SchDoc", 1), "doc-1", {LocalTerminalTarget{"T-other-document"}}, {}},
      {SchematicSourceKey{"A.SchDoc", PersistedUidLocator{std::nullopt, SchematicObjectKind::Pin, "1"}}, "doc-1",
       {LocalTerminalTarget{"T-other-locator-form"}}, {}},
      {key("A.SchDoc", 1), "doc-1", {LocalNetTarget{"N2"}, LocalTerminalTarget{"T2"}}, {}},
  };
  // T1 comes from the first row and T2 from the last, where the net N2 ahead of it is skipped.
  EXPECT_EQ(binding_target_refs(bindings, key("A.SchDoc", 1), "doc-1", true), (std::vector<std::string_view>{"T1", "T2"}));
  EXPECT_EQ(binding_target_refs(bindings, key("A.SchDoc", 1), "doc-1", false), std::vector<std::string_view>{"I1"});
  // A binding that matches but holds only nets gives an empty list.
  const std::vector<CompilationSourceBinding> nets_only = {{key("A.SchDoc", 1), "doc-1", {LocalNetTarget{"N"}}, {}}};
  EXPECT_TRUE(binding_target_refs(nets_only, key("A.SchDoc", 1), "doc-1", true).empty());
}

TEST(UnmappedPins, AdmittedPinsOutsideTheMapOrInTheExceptions) {
  // The numbers beside the records are their positions in the FileHeader handles, counted from
  // zero with the sheet record at 0.
  const auto document = sch::schdoc::testing::read_schdoc({{"FileHeader", sch::schdoc::testing::warehouse({
      std::string(sch::schdoc::testing::kSheet),
      "|RECORD=1|OwnerIndex=0",
      "|RECORD=2|OwnerIndex=1",                  // 2 mapped
      "|RECORD=2|OwnerIndex=1",                  // 3 mapped, but an exception
      "|RECORD=2|OwnerIndex=1",                  // 4 not in the map
      "|RECORD=1|OwnerIndex=0|IgnoreOnLoad=T",   // 5 an ignored component
      "|RECORD=2|OwnerIndex=5",                  // 6 its pin, ignored with it
      "|RECORD=41|OwnerIndex=1|Name=P|Text=x",  // 7 not a pin
  })}});
  const auto ignore = source::prepare_source_ignore(document, {}).value();
  const auto& handles = document.in(sch::schdoc::Warehouse::FileHeader).handles;
  // A handle that is not found would give handles.size(), which matches no expected position.
  const auto positions = [&](const auto& pins) {
    std::vector<std::size_t> out;
    for (const auto& [handle, record] : pins) {
      out.push_back(static_cast<std::size_t>(std::find(handles.begin(), handles.end(), handle) - handles.begin()));
    }
    return out;
  };
  // Only the keys count here; the mapped values are never read.
  std::unordered_map<sch::schdoc::ObjectHandle, int, sch::schdoc::ObjectHandleHash> map{{handles[2], 0}, {handles[3], 0}};
  // Pin 2 is mapped and drops out, 3 is mapped but returned as an exception, and 4 has no entry.
  EXPECT_EQ(positions(next_unmapped_pin(document, ignore, map, source::HandleSet{handles[3]})),
            (std::vector<std::size_t>{3, 4}));
  // With the map empty, pin 2 is returned as well, while 6 stays out through its ignored owner and
  // 7 because it is no pin.
  map.clear();
  EXPECT_EQ(positions(next_unmapped_pin(document, ignore, map, source::HandleSet{})), (std::vector<std::size_t>{2, 3, 4}));
}

}  // namespace
}  // namespace norvex::design::internal::compilation
