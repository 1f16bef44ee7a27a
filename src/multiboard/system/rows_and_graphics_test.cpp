// Admission of the System source rows by hand-made records, and the selection of a board's
// graphics through a complete compilation set by hand, with the board's own step faked.

#include <gtest/gtest.h>

#include "design/compilation.hpp"
#include "multiboard/system/graphics.hpp"
#include "multiboard/system/source_admission.hpp"
#include "multiboard/system/system_errors.hpp"
#include "prepared_graphics/errors.hpp"

namespace norvex::multiboard::system {
namespace {

using design::SystemObjectKind;

// The document path is the same in each key made here, so only the kind and the owner path tell
// selectors apart.
design::SystemSourceKey key(SystemObjectKind kind, std::vector<std::int32_t> path) { return {"S.MbsDoc", kind, std::move(path)}; }

// Keeps the order of the issues, so comparing the result checks order as well as content.
std::vector<std::string> reasons(const design::SystemSource& source) {
  std::vector<std::string> out;
  for (const auto& issue : source.issues) out.push_back(issue.reason);
  return out;
}

TEST(NativeSourceAdmission, CollidingModulesGoWithEverythingThatHangsOnThem) {
  design::SystemSource source;
  // An issue present before admission has to stay in front, because new ones are appended.
  source.issues.push_back({std::nullopt, "earlier"});
  // A and B share the selector {1} and both go, not just the later one; C at {2} is unique and
  // stays.
  source.modules = {{key(SystemObjectKind::Module, {1}), "A", design::Unresolved{"x"}},
                    {key(SystemObjectKind::Module, {1}), "B", design::Unresolved{"x"}},
                    {key(SystemObjectKind::Module, {2}), "C", design::Unresolved{"x"}}};
  source.entries = {{key(SystemObjectKind::Entry, {1, 5}), key(SystemObjectKind::Module, {1}), std::nullopt},
                    {key(SystemObjectKind::Entry, {2, 5}), key(SystemObjectKind::Module, {2}), std::nullopt}};
  design::SystemPin pin;
  pin.source_key = key(SystemObjectKind::Pin, {1, 3, 4});
  source.pins = {pin};
  // The pin's owner comes from this map alone. The admission does not work it out from the pin's
  // path {1, 3, 4}.
  PinAncestors ancestors{{native_source_selector(pin.source_key), native_source_selector(key(SystemObjectKind::Module, {1}))}};
  admit_native_sources(source, ancestors);
  // One ambiguity issue covers both A and B. The entry {1, 5} and the pin have then lost their
  // module and get one issue each, the entry first because entries are admitted before pins.
  EXPECT_EQ(reasons(source), (std::vector<std::string>{"earlier", std::string(kSelectorAmbiguous),
                                                       std::string(kAncestorUnavailable), std::string(kAncestorUnavailable)}));
  ASSERT_EQ(source.modules.size(), 1u);
  EXPECT_EQ(source.modules[0].designator, "C");
  EXPECT_EQ(source.entries.size(), 1u);
  EXPECT_TRUE(source.pins.empty());
  EXPECT_EQ(std::get<design::SystemSourceKey>(*source.issues[2].source_key), key(SystemObjectKind::Entry, {1, 5}));
}

TEST(NativeSourceAdmission, CollisionsAreReportedInSelectorOrderNotRowOrder) {
  design::SystemSource source;
  // Kinds order before paths: a module selector before a connection selector.
  source.connections = {{key(SystemObjectKind::Connection, {1}), "W"}, {key(SystemObjectKind::Connection, {1}), "W"}};
  // In row order the second {3, 1} turns up at C, before the second {2} at D, so unsorted reports
  // would start with {3, 1}. Paths compare number by number, which puts {2} first.
  source.modules = {{key(SystemObjectKind::Module, {3, 1}), "A", design::Unresolved{"x"}},
                    {key(SystemObjectKind::Module, {2}), "B", design::Unresolved{"x"}},
                    {key(SystemObjectKind::Module, {3, 1}), "C", design::Unresolved{"x"}},
                    {key(SystemObjectKind::Module, {2}), "D", design::Unresolved{"x"}},
                    {key(SystemObjectKind::Module, {3}), "E", design::Unresolved{"x"}}};
  admit_native_sources(source, {});
  std::vector<design::SystemSourceKey> reported;
  for (const auto& issue : source.issues) {
    EXPECT_EQ(issue.reason, kSelectorAmbiguous);
    reported.push_back(std::get<design::SystemSourceKey>(*issue.source_key));
  }
  EXPECT_EQ(reported, (std::vector<design::SystemSourceKey>{key(SystemObjectKind::Module, {2}), key(SystemObjectKind::Module, {3, 1}),
                                                        key(SystemObjectKind::Connection, {1})}));
  // {3} is a prefix of {3, 1} but a different selector, so E collides with nothing.
  ASSERT_EQ(source.modules.size(), 1u);
  EXPECT_EQ(source.modules[0].designator, "E");
  EXPECT_TRUE(source.connections.empty());
}

TEST(NativeSourceAdmission, ALinkOfTwoOmittedPinsGetsTwoIssuesAndOneBindingChange) {
  design::SystemSource source;
  // The connection and its physical connection are present so that the link itself is admitted.
  // Only its pins are missing, as source.pins stays empty.
  source.connections = {{key(SystemObjectKind::Connection, {7}), "W"}};
  source.physical_connections = {{key(SystemObjectKind::PhysicalConnection, {7, 1}), key(SystemObjectKind::Connection, {7})}};
  design::SystemLink link;
  link.source_key = key(SystemObjectKind::PinPair, {7, 1, 2});
  link.physical_connection_source_key = key(SystemObjectKind::PhysicalConnection, {7, 1});
  link.endpoints = {design::PresentEndpoint{key(SystemObjectKind::Pin, {1, 3, 11})},
                    design::PresentEndpoint{key(SystemObjectKind::Pin, {2, 3, 12})}};
  // The binding has to start out exact, since a binding of any other kind is left alone.
  link.system_net_binding = design::ExactNet{"net"};
  source.links = {link};
  admit_native_sources(source, {});
  EXPECT_EQ(reasons(source), (std::vector<std::string>{std::string(kLinkPinUnavailable), std::string(kLinkPinUnavailable)}));
  ASSERT_EQ(source.links.size(), 1u);
  // The endpoint keeps the last number of the path {2, 3, 12} as its pin id, 12.
  EXPECT_EQ(source.links[0].endpoints[1], design::LinkEndpoint(design::AmbiguousEndpoint{12, std::string(kPinSelectorAmbiguous)}));
  // Both ends were replaced, yet the binding is downgraded in one step after the two ends, without
  // an issue of its own.
  EXPECT_EQ(source.links[0].system_net_binding, design::NetBinding(design::Ambiguous{std::string(kLinkDependencyAmbiguous)}));
}

// A system whose complete compilation is set: system -> i1 (board "B") and i2 (no definition),
// i3 (definition "gone"), i4 (definition "stray", a design of no board), i5 (a system).
project::PreparedSystem system_with_compilation() {
  project::PreparedSystem system;
  // The identity "B" is what ties this child to the definition "B" below; "stray" has no such
  // child.
  system.children.push_back({"/w/B/B.PrjPcb", "B", {}});
  design::internal::compilation::ValidatedCompilation realized;
  auto& c = realized.compilation;
  c.root_definition_ref = "system";
  auto& root = c.definitions.emplace_back();
  root.id = "system";
  root.system = true;
  root.instances = {{"i1", "B", std::nullopt}, {"i2", std::nullopt, std::nullopt}, {"i3", "gone", std::nullopt},
                    {"i4", "stray", std::nullopt}, {"i5", "inner", std::nullopt}};
  // The root is filled in completely before this line, because growing the list may move its
  // elements and leave the reference dangling.
  c.definitions.emplace_back().id = "B";
  c.definitions.emplace_back().id = "stray";
  c.definitions.emplace_back().id = "inner";
  // This marks "inner", the last one added, as a system, so a path to it ends at a System drawing
  // and not at a board.
  c.definitions.back().system = true;
  system.realized = std::move(realized);
  return system;
}

TEST(SystemChildGraphics, ThePathLeadsToOneBoardOrSaysWhyNot) {
  project::PreparedSystem system = system_with_compilation();
  int calls = 0;
  // Stands in for the board's own graphics: it counts its calls, fails for the page "bad" and
  // otherwise answers with the path and page it was given.
  const ChildGraphicsStep<std::string> step = [&](const auto&, const auto&, std::span<const std::string> path,
                                                   std::string_view page, const auto&)
      -> std::expected<std::string, prepared_graphics::SchematicGraphicsError> {
    ++calls;
    if (page == "bad") return std::unexpected(prepared_graphics::SchematicGraphicsError{{}});
    return path.front() + ":" + std::string(page);
  };
  const auto run = [&](std::vector<std::string> path, std::string_view page = "p1") {
    return prepare_system_child_graphics<std::string>(system, page, path, {}, step);
  };
  EXPECT_EQ(run({"i1"}).value(), "i1:p1");
  // The empty path stops at the System root itself. An unknown instance (i9) and one without a
  // definition (i2) share a message, while i3 names a definition that is not in the compilation.
  const std::pair<std::vector<std::string>, const char*> failures[] = {
      {{}, "System drawing graphics are not supplied by this producer"},
      {{"i9"}, "composite instance path unavailable"},
      {{"i2"}, "composite instance path unavailable"},
      {{"i3"}, "child definition unavailable"},
      {{"i4"}, "selected root Design has no retained owned child"},
      {{"i5"}, "System drawing graphics are not supplied by this producer"},
  };
  for (const auto& [path, text] : failures) {
    const auto result = run(path);
    ASSERT_FALSE(result) << text;
    EXPECT_EQ(result.error().message(), text);
  }
  // Only the first run, for i1, reached the step; the six failures were settled before it.
  EXPECT_EQ(calls, 1);
  const auto failed = run({"i1"}, "bad");
  ASSERT_FALSE(failed);
  // A failure of the step comes back wrapped with the child's project path and identity.
  EXPECT_TRUE(std::holds_alternative<SystemGraphicsError::Child>(failed.error().kind));
  EXPECT_TRUE(failed.error().message().starts_with("schematic graphics for child /w/B/B.PrjPcb (B): "));

  // With no definition under the root reference, even the path that worked before fails at the
  // root.
  system.realized->compilation.root_definition_ref = "missing";
  EXPECT_EQ(run({"i1"}).error().message(), "checked root definition unavailable");
}

}  // namespace
}  // namespace norvex::multiboard::system
