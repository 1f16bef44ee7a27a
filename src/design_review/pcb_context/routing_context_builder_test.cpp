/*
 * Builds small boards in memory, writes them to temporary folders and takes them through capture
 * and document writing, comparing either the whole text or the refusal message. The record helpers
 * make the section streams, board_bytes wraps them in a board, and capture reads the written file
 * into the map that write_pcb_routing_context looks selectors up in. That lookup goes by the
 * selector's text, so a test hands the writer the same path it captured. Later tests cover the
 * capture itself, the basenames and the outcome check, and the last one compares a real board's
 * document with the records parsed from the same capture.
 */
#include "design_review/pcb_context/routing_context_builder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <fstream>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <sstream>

#include "core/compound_file_test_support.hpp"
#include "core/testing_corpus.hpp"
#include "core/testing_frames.hpp"
#include "core/testing_temp_dir.hpp"
#include "design_review/pcb_context/routing_context_check.hpp"
#include "pcb/board/board_records.hpp"
#include "pcb/pcblib/board_fixture_test_support.hpp"

namespace norvex::design_review::pcb_context {
namespace {

using design::internal::project::ContractLimits;
using norvex::testing::framed_text_record;
using norvex::testing::u32;

// Joins framed records into one section stream. With rules set, each record gets a two-byte leader
// in front; its length is passed explicitly because the second byte is zero and would otherwise
// end the literal after one byte.
std::string section(std::initializer_list<std::string_view> records, bool rules = false) {
  std::string data;
  for (const auto record : records) data += (rules ? std::string("\x01\x00", 2) : std::string()) + framed_text_record(record);
  return data;
}

using Records = std::initializer_list<std::string_view>;

// Each Header count is taken from the list it describes, so count and data always agree here.
// Tests that need them to disagree fill extra_streams themselves.
std::string board_bytes(Records nets, Records classes, Records pairs, Records rules) {
  pcb::testing::BoardDescription board;
  board.extra_streams = {
      {"Nets6/Header", u32(static_cast<std::uint32_t>(nets.size()))},
      {"Nets6/Data", section(nets)},
      {"Classes6/Header", u32(static_cast<std::uint32_t>(classes.size()))},
      {"Classes6/Data", section(classes)},
      {"DifferentialPairs6/Header", u32(static_cast<std::uint32_t>(pairs.size()))},
      {"DifferentialPairs6/Data", section(pairs)},
      {"Rules6/Header", u32(static_cast<std::uint32_t>(rules.size()))},
      {"Rules6/Data", section(rules, true)},
  };
  auto bytes = pcb::testing::write_board(board);
  EXPECT_TRUE(bytes.has_value());
  // A failed write is reported by the EXPECT above but does not stop the test, so an empty string
  // is returned instead of dereferencing a result that holds no board.
  return bytes ? std::move(*bytes) : std::string();
}

// A board with nets sharing a key, classes of three kinds, pairs sharing a net and one with a
// missing net, and rules of the typed families and others with scope expressions.
std::string review_board_bytes() {
  // The golden file depends on these records, and so does the lowered-size test, which expects the
  // last net to be record 4 of five counted from zero. Some members are meant to find no partner:
  // VBUS is no net of this board, NONE is no pair, and ALT names a positive net that does not
  // exist. Board has KIND=2, which is neither the 0 of net classes nor the 6 of pair classes.
  return board_bytes(
      {"|NAME=GND|UNIQUEID=N1", "|NAME=gnd", "|NAME=D+", "|NAME=D-", "|NAME=CLK|UNIQUEID="},
      {"|NAME=Board|KIND=2|M0=X", "|NAME=Power|KIND=0|UNIQUEID=C1|M0=GND|M1=CLK|M2=VBUS",
       "|NAME=Fast|KIND=6|ENABLED=True|M0=USB|M1=ALT|M2=NONE", "|NAME=Clocks|KIND=0|M0= clk "},
      {"|NAME=USB|POSITIVENETNAME=D+|NEGATIVENETNAME=D-",
       "|NAME=ALT|UNIQUEID=P2|POSITIVENETNAME=MISSING|NEGATIVENETNAME=D-"},
      {
          "|NAME=Vias|RULEKIND=RoutingVias|ENABLED=TRUE|PRIORITY=1|WIDTH=10mil|MINLIMIT=5mil|LAYER=TOP"
          "|SCOPE1EXPRESSION=InNetClass('Power')|SCOPE2EXPRESSION=All",
          "|NAME=Holes|RULEKIND=HoleSize|ENABLED=FALSE|MINLIMIT=1mil|ABSOLUTEVALUES=TRUE",
          "|NAME=Pairs|RULEKIND=LayerPairs|ENFORCE=yes",
          "|NAME=Drill|RULEKIND=BackDrilling|MAXSTUBLENGTH=8mil|USETOPBACKDRILL=F",
          "|NAME=Style|RULEKIND=RoutingViaStyle|VIASTYLE=Through",
          "|NAME=MaxMin|RULEKIND=MaxMinHoleSize|MAXLIMIT=100mil",
          "|NAME=Gap|RULEKIND=Clearance|ENABLED=T|GAP=8mil|UNIQUEID=R7"
          "|SCOPE1EXPRESSION=InDifferentialPairClass('fast') And InNetClass('Board')"
          "|SCOPE2EXPRESSION=INNETCLASS ( 'power' )|NETSCOPE=DifferentNets|LAYERKIND=SameLayer",
      });
}

// Captures one board under default limits. A failure is recorded without ending the test, because
// ASSERT cannot be used in a function that returns a value, so callers assert on the optional
// before they dereference it.
std::optional<CapturedPcbSources> capture(const std::string& selector) {
  auto sources = load_pcb_context_sources(std::vector<std::string>{selector}, {});
  EXPECT_TRUE(sources) << sources.error();
  return sources ? std::optional(std::move(*sources)) : std::nullopt;
}

// A file that cannot be opened reads as an empty string, so a missing golden file shows up as a
// text mismatch. Binary mode keeps line endings as they are, which the byte comparison needs.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(RoutingContextBuilder, AWrittenBoardGivesItsGoldenDocument) {
  norvex::testing::ScopedTempDir folder;
  const std::string selector = (folder.path() / "review.PcbDoc").string();
  norvex::testing::write_test_file(selector, review_board_bytes());
  // The same selector is given twice on purpose: the capture is keyed by selector, so one entry
  // must come back.
  const std::vector<std::string> selectors{selector, selector};
  const auto sources = load_pcb_context_sources(selectors, {});
  ASSERT_TRUE(sources) << sources.error();
  EXPECT_EQ(sources->size(), 1u);
  const auto text = write_pcb_routing_context(*sources, selector, {});
  ASSERT_TRUE(text) << text.error();

  // The golden text names the board by a placeholder, since the folder differs on every run.
  std::string shown = *text;
  // The quotes make the search match the complete JSON string and not a part of a longer one. If
  // the path were written differently, for instance with escapes, find would return npos and
  // replace would throw std::out_of_range, which fails the test.
  const std::string quoted_source = "\"" + selector + "\"";
  shown.replace(shown.find(quoted_source), quoted_source.size(), "\"{source}\"");
  EXPECT_EQ(shown, read_text(std::filesystem::path(NORVEX_TESTDATA_DIR) / "design_review/routing_context.json"));

  const auto read = documents::read_pcb_routing_context(*text);
  ASSERT_TRUE(read) << read.error().text();
  // Reading the document and writing it again must give the same bytes, so neither direction may
  // drop, reorder or reformat a field.
  EXPECT_EQ(documents::write_routing_context_text(*read, 1 << 20), *text);
}

TEST(RoutingContextBuilder, LimitsAndSelectorsAreRefusedWithTheirMessages) {
  norvex::testing::ScopedTempDir folder;
  const std::string selector = (folder.path() / "small.PcbDoc").string();
  norvex::testing::write_test_file(selector, board_bytes({"|NAME=A", "|NAME=B", "|NAME=C"}, {}, {"|NAME=P"}, {}));
  const auto sources = capture(selector);
  ASSERT_TRUE(sources);
  ContractLimits limits;
  limits.max_array_elements = 3;  // the net count: the section passes, the pair row's charge fails
  EXPECT_EQ(write_pcb_routing_context(*sources, selector, limits).error(), kArrayElementsExceeded);
  // Two is below the three nets, so the net list is refused as a whole, with another message than
  // the one for a single row's charge.
  limits.max_array_elements = 2;
  EXPECT_EQ(write_pcb_routing_context(*sources, selector, limits).error(), kCollectionExceeded);
  // The charges add up over the lists: 3 nets + 1 pair + 2 warnings = 6, so a limit of exactly 6
  // still passes.
  limits.max_array_elements = 6;  // three nets, one pair and the warnings of its two empty nets
  EXPECT_TRUE(write_pcb_routing_context(*sources, selector, limits));
  EXPECT_EQ(write_pcb_routing_context(*sources, "other.PcbDoc", {}).error(),
            "PCB selector was not captured by this review operation");

  // With no extension after the dot, the basename stays "board." while the display name drops the
  // dot and becomes "board". The writer accepts a selector only where the two agree, so a board
  // that reads without trouble is still refused for its name.
  const std::string dotted = (folder.path() / "board.").string();
  norvex::testing::write_test_file(dotted, board_bytes({}, {}, {}, {}));
  const auto dotted_sources = capture(dotted);
  ASSERT_TRUE(dotted_sources);
  EXPECT_EQ(write_pcb_routing_context(*dotted_sources, dotted, {}).error(),
            "PCB context requires its exact source and basename display");
}

// A section the context reads that holds an unreadable record after a good one fails the build,
// naming the section and the bytes left unread, instead of a document built from its first part.
TEST(RoutingContextBuilder, ADamagedSectionFailsNamingItsUnreadBytes) {
  // A good record, then one stray byte where the next record's length (or a rule's leader)
  // would begin: the record count promises a second record, so that byte is left unread.
  struct Case {
    std::string_view section;
    std::string_view header;
    std::string_view data;
  };
  const Case cases[] = {
      {"Nets6", "Nets6/Header", "Nets6/Data"},
      {"Classes6", "Classes6/Header", "Classes6/Data"},
      {"DifferentialPairs6", "DifferentialPairs6/Header", "DifferentialPairs6/Data"},
      {"Rules6", "Rules6/Header", "Rules6/Data"},
  };
  for (const auto& c : cases) {
    pcb::testing::BoardDescription board;
    const bool rules = c.section == "Rules6";
    // The Header counts two records while the data holds one and a single further byte. For Rules6
    // the leader goes before the good record only, so the stray byte stands where the second
    // leader would start, and the same "1 bytes left unread" is expected for all four sections.
    board.extra_streams = {
        {std::string(c.header), u32(2)},
        {std::string(c.data),
         (rules ? std::string("\x01\x00", 2) : std::string()) + framed_text_record("|NAME=A") + "\x03"},
    };
    const auto bytes = pcb::testing::write_board(board);
    ASSERT_TRUE(bytes);
    norvex::testing::ScopedTempDir folder;
    const std::string selector = (folder.path() / "damaged.PcbDoc").string();
    norvex::testing::write_test_file(selector, *bytes);
    const auto sources = capture(selector);
    ASSERT_TRUE(sources);
    const auto text = write_pcb_routing_context(*sources, selector, {});
    ASSERT_FALSE(text) << c.section;
    EXPECT_NE(text.error().find(fmt::format("section {} failed to parse: 1 bytes left unread", c.section)),
              std::string::npos)
        << text.error();
  }
}

// A section whose data stream the board's directory records as a storage reads as absent: the
// context would claim the board had no nets. It fails instead, naming the board and the entry.
// An entry of a section the context does not read leaves it as it was.
TEST(RoutingContextBuilder, ASectionRecordedAsAnotherKindFailsNamingTheEntry) {
  norvex::testing::ScopedTempDir folder;
  const std::string intact = (folder.path() / "intact.PcbDoc").string();
  norvex::testing::write_test_file(intact, review_board_bytes());
  const auto intact_sources = capture(intact);
  ASSERT_TRUE(intact_sources);
  // The expected text is built before the loop, because the loop writes its altered boards over
  // this same file.
  const auto expected = write_pcb_routing_context(*intact_sources, intact, {});
  ASSERT_TRUE(expected) << expected.error();
  for (const auto& [entry, fails] : std::initializer_list<std::pair<std::string_view, bool>>{
           {"Nets6/Data", true}, {"Rules6", true}, {"Components6/Header", false}}) {
    // The path of the intact board is reused because the document carries its source path. Under
    // another file name the unaffected Components6 case could never equal the expected text.
    const std::string selector = (folder.path() / "intact.PcbDoc").string();
    // In a compound file's directory, type 1 is a storage and type 2 a stream. Rules6 is itself a
    // storage, so it is recorded as a stream, while the other two entries are streams and are
    // recorded as storages.
    norvex::testing::write_test_file(selector, core::testing::with_entry_type(review_board_bytes(), entry,
                                                                              entry == "Rules6" ? 2 : 1));
    const auto sources = capture(selector);
    ASSERT_TRUE(sources);
    const auto text = write_pcb_routing_context(*sources, selector, {});
    if (!fails) {
      ASSERT_TRUE(text) << entry << ": " << text.error();
      EXPECT_EQ(*text, *expected) << entry;
      continue;
    }
    ASSERT_FALSE(text) << entry;
    // A position of 0 means the message begins with the selector, so the board is named first.
    EXPECT_EQ(text.error().find(selector + ": PCB source holds what was not read: entry " + std::string(entry) +
                                " is recorded as a "),
              0u)
        << text.error();
  }
}

// A section the context reads whose records end before its stream says, or before or after the
// count its Header gives, was read as a shorter section: the board keeps a last record cut short
// as long as what remains, and reads only as many records as the Header counts. The context
// would have claimed the board's nets, classes, pairs or rules whole. It fails, naming the board.
TEST(RoutingContextBuilder, ASectionThatEndsBeforeOrAfterItsRecordsFailsNamingTheBoard) {
  struct Case {
    std::uint32_t count;  // what the Header counts; the data holds two records
    std::size_t cut;      // bytes taken off the data's end
    std::string told;
  };
  for (std::string_view name : {"Nets6", "Classes6", "DifferentialPairs6", "Rules6"}) {
    const std::string leader = name == "Rules6" ? std::string("\x01\x00", 2) : std::string();
    const std::string data = leader + framed_text_record("|NAME=A") + leader + framed_text_record("|NAME=B|UNIQUEID=X");
    // The offset at which the second record begins, its leader included for Rules6. What lies from
    // there to the end is what stays unread when the Header counts one record.
    const std::size_t second = leader.size() + framed_text_record("|NAME=A").size();
    // The length the second record declares is its framed size less the four bytes of the length
    // field itself. Taking 5 bytes off the end therefore leaves declared - 5 of them, and the
    // message has to give both numbers.
    const std::size_t declared = framed_text_record("|NAME=B|UNIQUEID=X").size() - 4;
    // The three cases cover a last record cut short, a count one too high and a count one too low.
    // Records are numbered from zero in the first message, so the second one is called record 1.
    for (const Case& c : std::initializer_list<Case>{
             {2, 5, fmt::format("its record 1 declares {} bytes, the stream ends after {}", declared, declared - 5)},
             {3, 0, "its Header counts 3 records, its data holds 2"},
             {1, 0, fmt::format("its data holds {} bytes after the 1 records its Header counts", data.size() - second)},
         }) {
      pcb::testing::BoardDescription board;
      board.extra_streams = {{std::string(name) + "/Header", u32(c.count)},
                             {std::string(name) + "/Data", data.substr(0, data.size() - c.cut)}};
      const auto bytes = pcb::testing::write_board(board);
      ASSERT_TRUE(bytes);
      norvex::testing::ScopedTempDir folder;
      const std::string selector = (folder.path() / "cut.PcbDoc").string();
      norvex::testing::write_test_file(selector, *bytes);
      const auto sources = capture(selector);
      ASSERT_TRUE(sources);
      const auto text = write_pcb_routing_context(*sources, selector, {});
      ASSERT_FALSE(text) << name << " " << c.told;
      EXPECT_EQ(text.error().find(selector + ": "), 0u) << text.error();
      EXPECT_NE(text.error().find(fmt::format("section {} failed to parse: {}", name, c.told)), std::string::npos)
          << text.error();
    }
  }
  // The same cut made by lowering the size the file's directory records for the stream.
  const std::string bytes = review_board_bytes();
  // The intact stream is read only for its length, from which the lowered size is worked out.
  const std::string nets = core::parse_compound_file(bytes).value().read_stream("Nets6/Data").value();
  norvex::testing::ScopedTempDir folder;
  const std::string selector = (folder.path() / "lowered.PcbDoc").string();
  // The directory now gives the stream 3 bytes fewer while the stored bytes stay in place. The cut
  // falls inside the last of the five nets, hence record 4 in the message below.
  norvex::testing::write_test_file(selector,
                                   core::testing::with_entry_size(bytes, "Nets6/Data", static_cast<std::uint32_t>(nets.size() - 3)));
  const auto sources = capture(selector);
  ASSERT_TRUE(sources);
  const auto text = write_pcb_routing_context(*sources, selector, {});
  ASSERT_FALSE(text);
  EXPECT_NE(text.error().find("section Nets6 failed to parse: its record 4 declares "), std::string::npos) << text.error();
}

TEST(PcbSources, CaptureReadsEachBoardOnceAndFailsOnAnythingButAMissingFile) {
  norvex::testing::ScopedTempDir folder;
  const std::string board = (folder.path() / "b.PcbDoc").string();
  const std::string bytes = review_board_bytes();
  norvex::testing::write_test_file(board, bytes);
  // The parent folder is absent too, and that still has to count as a missing file and not as a
  // failed read.
  const std::string missing = (folder.path() / "none" / "gone.PcbDoc").string();

  ContractLimits limits;
  // The limit is exactly the size of the board. Although the board is listed twice it must pass,
  // so the limit is inclusive and the repeat costs nothing.
  limits.max_input_bytes = bytes.size();
  const std::vector<std::string> both{board, missing, board};
  const auto sources = load_pcb_context_sources(both, limits);
  ASSERT_TRUE(sources) << sources.error();
  EXPECT_EQ(sources->size(), 2u);
  // The result has two layers: the outer one fails for an unknown selector, the inner optional
  // holds the reason for a missing board and is empty for a captured one.
  EXPECT_EQ(*pcb_source_missing_reason(*sources, missing), "PCB routing context source is missing: " + missing);
  EXPECT_EQ(*pcb_source_missing_reason(*sources, board), std::nullopt);
  EXPECT_EQ(write_pcb_routing_context(*sources, missing, {}).error(),
            "A missing PCB source cannot produce routing context");

  // One byte under the board's size is the smallest shortfall, and it turns the capture into an
  // error that names the board.
  limits.max_input_bytes = bytes.size() - 1;
  EXPECT_EQ(load_pcb_context_sources(std::vector<std::string>{board}, limits).error(),
            board + ": PCB source exceeds max_input_bytes");

  // A board that is no compound file is refused by name, before the reader's text.
  const std::string text_file = (folder.path() / "t.PcbDoc").string();
  norvex::testing::write_test_file(text_file, "not a compound file");
  const auto refused = load_pcb_context_sources(std::vector<std::string>{text_file}, {});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with(text_file + ": OLE: ")) << refused.error();

  const std::string fifo = (folder.path() / "f.PcbDoc").string();
  // Nobody writes to this pipe, so a plain blocking open for reading would wait forever and hang
  // the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(load_pcb_context_sources(std::vector<std::string>{fifo}, {}));  // at once, not blocking

  // The superuser can read a file whatever its mode bits say, so this case would fail when run as
  // root. For other users the file exists but cannot be opened, which has to be an error and not a
  // missing board.
  if (::geteuid() != 0) {
    ::chmod(board.c_str(), 0);
    EXPECT_FALSE(load_pcb_context_sources(std::vector<std::string>{board}, {}));
  }
  // An empty list of selectors is valid and gives an empty capture.
  EXPECT_TRUE(load_pcb_context_sources({}, {})->empty());
}

TEST(PcbSources, BasenamesAndTheCheckOfAManifestOutcome) {
  struct Case {
    std::string_view path;
    std::string_view basename;
    std::string_view display;
  };
  // Here "!" stands for a refusal. Both slash kinds separate folders, and only the last extension
  // goes, so a.b.PcbDoc gives a.b. The display name also drops a drive prefix and a trailing dot:
  // C:board.PcbDoc has the basename C:board but displays as board. Nothing is left of ".." for
  // display, and "d/" has neither name.
  const Case cases[] = {
      {"C:\\work\\board.PcbDoc", "board", "board"}, {"a/a.b.PcbDoc", "a.b", "a.b"},
      {".PcbDoc", ".PcbDoc", ".PcbDoc"},            {"x/board.", "board.", "board"},
      {"board", "board", "board"},                  {"C:board.PcbDoc", "C:board", "board"},
      {"..", "..", "!"},                            {"d/", "!", "!"},
  };
  for (const auto& c : cases) {
    const auto basename = pcb_source_basename(c.path);
    EXPECT_EQ(basename ? *basename : "!", c.basename) << c.path;
    const auto display = pcb_source_display_basename(c.path);
    EXPECT_EQ(display ? *display : "!", c.display) << c.path;
  }
  EXPECT_EQ(pcb_source_basename("").error(), "PCB source has no basename");
  EXPECT_EQ(pcb_source_display_basename("a/.").error(), "PCB source has no display basename");

  // The map is filled by hand, since the outcome check needs only to know whether a board was
  // available and, if not, the recorded reason.
  CapturedPcbSources sources;
  sources.emplace("m.PcbDoc", PcbSourceMissing{"PCB routing context source is missing: m.PcbDoc"});
  sources.emplace("a.PcbDoc", PcbSourceAvailable{});
  using documents::ReviewArtifactKind;
  const auto artifact = [](ReviewArtifactKind kind, documents::ReviewArtifactStatus status) {
    return documents::ReviewArtifact{.kind = kind, .status = std::move(status)};
  };
  const auto rules = ReviewArtifactKind::PcbRulesAndClasses;
  const documents::ArtifactUnavailable missing_reason{"PCB routing context source is missing: m.PcbDoc"};
  EXPECT_TRUE(check_routing_context_outcome(sources, "m.PcbDoc", artifact(rules, missing_reason)));
  EXPECT_TRUE(check_routing_context_outcome(sources, "a.PcbDoc", artifact(rules, documents::ArtifactWritten{})));
  // Each row breaks one part of the agreement: a reason differing only in letter case, a written
  // document for a missing board, a failure instead of unavailability even with the right reason,
  // unavailability for a captured board, and an artifact of the wrong kind.
  const std::tuple<std::string_view, documents::ReviewArtifact> contradicting[] = {
      {"m.PcbDoc", artifact(rules, documents::ArtifactUnavailable{"PCB routing context source is missing: M.PcbDoc"})},
      {"m.PcbDoc", artifact(rules, documents::ArtifactWritten{})},
      {"m.PcbDoc", artifact(rules, documents::ArtifactFailed{missing_reason.reason})},
      {"a.PcbDoc", artifact(rules, missing_reason)},
      {"a.PcbDoc", artifact(ReviewArtifactKind::Notes, documents::ArtifactWritten{})},
  };
  for (const auto& [selector, outcome] : contradicting) {
    EXPECT_EQ(check_routing_context_outcome(sources, selector, outcome).error(),
              "PCB routing context outcome contradicts the initial retained board availability");
  }
  // An unknown selector gets its own message, so it is not mistaken for a contradiction.
  EXPECT_EQ(check_routing_context_outcome(sources, "x.PcbDoc", artifact(rules, missing_reason)).error(),
            "PCB selector was not captured by this review operation");
}

// The real project's panel board, in the project's PCB folder where its PrjPcb names it.
TEST(RealProjectPanelBoard, EveryNetClassPairAndRuleReachesTheRoutingContext) {
  const auto path =
      (norvex::testing::corpus_project_folder() / "PCB" / "LimeSDR-Mini_2v4_Rounded_panel.PcbDoc")
          .lexically_normal();
  ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
  const std::vector<std::string> selectors{path.string()};
  const auto sources = load_pcb_context_sources(selectors, {});
  ASSERT_TRUE(sources) << sources.error();
  const auto text = write_pcb_routing_context(*sources, selectors[0], {});
  ASSERT_TRUE(text) << text.error();
  const auto context = documents::read_pcb_routing_context(*text);
  ASSERT_TRUE(context) << context.error().text();
  EXPECT_EQ(context->board, "LimeSDR-Mini_2v4_Rounded_panel");

  const auto& available = std::get<PcbSourceAvailable>(sources->begin()->second);
  // The board is parsed again from the captured inventory, not from disk, so both sides of the
  // comparisons below come from the same bytes.
  const auto board = pcb::parse_pcbdoc(available.board.inventory);
  ASSERT_TRUE(board);
  const auto* nets = board->property_section(pcb::PropertySectionKind::Nets6);
  const auto* classes = board->property_section(pcb::PropertySectionKind::Classes6);
  std::size_t net_classes = 0;
  std::size_t pair_classes = 0;
  if (classes) {
    for (const auto& record : classes->records) {
      const auto kind = pcb::class_kind(record.text);
      // Adding the comparison counts one for a match and zero otherwise. Classes of other kinds
      // raise neither count, so the two need not add up to the number of records.
      net_classes += kind == 0;
      pair_classes += kind == 6;
    }
  }
  EXPECT_EQ(context->net_memberships.size(), nets ? nets->records.size() : 0u);
  EXPECT_EQ(context->net_classes.size(), net_classes);
  EXPECT_EQ(context->differential_pair_classes.size(), pair_classes);
  EXPECT_EQ(context->differential_pairs.size(), board->differential_pairs ? board->differential_pairs->records.size() : 0u);
  ASSERT_TRUE(board->rules);
  EXPECT_EQ(context->rules.size(), board->rules->records.size());
  // These guard against an empty pass: without them a board read as having no rules or nets would
  // satisfy the equalities above with zero on both sides.
  EXPECT_GT(context->rules.size(), 0u);
  EXPECT_GT(context->net_memberships.size(), 0u);
  // Every rule keeps its authored name and kind.
  for (std::size_t i = 0; i < context->rules.size(); ++i) {
    const auto fields = pcb::index_record_properties(pcb::record_property_text(board->rules->records[i]));
    EXPECT_EQ(context->rules[i].name, fields.get("NAME").value_or("")) << i;
    EXPECT_EQ(context->rules[i].kind, fields.get("RULEKIND").value_or("")) << i;
  }
}

}  // namespace
}  // namespace norvex::design_review::pcb_context
