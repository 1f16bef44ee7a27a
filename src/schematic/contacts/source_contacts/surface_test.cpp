#include "schematic/contacts/source_contacts/surface.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

namespace norvex::schematic::source_contacts {
namespace {

std::vector<std::uint64_t> found(const ContactSurface& surface, const ContactBox& q) {
  std::vector<std::uint64_t> out;
  surface.query(q, [&](std::uint64_t i) {
    out.push_back(i);
    return true;
  });
  return out;
}

TEST(ContactSurface, TheSeventeenthBoxSplitsANodeAndStraddlersKeepTheirOrder) {
  // Boxes in the low-left quadrant of a 1000 x 1000 sheet, two of them across the centre.
  std::vector<ContactBox> boxes;
  for (int i = 0; i < 16; ++i) boxes.push_back({i * 10, 10, i * 10 + 5, 15});
  boxes[3] = {400, 400, 600, 600};
  boxes[7] = {490, 0, 510, 10};
  boxes.push_back({20, 20, 25, 25});
  ContactBudget budget;
  auto surface = ContactSurface::create(1000, 1000, &boxes, budget);
  ASSERT_TRUE(surface.has_value());
  for (std::uint64_t i = 0; i < 16; ++i) ASSERT_TRUE(surface->insert(i, budget).has_value());
  EXPECT_EQ(surface->nodes().size(), 1u);
  ASSERT_TRUE(surface->insert(16, budget).has_value());
  ASSERT_EQ(surface->nodes().size(), 5u);
  EXPECT_TRUE(surface->nodes()[0].split);
  EXPECT_EQ(surface->nodes()[0].items.items, (std::vector<std::uint64_t>{3, 7}));
  EXPECT_EQ(surface->nodes()[3].items.size(), 15u);  // child 2: x < 500, y < 500
  // Closed intervals: a point query finds the boxes holding the point, edges included.
  EXPECT_EQ(found(*surface, {25, 25, 25, 25}), (std::vector<std::uint64_t>{16}));
  EXPECT_EQ(found(*surface, {500, 10, 500, 10}), (std::vector<std::uint64_t>{7}));
}

TEST(ContactSurface, ANodeAtDepthThirtyTwoNeverSplits) {
  // On a 1 x 1 sheet every point box goes to child 0 until the depth stops the splitting.
  std::vector<ContactBox> boxes(40, ContactBox{0, 0, 0, 0});
  ContactBudget budget;
  auto surface = ContactSurface::create(1, 1, &boxes, budget);
  ASSERT_TRUE(surface.has_value());
  for (std::uint64_t i = 0; i < boxes.size(); ++i) ASSERT_TRUE(surface->insert(i, budget).has_value());
  EXPECT_EQ(surface->nodes().size(), 1u + 4u * 32u);
  EXPECT_EQ(surface->nodes().back().depth, 32);
  std::uint64_t deepest = 0;
  for (const auto& node : surface->nodes()) {
    if (node.depth == 32) deepest += node.items.size();
  }
  EXPECT_EQ(deepest, 40u);
  EXPECT_EQ(found(*surface, {0, 0, 0, 0}).size(), 40u);
}

// Rows of short wires across the centre lines, long ones, tall ones, coincident points and
// boxes past the sheet: every query answers the same boxes in the same order with the query
// grid as the tree alone does, also when the visit stops early.
TEST(ContactSurface, TheQueryGridAnswersInTheTreesOrder) {
  std::vector<ContactBox> boxes;
  std::uint64_t seed = 12345;
  const auto next = [&](std::int64_t range) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::int64_t>((seed >> 33) % static_cast<std::uint64_t>(range));
  };
  for (int row = 0; row < 40; ++row) {
    for (int k = 0; k < 30; ++k) boxes.push_back({k * 34 + 10, row * 25, k * 34 + 40, row * 25});
  }
  for (int i = 0; i < 300; ++i) {
    const std::int64_t x = next(1100) - 50, y = next(1100) - 50;
    switch (i % 4) {
      case 0: boxes.push_back({x, y, x + next(900), y}); break;
      case 1: boxes.push_back({x, y, x, y + next(600)}); break;
      case 2: boxes.push_back({x, y, x + next(60), y + next(60)}); break;
      default: boxes.push_back({500, 500, 500, 500}); break;
    }
  }
  ContactBudget budget;
  auto tree = ContactSurface::create(1000, 1000, &boxes, budget);
  auto gridded = ContactSurface::create(1000, 1000, &boxes, budget);
  ASSERT_TRUE(tree.has_value() && gridded.has_value());
  for (std::uint64_t i = 0; i < boxes.size(); ++i) {
    ASSERT_TRUE(tree->insert(i, budget).has_value());
    ASSERT_TRUE(gridded->insert(i, budget).has_value());
  }
  gridded->build_query_grid();
  ASSERT_TRUE(gridded->has_query_grid());
  std::vector<ContactBox> queries{{500, 500, 500, 500}, {-100, -100, 1200, 1200}, {0, 0, 0, 0}, {2000, 2000, 2100, 2100}};
  for (int i = 0; i < 400; ++i) {
    const std::int64_t x = next(1200) - 100, y = next(1200) - 100, grow = i % 3 == 0 ? next(150) : 0;
    queries.push_back({x - grow, y - grow, x + grow, y + grow});
  }
  for (int row = 0; row < 40; ++row) queries.push_back({500, row * 25, 500, row * 25});
  std::uint64_t hits = 0;
  for (const ContactBox& q : queries) {
    const auto expected = found(*tree, q);
    ASSERT_EQ(found(*gridded, q), expected) << q.min_x << "," << q.min_y << " " << q.max_x << "," << q.max_y;
    hits += expected.size();
    if (expected.size() < 2) continue;
    std::vector<std::uint64_t> first_two;
    gridded->query(q, [&](std::uint64_t k) {
      first_two.push_back(k);
      return first_two.size() < 2;
    });
    EXPECT_EQ(first_two, (std::vector<std::uint64_t>{expected[0], expected[1]}));
  }
  EXPECT_GT(hits, queries.size());
  // An insert drops the grid; the tree still answers.
  boxes.push_back({5, 5, 5, 5});
  ASSERT_TRUE(gridded->insert(boxes.size() - 1, budget).has_value());
  EXPECT_FALSE(gridded->has_query_grid());
  const auto at_five = found(*gridded, {5, 5, 5, 5});
  EXPECT_NE(std::find(at_five.begin(), at_five.end(), boxes.size() - 1), at_five.end());
}

TEST(ContactBudget, ListsDoubleWhileTheHeadroomAllowsThenGrowExactly) {
  ContactBudget budget{0, 1000};
  BudgetedList<int, 100> list;
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(list.push(i, budget).has_value());
  EXPECT_EQ(list.capacity, 4u);
  EXPECT_EQ(budget.used, 400u);
  // Doubling to 8 would take 800 of the 600 left: grow by one.
  ASSERT_TRUE(list.push(4, budget).has_value());
  EXPECT_EQ(list.capacity, 5u);
  EXPECT_EQ(budget.used, 500u);
  // The new allocation of 600 counts before the old 500 is credited: refused, nothing changed.
  auto refused = list.push(5, budget);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(std::get<SourceRenderError::Limit>(refused.error().kind).reason, "canonical_byte_limit");
  EXPECT_EQ(list.size(), 5u);
  EXPECT_EQ(list.capacity, 5u);
  EXPECT_EQ(budget.used, 500u);
}

// A surface over the boxes built on the budget; false when a charge is refused.
bool build_surface_on(ContactBudget& budget, const std::vector<ContactBox>& boxes) {
  auto surface = ContactSurface::create(1000, 1000, &boxes, budget);
  if (!surface) return false;
  for (std::uint64_t i = 0; i < boxes.size(); ++i) {
    if (!surface->insert(i, budget)) return false;
  }
  return true;
}

// A step that needs a structure an earlier step built charges what building it again would:
// at every limit, from far above what it needs down to where lists grow exactly and the build is
// refused, the charge made again passes exactly when a build passes and leaves the budget where
// the build leaves it. So does it after a first build that itself grew exactly near its limit.
TEST(BuildCharge, ChargingAgainPassesAndCostsExactlyAsBuildingAgain) {
  std::vector<ContactBox> boxes;
  for (int i = 0; i < 60; ++i) boxes.push_back({(i % 12) * 80, (i / 12) * 150, (i % 12) * 80 + 40, (i / 12) * 150});
  ContactBudget probe;
  ASSERT_TRUE(build_surface_on(probe, boxes));
  std::uint64_t refused = 0, least = probe.used * 4;
  while (least - refused > 1) {
    ContactBudget b{0, refused + (least - refused) / 2};
    (build_surface_on(b, boxes) ? least : refused) = b.limit;
  }
  ASSERT_LT(least, probe.high_water);  // the least budget makes the first build grow exactly
  for (const std::uint64_t first_limit : {kContactByteLimit, least}) {
    ContactBudget first{0, first_limit};
    BuildCharge record = BuildCharge::begin(first);
    ASSERT_TRUE(build_surface_on(first, boxes));
    record.end(first);
    const std::uint64_t start = first.used + 100;
    std::uint64_t charged_again = 0, built_again = 0;
    for (std::uint64_t limit = start; limit <= start + (record.high_water - record.start) + 64; ++limit) {
      ContactBudget built{start, limit}, charged{start, limit};
      const bool build_passes = build_surface_on(built, boxes);
      bool charge_passes = record.charge_again(charged);
      if (charge_passes) {
        ++charged_again;
      } else {
        ++built_again;
        ASSERT_EQ(charged.used, start) << limit;
        charge_passes = build_surface_on(charged, boxes);
      }
      ASSERT_EQ(charge_passes, build_passes) << first_limit << " " << limit;
      if (build_passes) {
        ASSERT_EQ(charged.used, built.used) << first_limit << " " << limit;
      }
    }
    EXPECT_GT(charged_again, 0u);
    EXPECT_GT(built_again, 0u);
  }
}

TEST(ContactBudget, HashTablesAreChargedByTheirBucketLayout) {
  EXPECT_EQ(hash_table_allocation_bytes(1, 40), 4u * 40 + 4 + 16);
  EXPECT_EQ(hash_table_allocation_bytes(7, 40), 8u * 40 + 8 + 16);
  EXPECT_EQ(hash_table_allocation_bytes(14, 40), 16u * 40 + 16 + 16);
  EXPECT_EQ(hash_table_allocation_bytes(15, 40), 32u * 40 + 32 + 16);  // 15 * 8 / 7 = 17 -> 32
  EXPECT_EQ(hash_table_allocation_bytes(3, 10), 48u + 4 + 16);          // 4 * 10 rounded up to 48
  EXPECT_FALSE(hash_table_allocation_bytes(std::uint64_t{1} << 61, 40).has_value());
  ContactBudget budget;
  HashCharge table(40);
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(table.reserve_one(budget).has_value());
    table.inserted();
  }
  // Eight entries outgrow the 8 buckets that hold 7: 16 buckets, and the old 8 are credited.
  EXPECT_EQ(budget.used, *hash_table_allocation_bytes(8, 40));
  ASSERT_TRUE(table.release(budget).has_value());
  EXPECT_EQ(budget.used, 0u);
}

TEST(ContactPointIndex, AKeyRecordedTwiceCountsOnceAndKeepsItsWidth) {
  ContactBudget budget;
  ContactPointIndex index;
  ASSERT_TRUE(index.insert(5, 5, {0, 1, 3}, 1, 2, budget).has_value());
  ASSERT_TRUE(index.insert(5, 5, {0, 1, 3}, 1, 9, budget).has_value());
  ASSERT_TRUE(index.insert(5, 5, {0, 1, 3}, 0, 1, budget).has_value());
  ASSERT_TRUE(index.insert(7, 5, {1, 2, 3}, 1, 1, budget).has_value());
  HashCharge charge(40);
  auto sites = collapse_point_index(std::move(index), charge, budget);
  ASSERT_TRUE(sites.has_value());
  ASSERT_EQ(sites->size(), 2u);
  EXPECT_EQ(sites->at({5, 5}), (JunctionSite{2, 2, false}));
  EXPECT_EQ(sites->at({7, 5}), (JunctionSite{1, 1, false}));
}

TEST(ContactPointIndex, SitesComeInPointOrderWhateverTheOrderOfInserts) {
  struct Insert {
    std::int64_t x, y;
    SegmentIdentity segment;
    std::uint8_t mark;
    std::uint64_t width;
  };
  // Points of equal x, a point past the others at each end, and one point met by six keys (its
  // own key table outgrows its first buckets), one of them recorded twice.
  const std::vector<Insert> inserts{
      {5, 9, {0, 1, 3}, 1, 1},  {5, 1, {0, 1, 4}, 1, 0},  {-3, 7, {1, 2, 3}, 1, 2}, {5, 9, {0, 1, 4}, 1, 3},
      {5, 9, {0, 1, 4}, 0, 0},  {5, 9, {0, 1, 3}, 1, 2},  {5, 9, {2, 3, 9}, 1, 0},  {5, 9, {2, 3, 9}, 0, 0},
      {5, 9, {0, 2, 9}, 1, 2},  {-9, 9, {0, 1, 8}, 1, 0}, {9, -9, {0, 1, 8}, 1, 0}, {5, 5, {0, 1, 3}, 0, 1},
  };
  const JunctionMap expected{{{-9, 9}, {0, 1, false}}, {{-3, 7}, {2, 1, false}}, {{5, 1}, {0, 1, false}},
                             {{5, 5}, {1, 1, false}},  {{5, 9}, {3, 6, false}},  {{9, -9}, {0, 1, false}}};
  std::vector<std::uint64_t> used;
  for (const bool reversed : {false, true}) {
    ContactBudget budget;
    ContactPointIndex index;
    for (std::size_t k = 0; k < inserts.size(); ++k) {
      const Insert& i = inserts[reversed ? inserts.size() - 1 - k : k];
      ASSERT_TRUE(index.insert(i.x, i.y, i.segment, i.mark, i.width, budget).has_value());
    }
    HashCharge charge(40);
    auto sites = collapse_point_index(std::move(index), charge, budget);
    ASSERT_TRUE(sites.has_value());
    EXPECT_EQ(*sites, expected) << reversed;
    used.push_back(budget.used);
  }
  // What is charged depends on how many points and keys there are, not on their order.
  EXPECT_EQ(used[0], used[1]);
  EXPECT_GT(used[0], 0u);
}

TEST(ContactPointIndex, NumberedSitesAnswerAndChargeAsPointsNamedByValue) {
  struct Insert {
    std::int64_t x, y;
    SegmentIdentity segment;
    std::uint8_t mark;
    std::uint64_t width;
  };
  // Two points met again and again, and one point (5, 5) that is no numbered site.
  const std::vector<Insert> inserts{{0, 0, {0, 1, 3}, 1, 1}, {9, 0, {0, 1, 3}, 1, 2}, {0, 0, {0, 1, 3}, 1, 5},
                                    {0, 0, {0, 1, 3}, 0, 3}, {5, 5, {1, 2, 4}, 0, 1}, {9, 0, {2, 3, 4}, 1, 7},
                                    {0, 0, {2, 3, 4}, 1, 1}, {5, 5, {1, 2, 4}, 0, 9}};
  const auto site_of = [](const Insert& i) -> std::optional<std::uint32_t> {
    if (i.x == 0) return 1;
    if (i.x == 9) return 0;
    return std::nullopt;
  };
  ContactBudget by_value, by_site;
  ContactPointIndex plain, numbered;
  ASSERT_TRUE(numbered.use_sites(2));
  for (const Insert& i : inserts) {
    ASSERT_TRUE(plain.insert(i.x, i.y, i.segment, i.mark, i.width, by_value).has_value());
    const auto site = site_of(i);
    ASSERT_TRUE((site ? numbered.insert_at_site(*site, i.x, i.y, i.segment, i.mark, i.width, by_site)
                      : numbered.insert(i.x, i.y, i.segment, i.mark, i.width, by_site))
                    .has_value());
  }
  EXPECT_EQ(by_site.used, by_value.used);
  EXPECT_FALSE(numbered.insert_at_site(2, 1, 1, {0, 1, 3}, 1, 1, by_site).has_value());
  HashCharge plain_charge(40), numbered_charge(40);
  auto expected = collapse_point_index(std::move(plain), plain_charge, by_value);
  auto sites = collapse_point_index(std::move(numbered), numbered_charge, by_site);
  ASSERT_TRUE(expected.has_value() && sites.has_value());
  EXPECT_EQ(*sites, *expected);
  EXPECT_EQ(*sites, (JunctionMap{{{0, 0}, {3, 3, false}}, {{5, 5}, {1, 1, false}}, {{9, 0}, {7, 2, false}}}));
}

TEST(ContactPointIndex, CountsEachKeyOnceAtAPointMetByManyKeys) {
  // Thirty keys at one point, each recorded again after every later one came, so that repeats
  // are met both while the point lists its keys and after it has outgrown the list; a second
  // point meets the same segments. The charge is that of thirty fresh keys at one point and
  // three at the other, entered once each.
  ContactBudget budget, fresh_only;
  ContactPointIndex index, once;
  for (std::uint64_t k = 0; k < 30; ++k) {
    const SegmentIdentity segment{k % 3, k % 3 + 1, 100 + k / 3};
    ASSERT_TRUE(index.insert(0, 0, segment, k % 2, k, budget).has_value());
    ASSERT_TRUE(once.insert(0, 0, segment, k % 2, k, fresh_only).has_value());
    for (std::uint64_t j = 0; j <= k; ++j) {
      ASSERT_TRUE(index.insert(0, 0, {j % 3, j % 3 + 1, 100 + j / 3}, j % 2, 99, budget).has_value());
    }
    if (k < 3) {
      ASSERT_TRUE(index.insert(7, 7, segment, k % 2, 1, budget).has_value());
      ASSERT_TRUE(once.insert(7, 7, segment, k % 2, 1, fresh_only).has_value());
    }
  }
  EXPECT_EQ(budget.used, fresh_only.used);
  HashCharge charge(40);
  auto sites = collapse_point_index(std::move(index), charge, budget);
  ASSERT_TRUE(sites.has_value());
  EXPECT_EQ(*sites, (JunctionMap{{{0, 0}, {29, 30, false}}, {{7, 7}, {1, 3, false}}}));
}

TEST(ContactPath, ClaimsCornersInsidePiecesAndSinglePoints) {
  ContactBudget budget;
  const ContactOwner wire = ContactOwner::of_slot(ContactOwner::kWire, 4);
  const std::vector<ContactPoint> points{{0, 0}, {100, 0}, {100, 100}};
  auto path = ContactPath::from_points(wire, points, budget);
  ASSERT_TRUE(path.has_value());
  const ContactIdentity a{0, 0, 10}, b{0, 0, 11}, d{0, 0, 12};
  EXPECT_TRUE(*path->claim_at_point(100, 0, a, budget));
  // The claimed corner again: a second vertex before it, same flag.
  EXPECT_TRUE(*path->claim_at_point(100, 0, b, budget));
  ASSERT_EQ(path->vertices.size(), 4u);
  EXPECT_EQ(path->vertices.items[1].identity, b);
  EXPECT_EQ(path->vertices.items[2].identity, a);
  // Inside a piece: an on-segment vertex.
  EXPECT_TRUE(*path->claim_at_point(100, 50, d, budget));
  const auto& inserted = *std::find_if(path->vertices.items.begin(), path->vertices.items.end(),
                                       [&](const ContactVertex& v) { return v.identity == d; });
  EXPECT_EQ(inserted.on_segment, 1);
  EXPECT_FALSE(*path->claim_at_point(50, 50, d, budget));
  auto pieces = path->segments(budget);
  ASSERT_TRUE(pieces.has_value());
  EXPECT_EQ(pieces->size(), 2u);  // the on-segment vertex and the repeated corner add none
  auto regular = path->claim_regular_junction(0, 0, 0, a);
  EXPECT_TRUE(regular.has_value());
  EXPECT_FALSE(path->claim_regular_junction(0, 0, 0, b).has_value());  // claimed already

  auto single = ContactPath::make_single_point(ContactOwner::pair(a, b), 7, 7, budget);
  ASSERT_TRUE(single.has_value());
  EXPECT_TRUE(*single->claim_at_point(7, 7, a, budget));
  EXPECT_TRUE(*single->claim_at_point(7, 7, b, budget));
  ASSERT_EQ(single->vertices.size(), 3u);
  EXPECT_EQ(single->vertices.items[0].identity.tag, ContactIdentity::kUnclaimed);
  EXPECT_TRUE(single->segments(budget)->empty());

  EXPECT_EQ(std::get<SourceRenderError::InvalidSource>(
                ContactPath::from_points(ContactOwner::of_slot(ContactOwner::kNetLabel, 1), points, budget).error().kind)
                .reason,
            "native physical kind differs");
}

TEST(ContactPath, PiecesAppendedToASharedListChargeAndReadAsTheirOwnList) {
  // Five corners, one of them repeated (no piece) and a claimed point inside a piece (no corner).
  ContactBudget setup;
  const std::vector<ContactPoint> points{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 30}};
  auto path = ContactPath::from_points(ContactOwner::of_slot(ContactOwner::kWire, 3), points, setup);
  ASSERT_TRUE(path.has_value());
  ASSERT_TRUE(*path->claim_at_point(15, 10, ContactIdentity{0, 0, 9}, setup));
  ContactBudget open;
  auto own = path->segments(open);
  ASSERT_TRUE(own.has_value());
  ASSERT_EQ(own->size(), 4u);
  // Every limit from nothing to room for doubling at each step: the shared list is refused
  // exactly where the path's own list is, and otherwise leaves the budget where it does.
  for (std::uint64_t limit = 0; limit <= 2 * open.used; limit += 56) {
    ContactBudget a{.used = 0, .limit = limit}, b{.used = 0, .limit = limit};
    auto list = path->segments(a);
    std::vector<ContactSegment> shared(2);  // rows of an earlier connection
    auto appended = path->append_segments(shared, b);
    ASSERT_EQ(list.has_value(), appended.has_value()) << limit;
    if (!list) continue;
    EXPECT_EQ(a.used, b.used) << limit;
    ASSERT_EQ(shared.size(), 2 + list->size());
    for (std::size_t k = 0; k < list->size(); ++k) {
      const ContactSegment& x = list->items[k];
      const ContactSegment& y = shared[2 + k];
      EXPECT_EQ(std::tuple(x.ordinal, x.from_sequence, x.to_sequence, x.from_x, x.from_y, x.to_x, x.to_y),
                std::tuple(y.ordinal, y.from_sequence, y.to_sequence, y.from_x, y.from_y, y.to_x, y.to_y));
    }
    EXPECT_EQ(shared[2].ordinal, 1u);  // numbered within the path, not the list
  }
}

}  // namespace
}  // namespace norvex::schematic::source_contacts
