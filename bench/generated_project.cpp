#include "generated_project.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <utility>

#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::bench {

namespace {

namespace fs = std::filesystem;
using norvex::sch::schdoc::testing::compound_file;
using norvex::sch::schdoc::testing::kSheet;
using norvex::sch::schdoc::testing::warehouse;

constexpr int kChildrenPerSheet = 4;

std::string num(std::int64_t n) { return std::to_string(n); }

std::string wire(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, const std::string& id) {
  return "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=" + num(x1) + "|Y1=" + num(y1) + "|X2=" + num(x2) +
         "|Y2=" + num(y2) + "|UniqueID=" + id;
}

std::string label(const std::string& text, std::int64_t x, std::int64_t y, const std::string& id) {
  return "|RECORD=25|OwnerIndex=0|Text=" + text + "|Location.X=" + num(x) + "|Location.Y=" + num(y) + "|UniqueID=" + id;
}

std::string power(const std::string& text, std::int64_t x, std::int64_t y, const std::string& id) {
  return "|RECORD=17|OwnerIndex=0|Text=" + text + "|Location.X=" + num(x) + "|Location.Y=" + num(y) + "|UniqueID=" + id;
}

std::string harness_line(std::int64_t x1, std::int64_t x2, std::int64_t y, const std::string& id) {
  return "|RECORD=218|OwnerIndex=0|LocationCount=2|X1=" + num(x1) + "|Y1=" + num(y) + "|X2=" + num(x2) +
         "|Y2=" + num(y) + "|UniqueID=" + id;
}

std::string sheet_file(int sheet) { return sheet == 0 ? "Top.SchDoc" : "S" + num(sheet) + ".SchDoc"; }

// Free labels in rows of 100, 100 apart, right of the parts; ten harness lines per row of
// labels, 900 long: the first of each ten runs through its row's labels, the other nine between
// two rows, so a tenth of the labels sit on a harness and every label has lines near it.
void add_labels_and_lines(const Shape& shape, std::vector<std::string>& records) {
  constexpr std::int64_t kLeft = 20000;
  for (int i = 0; i < shape.labels; ++i) {
    if (shape.same_name_labels) {
      records.push_back(label("SAME", kLeft + (i % 1000) * 10, (i / 1000) * 10, "FL" + num(i)));
    } else {
      records.push_back(label("F" + num(i), kLeft + (i % 100) * 100, (i / 100) * 100, "FL" + num(i)));
    }
  }
  if (shape.bus_members > 0) {
    const std::string name = "D[0.." + num(shape.bus_members - 1) + "]";
    records.push_back("|RECORD=26|OwnerIndex=0|LocationCount=2|X1=" + num(kLeft) + "|Y1=-2000|X2=" + num(kLeft + 1000) +
                      "|Y2=-2000|UniqueID=BUS");
    records.push_back(label(name, kLeft + 500, -2000, "BUSL"));
    records.push_back("|RECORD=18|OwnerIndex=0|Name=" + name + "|Location.X=" + num(kLeft + 1000) +
                      "|Location.Y=-2000|Width=30|UniqueID=BUSP");
  }
  for (int k = 0; k < shape.lines; ++k) {
    const std::int64_t column = k % 10;
    const std::int64_t y = (k / 10) * 100 + (column == 0 ? 0 : 50);
    records.push_back(harness_line(kLeft + column * 1000, kLeft + column * 1000 + 900, y, "H" + num(k)));
  }
}

// The name of the symbol that places a child sheet: the repeated channel's, or the sheet's own.
std::string symbol_name(const Shape& shape, int child) {
  if (shape.channels > 0 && child == shape.sheets - 1) return "REPEAT(CH,1," + num(shape.channels) + ")";
  return "Sheet" + num(child);
}

// The records of one sheet after its sheet record (which is record 0, so the first record
// here is owner index 1). Parts sit in rows of up to 100, pin B of each wired to pin A of the
// next in its row under the label N<i>; the first row starts at port IN and ends at port OUT.
// Each child symbol's entry IN meets label N<j> and its entry OUT label N<j+1>, so the
// child's chain joins the parent's. Coordinates stay within the 16-bit range of the fields
// (rows 300 apart hold 10k parts).
std::vector<std::string> sheet_records(const Shape& shape, int sheet, const std::vector<int>& children) {
  constexpr int kRow = 100;
  const int parts = shape.parts;
  std::vector<std::string> records;
  const auto add = [&](std::string record) {
    records.push_back(std::move(record));
    return static_cast<std::int64_t>(records.size());  // its owner index
  };
  for (int i = 0; i < parts; ++i) {
    const std::int64_t x = (i % kRow) * 100;
    const std::int64_t y = (i / kRow) * 300;
    const std::string part = num(i);
    const std::string at = "|Location.Y=" + num(y);
    const std::int64_t owner = add("|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=C" + part +
                                   "|Location.X=" + num(x) + at);
    const std::string own = "|OwnerIndex=" + num(owner);
    add("|RECORD=34" + own + "|Name=Designator|Text=R" + num(sheet) + "_" + part);
    if (shape.commented) add("|RECORD=41" + own + "|Name=Comment|Text=10k");
    add("|RECORD=2" + own + "|OwnerPartId=1|Designator=1|Name=A|Location.X=" + num(x) + at + "|UniqueID=A" + part);
    add("|RECORD=2" + own + "|OwnerPartId=1|Designator=2|Name=B|Location.X=" + num(x + 50) + at + "|UniqueID=B" + part);
    add("|RECORD=2" + own + "|OwnerPartId=1|Designator=3|Name=P|Location.X=" + num(x + 25) +
        "|Location.Y=" + num(y - 50) + "|UniqueID=P" + part);
    add(power(i % 2 == 0 || shape.one_power_net ? "GND" : "VCC", x + 25, y - 50, "PW" + part));
    if ((i + 1) % kRow != 0 && i + 1 < parts) {
      add(wire(x + 50, y, x + 100, y, "W" + part));
      add(label("N" + part, x + 75, y, "L" + part));
    }
  }
  const std::int64_t end = (std::min(parts, kRow) - 1) * 100 + 50;
  if (!shape.flat) {
    add(wire(-100, 0, 0, 0, "WIN"));
    add("|RECORD=18|OwnerIndex=0|Name=IN|Location.X=-130|Location.Y=0|Width=30|UniqueID=PORTIN");
    add(wire(end, 0, end + 50, 0, "WOUT"));
    add("|RECORD=18|OwnerIndex=0|Name=OUT|Location.X=" + num(end + 50) + "|Location.Y=0|Width=30|UniqueID=PORTOUT");
  }
  // A component of two parts placed apart, each part with its own pin on ground.
  for (int part = 1; part <= 2; ++part) {
    const std::int64_t x = (part - 1) * 200;
    const std::int64_t owner = add("|RECORD=1|OwnerIndex=0|PartCount=3|CurrentPartId=" + num(part) + "|UniqueID=U" +
                                   num(part) + "|Location.X=" + num(x) + "|Location.Y=-500");
    const std::string own = "|OwnerIndex=" + num(owner);
    add("|RECORD=34" + own + "|Name=Designator|Text=U" + num(sheet));
    if (shape.commented) add("|RECORD=41" + own + "|Name=Comment|Text=Buffer");
    add("|RECORD=2" + own + "|OwnerPartId=" + num(part) + "|Designator=" + num(part) + "|Name=G|Location.X=" + num(x) +
        "|Location.Y=-500|UniqueID=UP" + num(part));
    add(power("GND", x, -500, "UG" + num(part)));
  }
  for (std::size_t j = 0; j < children.size(); ++j) {
    const std::int64_t x = 1000 + static_cast<std::int64_t>(j) * 300;
    const std::string id = num(static_cast<std::int64_t>(j));
    const std::int64_t owner =
        add("|RECORD=15|OwnerIndex=0|Location.X=" + num(x) + "|Location.Y=-1000|XSize=100|YSize=80|UniqueID=SYM" + id);
    const std::string own = "|OwnerIndex=" + num(owner);
    add("|RECORD=32" + own + "|Text=" + symbol_name(shape, children[j]));
    add("|RECORD=33" + own + "|Text=" + sheet_file(children[j]));
    add("|RECORD=16" + own + "|Name=IN|Side=0|DistanceFromTop=2|UniqueID=EIN" + id);
    add("|RECORD=16" + own + "|Name=OUT|Side=1|DistanceFromTop=4|UniqueID=EOUT" + id);
    add(wire(x - 50, -1020, x, -1020, "WEIN" + id));
    add(label("N" + id, x - 50, -1020, "LEIN" + id));
    add(wire(x + 100, -1040, x + 150, -1040, "WEOUT" + id));
    add(label("N" + num(static_cast<std::int64_t>(j) + 1), x + 150, -1040, "LEOUT" + id));
  }
  return records;
}

// One designator record for each part C<i> of the top sheet, renaming R0_<i> to A<i>.
std::string annotation(int parts) {
  std::string text = "[DesignatorManager]\r\n";
  for (int i = 0; i < parts; ++i) {
    const std::string n = num(i + 1);
    text += "LogicalDesignator" + n + "=R0_" + num(i) + "\r\nDocumentName" + n + "=Top.SchDoc\r\nUniqueId" + n +
            "=\\C" + num(i) + "\r\nPhysicalDesignator" + n + "=A" + num(i) + "\r\n";
  }
  return text;
}

}  // namespace

GeneratedProject::GeneratedProject(const Shape& shape) {
  root = dir.path();
  const int count = shape.sheets;
  std::vector<std::vector<int>> children(static_cast<std::size_t>(count));
  if (!shape.flat) {
    for (int k = 1; k < count; ++k) children[static_cast<std::size_t>((k - 1) / kChildrenPerSheet)].push_back(k);
  }
  std::string project = shape.flat ? "[Design]\r\nHierarchyMode=1\r\n" : "[Design]\r\nHierarchyMode=2\r\n";
  for (int k = 0; k < count; ++k) {
    project += "[Document" + num(k + 1) + "]\r\nDocumentPath=" + sheet_file(k) + "\r\n";
    std::vector<std::string> records{std::string(kSheet)};
    for (std::string& record : sheet_records(shape, k, children[static_cast<std::size_t>(k)])) {
      records.push_back(std::move(record));
    }
    if (k == 0) add_labels_and_lines(shape, records);
    sheets.push_back(root / sheet_file(k));
    write(sheets.back(), compound_file({{"FileHeader", warehouse(records, "|UniqueID=D" + num(k))}}));
  }
  write(root / "Board.PrjPcb", project);
  if (shape.annotated) write(root / "Board.Annotation", annotation(shape.parts));
}

void GeneratedProject::write(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) std::abort();
  bytes += text.size();
}

const GeneratedProject& generated_project(const Shape& shape) {
  static std::map<Shape, std::unique_ptr<GeneratedProject>> projects;
  std::unique_ptr<GeneratedProject>& held = projects[shape];
  if (!held) held = std::make_unique<GeneratedProject>(shape);
  return *held;
}

}  // namespace norvex::bench
