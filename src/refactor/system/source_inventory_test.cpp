/*
 * Runs the source inventory and the membership snapshot against one clean System that is written
 * to disk and prepared once for the suite. Tests first check the untouched System, then break one
 * thing at a time and expect one exact refusal text. All of them work on the same prepared object,
 * so a test that changes it has to create a Restore first, and its destructor puts the saved parts
 * back at the end of the scope. A change to a field that Restore does not save would stay in place
 * for the rows and tests that follow.
 */
#include "refactor/system/source_inventory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "core/testing_temp_dir.hpp"
#include "design/internal/source/source_losses.hpp"
#include "multiboard/system/preparation.hpp"
#include "refactor/system/membership.hpp"
#include "refactor/system/system_refactor_test_support.hpp"

namespace norvex::refactor::system {
namespace {

namespace jo = design::internal::json_output;
namespace mb = multiboard;

// One preparation of the clean System for the whole suite; each case changes a copy.
class SystemSourceInventory : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Each step uses the one before it: the System is written inside the folder, and the
    // preparation opens the project just written. If the ASSERT stops here, prepared_ stays null,
    // and deleting null does nothing.
    folder_ = new norvex::testing::ScopedTempDir();
    system_ = new testing::CleanSystem(testing::write_clean_system(folder_->path() / "src"));
    auto prepared = mb::system::open_and_prepare_system(system_->prjmbd);
    ASSERT_TRUE(prepared) << prepared.error().message();
    prepared_ = new mb::project::PreparedSystem(std::move(*prepared));
  }
  static void TearDownTestSuite() {
    // Deleted in the reverse order of creation, so the folder goes last, after the objects built
    // from its files.
    delete prepared_;
    delete system_;
    delete folder_;
  }
  // Returns a reference into the live view, so a case edits the prepared System itself. A
  // reference cannot say "not found", hence the abort when no definition has the root's id.
  // std::get throws if the root's source is of another kind.
  static jo::SystemSource& root_source(mb::project::PreparedSystem& system) {
    for (auto& definition : system.compiled_view.view.definitions) {
      if (definition.id == system.compiled_view.view.root_definition_ref) return std::get<jo::SystemSource>(*definition.source);
    }
    std::abort();
  }
  // A prepared System is not copied; a case changes the shared one and this puts back what the
  // cases may change.
  struct Restore {
    // Has to stay the first member: members are initialised in declaration order, and every
    // initialiser below reads it. Callers pass just this one, as in Restore{*prepared_}, and the
    // default initialisers take the copies.
    mb::project::PreparedSystem& system;
    design::internal::compilation::CompiledViewC0 view = system.compiled_view.view;
    std::vector<mb::project::SystemEndpoint> endpoints = system.endpoints;
    mb::project::SystemNetGraph net_graph = system.net_graph;
    // Holds one list per child, in the order of system.children. The destructor writes them back
    // by index, so a case may change what a child contains but must not remove or reorder
    // children.
    std::vector<std::vector<std::string>> gaps = [this] {
      std::vector<std::vector<std::string>> out;
      for (const auto& child : system.children) out.push_back(child.design.source_trace.gap_texts);
      return out;
    }();
    std::vector<std::vector<design::DesignDiagnostic>> diagnostics = [this] {
      std::vector<std::vector<design::DesignDiagnostic>> out;
      for (const auto& child : system.children) out.push_back(child.design.compiled_design.diagnostics);
      return out;
    }();
    // Also runs when an ASSERT returns early from the test body, so a failing row does not leave
    // its change behind for the next test.
    ~Restore() {
      system.compiled_view.view = std::move(view);
      system.endpoints = std::move(endpoints);
      system.net_graph = std::move(net_graph);
      for (std::size_t i = 0; i < gaps.size(); ++i) system.children[i].design.source_trace.gap_texts = std::move(gaps[i]);
      for (std::size_t i = 0; i < diagnostics.size(); ++i) {
        system.children[i].design.compiled_design.diagnostics = std::move(diagnostics[i]);
      }
    }
  };
  static inline norvex::testing::ScopedTempDir* folder_ = nullptr;
  static inline testing::CleanSystem* system_ = nullptr;
  static inline mb::project::PreparedSystem* prepared_ = nullptr;
};

TEST_F(SystemSourceInventory, TheCleanSystemIsAccountedFor) {
  const auto admitted = admit_system_source_inventory(*prepared_);
  EXPECT_TRUE(admitted) << admitted.error().message();
  const auto children = collect_child_project_definitions(*prepared_);
  ASSERT_TRUE(children) << children.error().message();
  ASSERT_EQ(children->size(), 2u);  // Power once although two modules place it
  EXPECT_EQ(children->begin()->first, system_->root / "Boards" / "Power.PrjPcb");
}

TEST_F(SystemSourceInventory, RefusesWhatItCannotAccountFor) {
  using Change = std::function<void(mb::project::PreparedSystem&)>;
  // The explicit reference return type matters: without it the lambda would return a copy, and the
  // change would never reach the System. If no pin's owner path ends in 711, the first pin is used
  // instead.
  const auto connection_pin = [](mb::project::PreparedSystem& s) -> jo::SystemPin& {
    for (auto& pin : root_source(s).pins) {
      if (pin.source_key.owner_path.back() == 711) return pin;
    }
    return root_source(s).pins.front();
  };
  // What a board's sheet lost, as its compile tells it: a refusal it explains names it.
  const auto lose_pins = [](mb::project::PreparedSystem& s) {
    // The three values come back in the expected text below: the document, the reason and the
    // count 2 give "left out 2 pins whose OwnerIndex names no record, in Main.SchDoc". Restore
    // saves the children's diagnostics, so the loss lasts for one row.
    s.children.front().design.compiled_design.diagnostics.push_back(
        design::internal::source::source_loss_diagnostic({"Main.SchDoc", "pins whose OwnerIndex names no record", 2}));
  };
  // Names the first child's project path because lose_pins adds its diagnostic to that child. The
  // leading space lets the text be appended directly to a refusal message.
  const std::string lost = " (what the sources lost: " + prepared_->children.front().project_path.string() +
                           ": design source left out 2 pins whose OwnerIndex names no record, in Main.SchDoc)";
  // These three are named locals because Case::message is only a view. A view of a temporary
  // string would dangle by the time the loop compares it.
  const std::string gap_after_loss = "Incomplete refactor source/identity coverage: a gap" + lost;
  const std::string bindings_after_loss = std::string(kIncompleteChildBindings) + lost;
  const std::string relationships_after_loss = std::string(kIncompleteSourceRelationships) + lost;
  struct Case {
    const char* name;
    Change change;
    std::string_view message;
  } cases[] = {
      {"a cable pin bound exactly",
       [&](auto& s) { connection_pin(s).child_binding = jo::ExactChildTerminal{}; }, kInvalidIntermediary},
      // Its link is checked first and finds its end off the link's net.
      {"a cable pin without a System net",
       [&](auto& s) { connection_pin(s).system_net_binding = jo::Unresolved{"none"}; }, kLinkEndpointChanged},
      {"an ambiguous board pin",
       [](auto& s) {
         // Marks every endpoint that has a join. Endpoints without one hold no reason to change
         // and are passed over.
         for (auto& endpoint : s.endpoints) {
           if (endpoint.join) endpoint.join->reason_kind = design::EndpointReasonKind::Ambiguous;
         }
       },
       kIncompleteChildBindings},
      {"an endpoint lost", [](auto& s) { s.endpoints.pop_back(); }, kIncompleteChildBindings},
      {"incomplete connectivity", [](auto& s) { s.net_graph.complete = false; }, kIncompleteChildBindings},
      {"a link with three endpoints",
       [](auto& s) {
         // Repeats the first end, so the link goes from two endpoints to three while each of them
         // still names an existing end. The count is then what is wrong, not a pin.
         auto& link = root_source(s).links.front();
         link.endpoints.push_back(link.endpoints.front());
       },
       kIncompleteLinkOwnership},
      {"a link whose second end has no pin",
       [](auto& s) { root_source(s).links.front().endpoints[1] = jo::NoPinEndpoint{}; }, kLinkNeedsTwoPresentPins},
      {"a link row lost", [](auto& s) { root_source(s).links.pop_back(); }, kIncompletePhysicalInventory},
      {"a link without a System net",
       [](auto& s) { root_source(s).links.front().system_net_binding = jo::Unresolved{"none"}; }, kLinkWithoutNet},
      {"a row from another document",
       [](auto& s) { root_source(s).modules.front().source_key.document_path = system_->prjmbd.string(); },
       kKeyOutsideDeclaredDocument},
      {"an unexplained issue", [](auto& s) { s.compiled_view.view.issues.push_back({{}, {}, {}, "something odd"}); },
       kIncompleteSourceRelationships},
      {"a child with a coverage gap",
       [](auto& s) { s.children.front().design.source_trace.gap_texts.push_back("a gap"); },
       "Incomplete refactor source/identity coverage: a gap"},
      {"a child with a coverage gap and a lost sheet's pins",
       [&](auto& s) {
         // The gap is what causes the refusal, and the loss only adds the explanation in brackets.
         // The row before makes the same gap without a loss and expects the bare message.
         lose_pins(s);
         s.children.front().design.source_trace.gap_texts.push_back("a gap");
       },
       gap_after_loss},
      {"incomplete connectivity after a lost sheet's pins",
       [&](auto& s) {
         // Pairs with the earlier "incomplete connectivity" row: same flag, same refusal, now
         // followed by the loss text.
         lose_pins(s);
         s.net_graph.complete = false;
       },
       bindings_after_loss},
      {"an unexplained issue after a lost sheet's pins",
       [&](auto& s) {
         // The issue's text matches no diagnostic of the preparation, and the added loss does not
         // make it tolerated. It only lengthens the refusal.
         lose_pins(s);
         s.compiled_view.view.issues.push_back({{}, {}, {}, "something odd"});
       },
       relationships_after_loss},
  };
  for (const Case& c : cases) {
    // Made before the change and once per row. Made after it, Restore would save the broken state
    // and every later row would start from it.
    Restore restore{*prepared_};
    c.change(*prepared_);
    const auto admitted = admit_system_source_inventory(*prepared_);
    ASSERT_FALSE(admitted) << c.name;
    // Compares the whole message, so the rows also fix the order of the checks: where a change
    // breaks two rules, the text is that of the check that runs first.
    EXPECT_EQ(admitted.error().message(), c.message) << c.name;
  }
}

TEST_F(SystemSourceInventory, ToleratesOnlyTheIssuesThePreparationExplains) {
  mb::MultiboardDiagnostic shared;
  shared.code = mb::MultiboardCode::id_shared_across_kinds;
  shared.message = "id 7 names a module and a connection";
  // Has the form "{code}: {message}" built from the diagnostic above. The issue carries no other
  // link to the diagnostic, so the two texts must agree exactly.
  const std::string line = "id_shared_across_kinds: id 7 names a module and a connection";
  {
    Restore restore{*prepared_};
    // The diagnostic and its issue line are added together, so the preparation explains the issue
    // and the System is admitted.
    prepared_->net_graph.diagnostics.push_back(shared);
    prepared_->compiled_view.view.issues.push_back({{}, {}, {}, line});
    const auto admitted = admit_system_source_inventory(*prepared_);
    EXPECT_TRUE(admitted) << admitted.error().message();
  }
  // The inner scope has ended, so the diagnostic is gone again. The same line now stands without
  // an explanation and must be refused.
  Restore restore{*prepared_};
  prepared_->compiled_view.view.issues.push_back({{}, {}, {}, line});
  const auto refused = admit_system_source_inventory(*prepared_);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), kIncompleteSourceRelationships);
}

TEST_F(SystemSourceInventory, MembershipSnapshotsIgnoreOrderButNotBindings) {
  const auto before = collect_system_membership(*prepared_, system_->root);
  ASSERT_TRUE(before) << before.error().message();
  // Three entries, against the two definitions counted in the first test: a project that two
  // modules place is listed here for each placement.
  EXPECT_EQ(before->child_project_paths.size(), 3u);
  EXPECT_EQ(before->physical_links.size(), 4u);  // the cable's plugs; its own wires are no links
  EXPECT_EQ(before->child_project_paths.begin()->second, "Boards/Power.PrjPcb");

  {
    Restore restore{*prepared_};
    // Only the order changes here, in four separate lists, so a snapshot that kept the order of
    // any of them would compare unequal.
    std::ranges::reverse(prepared_->endpoints);
    std::ranges::reverse(prepared_->net_graph.links);
    for (auto& definition : prepared_->compiled_view.view.definitions) {
      std::ranges::reverse(definition.nets);
      std::ranges::reverse(definition.instances);
    }
    const auto after = collect_system_membership(*prepared_, system_->root);
    ASSERT_TRUE(after) << after.error().message();
    EXPECT_EQ(*before, *after);
  }
  {
    // Stops after the first joined endpoint: a single changed terminal must be enough to make the
    // snapshots differ.
    Restore restore{*prepared_};
    for (auto& endpoint : prepared_->endpoints) {
      if (endpoint.join) {
        endpoint.join->terminal_identity = "another terminal";
        break;
      }
    }
    EXPECT_NE(*before, collect_system_membership(*prepared_, system_->root).value());
  }
  {
    Restore restore{*prepared_};
    // The net reference stays an ExactNet and only its name changes, so the difference must come
    // from the value, not from the kind of binding. std::get throws if the link was not bound
    // exactly.
    std::get<jo::ExactNet>(root_source(*prepared_).links.front().system_net_binding).net_ref += "_other";
    EXPECT_NE(*before, collect_system_membership(*prepared_, system_->root).value());
  }
  // With the System folder as root, the child projects under Boards lie outside the tree, so no
  // path relative to that root can stand for them.
  const auto outside = collect_system_membership(*prepared_, system_->root / "System");
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error().message(), kOutsideStagedTree);
}

TEST_F(SystemSourceInventory, MembershipRefusals) {
  using Change = std::function<void(mb::project::PreparedSystem&)>;
  const auto root_definition = [](mb::project::PreparedSystem& s) -> jo::CompiledDefinition& {
    for (auto& definition : s.compiled_view.view.definitions) {
      if (definition.id == s.compiled_view.view.root_definition_ref) return definition;
    }
    std::abort();
  };
  // The last row clears the source's link rows but leaves net_graph.links as it was, so a link of
  // the graph looks for a row that no longer exists.
  struct Case {
    const char* name;
    Change change;
    std::string_view message;
  } cases[] = {
      {"a child net twice in one System net",
       [&](auto& s) {
         // Repeats a member of the first net that has one, then returns, so exactly one duplicate
         // exists. Empty nets are skipped because front() needs an element.
         for (auto& net : root_definition(s).nets) {
           if (!net.members.empty()) {
             net.members.push_back(net.members.front());
             return;
           }
         }
       },
       kDuplicateMembership},
      {"a root terminal in a System net",
       [&](auto& s) { root_definition(s).nets.front().members.push_back(jo::StructuralTerminalMember{"t"}); },
       kUnsupportedRootMembership},
      {"an instance without a definition",
       [&](auto& s) { root_definition(s).instances.front().definition_ref.reset(); }, kUnresolvedChildDefinition},
      {"a repeated endpoint", [](auto& s) { s.endpoints.push_back(s.endpoints.front()); }, kDuplicateEndpointSource},
      {"a link without its row", [&](auto& s) { root_source(s).links.clear(); }, kMissingPhysicalLink},
  };
  for (const Case& c : cases) {
    Restore restore{*prepared_};
    c.change(*prepared_);
    const auto membership = collect_system_membership(*prepared_, system_->root);
    ASSERT_FALSE(membership) << c.name;
    EXPECT_EQ(membership.error().message(), c.message) << c.name;
  }
}

}  // namespace
}  // namespace norvex::refactor::system
