#!/usr/bin/env python3
"""Runs scripts/batch-names on small made-up batches and checks what it decides.

Each case lays out sources and the batches that include them (as CMake writes them), runs the
check on the folder and expects the exit status and, for a failure, the names it reports.
"""
import pathlib
import subprocess
import sys
import tempfile

script = pathlib.Path(__file__).resolve().parent / "batch-names"

OVERLOADING_ID = {
    "closure.cpp": "namespace app::net {\nnamespace {\nint id(std::int32_t value) { return value; }\n}  // namespace\n}\n",
    "graph.cpp": "namespace app::net {\nnamespace {\n"
                 "Path id(std::initializer_list<std::string_view> parts) { return Path{parts}; }\n"
                 "}  // namespace\n}\n",
}

# A source's using-directive nominates a namespace holding a `testing` namespace of its own; a
# later source of the batch means its enclosing namespace's `testing`, which then meets that one.
DIRECTIVE_BRINGS_TESTING = {
    "paint_testing.hpp": "namespace app::paint::testing {\nstruct Probe {};\n}\n",
    "page_testing.hpp": "namespace app::testing {\nstruct Page {};\n}\n",
    "sink.cpp": '#include "paint_testing.hpp"\nnamespace app {\nnamespace {\nusing namespace paint;\n'
                "TEST(Sink, Probes) {\n  testing::Probe probe;\n}\n}\n}\n",
    "mask.cpp": '#include "page_testing.hpp"\nnamespace app {\nnamespace {\n'
                "TEST(Mask, Draws) {\n  testing::Page page;\n}\n}\n}\n",
    "stroke.cpp": '#include "page_testing.hpp"\nnamespace app::stroke {\nnamespace testing {\nstruct Pen {};\n}\n'
                  "namespace {\nTEST(Stroke, Pens) {\n  testing::Pen pen;\n}\n}\n}\n",
}

CASES = [
    ("a using-directive bringing a namespace a later source names fails", DIRECTIVE_BRINGS_TESTING,
     [["sink.cpp", "mask.cpp"]], 1,
     ["using-directive 'paint' in app brings namespace 'app::paint::testing', which clashes with",
      "mask.cpp:5: 'testing::' in app"]),
    ("the directive after that source, a nearer namespace of the name, or another batch pass",
     DIRECTIVE_BRINGS_TESTING, [["mask.cpp", "sink.cpp"], ["sink.cpp", "stroke.cpp"]], 0, []),
    ("a namespace alias meets a later source's name and another alias of that name",
     {"a.cpp": "namespace app {\nnamespace {\nnamespace testing = ::testing;\nnamespace fs = std::filesystem;\n}\n}\n",
      "b.cpp": "namespace app::view {\nnamespace {\nTEST(View, Pages) {\n  testing::Page page;\n}\n}\n}\n",
      "c.cpp": "namespace app {\nnamespace {\nnamespace fs = std::filesystem;\nnamespace testing = app::testing;\n"
               "TEST(C, Runs) {\n  fs::path p;\n}\n}\n}\n"},
     [["a.cpp", "b.cpp", "c.cpp"]], 2,
     ["namespace alias 'testing = ::testing' in app clashes with", "b.cpp:4: 'testing::' in app::view",
      "namespace alias 'testing = ::testing' in app clashes with", "namespace alias 'testing = ::app::testing'"]),

    # name, sources {file: text}, batches [[files]], pairs reported (none: passes), texts the report holds
    ("two files overloading one file-local function fail", OVERLOADING_ID, [["closure.cpp", "graph.cpp"]], 1,
     ["'id(std :: int32_t)' in app::net overloads", "'id(std :: initializer_list < std :: string_view >)'"]),
    ("the same two files in separate batches pass", OVERLOADING_ID, [["closure.cpp"], ["graph.cpp"]], 0, []),
    ("static functions outside an anonymous namespace count too",
     {"a.cpp": "namespace app {\nstatic int pad(int width) { return width; }\n}\n",
      "b.cpp": "namespace app {\nstatic std::string pad(std::string_view text, char fill = ' ') { return {}; }\n}\n"},
     [["a.cpp", "b.cpp"]], 1, ["'pad(int)' in app overloads", "'pad(std :: string_view, char)'"]),
    ("same-named types, one namespace inside the other, fail",
     {"a.cpp": "namespace app {\nnamespace {\nstruct Fixture { int a; };\n}\n}\n",
      "b.cpp": "namespace app::sub {\nnamespace {\nclass Fixture final : public Base {\n public:\n  void run();\n};\n}\n}\n"},
     [["a.cpp", "b.cpp"]], 1, ["type 'Fixture' in app clashes with", "type 'Fixture' in app::sub"]),
    ("same-named namespace-scope constants and aliases fail",
     {"a.cpp": "namespace app {\nconstexpr std::int32_t kMil = 10000;\nnamespace {\nusing Rows = std::vector<int>;\n}\n}\n",
      "b.cpp": "namespace app {\nconst double kMil{1e4};\nnamespace {\ntypedef std::vector<long> Rows;\n}\n}\n"},
     [["a.cpp", "b.cpp"]], 2, ["variable 'kMil' in app clashes with", "alias 'Rows = std :: vector < int >' in app clashes with"]),
    ("what has linkage, members, tests and operators pass",
     {"a.cpp": "namespace app {\nint shared(int);\nstruct Row {\n  int id(int) const;\n};\n"
               "namespace {\nbool operator==(const Row&, const Row&) { return true; }\n"
               "TEST(Rows, Compare) {\n  EXPECT_TRUE(id(1));\n}\n}\n}\n",
      "b.cpp": "namespace app {\nstd::string shared(std::string);\nint Row::id(int v) const { return v; }\n"
               "namespace {\nbool operator==(const Col&, const Col&) { return true; }\n"
               "TEST(Cols, Compare) {\n  auto id = [](std::string s) { return s; };\n}\n}\n}\n"},
     [["a.cpp", "b.cpp"]], 0, []),
    ("one name in two unrelated namespaces passes, declared then defined passes",
     {"a.cpp": "namespace app::left {\nnamespace {\nint count(int);\nint count(int n) { return n; }\n"
               "struct Cell {};\n}\n}\n",
      "b.cpp": "namespace app::right {\nnamespace {\nint count(const Cell& c) { return 1; }\nstruct Cell {};\n}\n}\n"},
     [["a.cpp", "b.cpp"]], 0, []),
    ("comments, strings and bodies do not hide or invent names",
     {"a.cpp": "namespace app {\nnamespace {\n// int hidden(int);\nconst char* kText = R\"x(namespace { int f(char); })x\";\n"
               "int walk(int n) {\n  struct Local {};\n  return n > 0 ? walk(n - 1) : 0;\n}\n}\n}\n",
      "b.cpp": "namespace app {\nnamespace {\n/* int walk(char); */\nint walk(int n, int step) { return n - step; }\n"
               "int f(int);\n}\n}\n"},
     [["a.cpp", "b.cpp"]], 1, ["'walk(int)' in app overloads"]),
]


def run_case(sources, batches):
    with tempfile.TemporaryDirectory() as scratch:
        root = pathlib.Path(scratch)
        for name, text in sources.items():
            (root / name).write_text(text)
        unity = root / "CMakeFiles" / "norvex_app.dir" / "Unity"
        unity.mkdir(parents=True)
        for index, batch in enumerate(batches):
            (unity / f"unity_{index}_cxx.cxx").write_text(
                "".join(f'/* generated */\n#include "{root / name}"\n' for name in batch))
        return subprocess.run([sys.executable, str(script), str(root)], capture_output=True, text=True)


failures = []
for name, sources, batches, pairs, reported in CASES:
    result = run_case(sources, batches)
    status = 1 if pairs else 0
    if result.returncode != status:
        failures.append(f"{name}: status {result.returncode}, expected {status}\n{result.stdout}{result.stderr}")
        continue
    missing = [text for text in reported if text not in result.stdout]
    if missing:
        failures.append(f"{name}: the report lacks {missing}\n{result.stdout}")
    if result.stdout.count(" overloads ") + result.stdout.count(" clashes with ") != pairs:
        failures.append(f"{name}: expected {pairs} pair(s)\n{result.stdout}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
