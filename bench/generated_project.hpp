#pragma once

// Generated hierarchical projects written to a temporary folder: a tree of sheets, each placing
// up to four child sheets through symbols whose entries meet the child's ports, with chains of
// parts joined by wires and labels, power ports on every part and a two-part component; on the
// top sheet, free net labels beside signal harness lines and an annotation file naming its
// parts; the last sheet placed as a repeated channel. Benchmarks that compare what different
// commands do with one design share it, so that they read the same files.

#include <compare>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"

namespace norvex::bench {

// What a generated project holds: its number of sheets, the parts on each, and on the top
// sheet only, free net labels and signal harness lines beside the parts; `annotated` writes an
// annotation file naming every part of the top sheet; `channels` above zero places the last
// sheet (a leaf of the tree) that many times through one symbol named REPEAT(CH,1,channels).
struct Shape {
  int sheets = 0;
  int parts = 0;
  int labels = 0;
  int lines = 0;
  bool annotated = false;
  int channels = 0;
  // The shapes that stress one index each: every power port named GND (one net of a pin per
  // part), every free label of the top sheet given one name (placed 10 apart in rows of 1,000),
  // and on the top sheet a bus of this many members under the label and port D[0..n-1].
  bool one_power_net = false;
  bool same_name_labels = false;
  int bus_members = 0;
  // Every sheet at the top of a flat project (HierarchyMode 1): no symbol places another and no
  // sheet carries the ports IN and OUT, so each sheet's labelled chain is a net of its own.
  bool flat = false;
  // Every component carries a Comment parameter beside its designator, as placed parts of real
  // sheets do, so that the drawing road paints the pages (a part without one is refused there).
  // The compile benches keep their projects without it.
  bool commented = false;
  auto operator<=>(const Shape&) const = default;
};

// A project of the shape's sheets in a tree: sheet k > 0 is placed by sheet (k - 1) / 4. The
// project file is Board.PrjPcb; the top sheet is Top.SchDoc, sheet k > 0 is S<k>.SchDoc; each
// sheet's header holds its own UniqueID D<k>, as real files do.
struct GeneratedProject {
  explicit GeneratedProject(const Shape& shape);

  norvex::testing::ScopedTempDir dir;
  std::filesystem::path root;
  // Every sheet file of the project, in the project's document order.
  std::vector<std::filesystem::path> sheets;
  std::uint64_t bytes = 0;

 private:
  void write(const std::filesystem::path& path, const std::string& text);
};

// The project of a shape, written the first time it is asked for and kept for the rest of the
// run.
const GeneratedProject& generated_project(const Shape& shape);

}  // namespace norvex::bench
