#!/usr/bin/env python3
"""Tries the include check on a small made-up component, and its coverage check on made-up units.

Usage: include_check_test.py CMAKE CXX_COMPILER

The component is built with the build's own cmake/NorvexComponent.cmake. Its library compiles,
because its one source includes what a header forgot before that header; the header alone does
not, and the check must fail naming it, then pass once the header includes what it uses. That
header is another header's lead, so it is parsed alone in that header's unit instead of its own.
The plan cases lay out headers and expect the ones given units of their own; the coverage cases
lay out headers and the units a compile database lists for the check, and expect the exit status
and the names reported.
"""
import json
import os
import pathlib
import subprocess
import sys
import tempfile

scripts = pathlib.Path(__file__).resolve().parent
module = scripts.parent / "cmake" / "NorvexComponent.cmake"
coverage = scripts / "include-check-coverage"
planner = scripts / "include_check_plan.py"

TOP = f"""cmake_minimum_required(VERSION 3.25)
project(planted LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 23)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
find_package(fmt REQUIRED)
find_package(GTest REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
enable_testing()
include({module.as_posix()})
add_subdirectory(src/planted)
norvex_include_check_targets()
"""
POINT = "#pragma once\n\nnamespace planted {\nstruct Point {\n  int x = 0;\n  int y = 0;\n};\n}  // namespace planted\n"
SEGMENT = "#pragma once\n\nnamespace planted {\nstruct Segment {\n  Point from;\n  Point to;\n};\n}  // namespace planted\n"
# Led by segment.hpp: only a standard header the precompiled header holds comes before it.
SHAPE = ('#pragma once\n\n// A closed outline.\n#include <vector>\n#include "planted/geometry/segment.hpp"\n\n'
         "namespace planted {\nstruct Shape {\n  std::vector<Segment> sides;\n};\n}  // namespace planted\n")
SOURCE = ('#include "planted/geometry/point.hpp"\n#include "planted/geometry/segment.hpp"\n\n'
          "namespace planted {\nint width(const Segment& s) { return s.to.x - s.from.x; }\n}  // namespace planted\n")


def run(command):
    # The compiler's messages in plain ASCII quotes, whatever the locale.
    return subprocess.run(command, capture_output=True, text=True, env=dict(os.environ, LC_ALL="C"))


def planted_component(cmake, compiler):
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        folder = root / "src" / "planted" / "geometry"
        folder.mkdir(parents=True)
        (root / "CMakeLists.txt").write_text(TOP)
        (root / "src" / "planted" / "CMakeLists.txt").write_text("norvex_component(planted DEPENDS fmt::fmt)\n")
        (folder / "point.hpp").write_text(POINT)
        (folder / "segment.hpp").write_text(SEGMENT)
        (folder / "shape.hpp").write_text(SHAPE)
        (folder / "segment.cpp").write_text(SOURCE)
        build = root / "build"
        configured = run([cmake, "-S", root, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Debug",
                          f"-DCMAKE_CXX_COMPILER={compiler}", "-DNORVEX_INCLUDE_CHECK=ON"])
        if configured.returncode != 0:
            return [f"the planted component does not configure:\n{configured.stdout}{configured.stderr}"]
        library = run([cmake, "--build", build, "--parallel", "2", "--target", "norvex_planted"])
        if library.returncode != 0:
            failures.append(f"the planted library should build in its batch:\n{library.stdout}")
        check = run([cmake, "--build", build, "--parallel", "2", "--target", "norvex_planted_include_check"])
        if check.returncode == 0:
            failures.append("the check passed a header that does not include what it uses")
        elif "planted/geometry/segment.hpp" not in check.stdout or "'Point' does not name a type" not in check.stdout:
            failures.append(f"the check failed without naming the header and its fault:\n{check.stdout}")
        units = json.loads((build / "compile_commands.json").read_text())
        if any("segment_hpp" in entry["file"] for entry in units):
            failures.append("the check gave a unit of its own to a header another header leads with")
        listed = run([sys.executable, coverage, root / "src", root / "src" / "planted",
                      build / "compile_commands.json", "norvex_planted_include_check", PRECOMPILED])
        if listed.returncode != 0 or "each of the 3 headers of planted parsed alone, 2 in units of their own" not in listed.stdout:
            failures.append(f"the coverage check refused the planted component's check:\n{listed.stdout}{listed.stderr}")
        (folder / "segment.hpp").write_text(SEGMENT.replace("#pragma once\n", '#pragma once\n\n#include "planted/geometry/point.hpp"\n'))
        mended = run([cmake, "--build", build, "--parallel", "2", "--target", "norvex_planted_include_check"])
        if mended.returncode != 0:
            failures.append(f"the check refused the mended header:\n{mended.stdout}")
    return failures


PRECOMPILED = module.parent / "pch" / "norvex_common.hpp"
LED_BY = '#pragma once\n\n// Rows.\n/* two\n   lines */\n#include <vector>\n#include "{}"\n'

# name, headers below the component {path: text, or None for a header without includes},
# the headers the plan gives units of their own
PLAN_CASES = [
    ("headers without leads each have a unit", {"lib/a.hpp": None, "lib/sub/b.hpp": None},
     ["lib/a.hpp", "lib/sub/b.hpp"]),
    ("a chain of leads has one unit, at its head",
     {"lib/a.hpp": LED_BY.format("lib/b.hpp"), "lib/b.hpp": LED_BY.format("lib/c.hpp"), "lib/c.hpp": None},
     ["lib/a.hpp"]),
    ("a header led by two has no unit, both leaders have",
     {"lib/a.hpp": LED_BY.format("lib/c.hpp"), "lib/b.hpp": LED_BY.format("lib/c.hpp"), "lib/c.hpp": None},
     ["lib/a.hpp", "lib/b.hpp"]),
    ("a loop of leads has one unit", {"lib/a.hpp": LED_BY.format("lib/b.hpp"), "lib/b.hpp": LED_BY.format("lib/a.hpp")},
     ["lib/a.hpp"]),
    ("a standard header the precompiled header lacks comes first",
     {"lib/a.hpp": '#pragma once\n#include <set>\n#include "lib/b.hpp"\n', "lib/b.hpp": None}, ["lib/a.hpp", "lib/b.hpp"]),
    ("a definition comes first", {"lib/a.hpp": '#pragma once\n#define WIDE 1\n#include "lib/b.hpp"\n', "lib/b.hpp": None},
     ["lib/a.hpp", "lib/b.hpp"]),
    ("code follows a comment on its line",
     {"lib/a.hpp": '#pragma once\n/* x */ int wide;\n#include "lib/b.hpp"\n', "lib/b.hpp": None}, ["lib/a.hpp", "lib/b.hpp"]),
    ("a header of another component leads", {"lib/a.hpp": LED_BY.format("other/b.hpp"), "other/b.hpp": None},
     ["lib/a.hpp"]),
]

# name, headers below the component as in PLAN_CASES, units {unit file: text} the check compiles,
# expected status, texts the report holds
COVERAGE_CASES = [
    ("every header alone passes", {"lib/a.hpp": None, "lib/sub/b.hpp": None},
     {"a.cpp": '#include "lib/a.hpp"\n', "b.cpp": '#include "lib/sub/b.hpp"\n'}, 0,
     ["each of the 2 headers of lib parsed alone, 2 in units of their own"]),
    ("a header without a unit fails", {"lib/a.hpp": None, "lib/sub/b.hpp": None},
     {"a.cpp": '#include "lib/a.hpp"\n'}, 1, ["does not parse alone", "\n  lib/sub/b.hpp"]),
    ("a header led by a header with a unit passes", {"lib/a.hpp": LED_BY.format("lib/sub/b.hpp"), "lib/sub/b.hpp": None},
     {"a.cpp": '#include "lib/a.hpp"\n'}, 0, ["each of the 2 headers of lib parsed alone, 1 in units of their own"]),
    ("a lead changed since the units were made fails",
     {"lib/a.hpp": '#pragma once\n#include <set>\n#include "lib/sub/b.hpp"\n', "lib/sub/b.hpp": None},
     {"a.cpp": '#include "lib/a.hpp"\n'}, 1, ["configure the build again", "\n  lib/sub/b.hpp"]),
    ("a unit holding more than its header fails", {"lib/a.hpp": None, "lib/sub/b.hpp": None},
     {"a.cpp": '#include "lib/a.hpp"\n', "b.cpp": '#include <vector>\n#include "lib/sub/b.hpp"\n'}, 1,
     ["not one header alone:", "b.cpp"]),
    ("a library source compiled by the check fails", {"lib/a.hpp": None},
     {"a.cpp": '#include "lib/a.hpp"\n', "lib/a_impl.cpp": '#include "lib/a.hpp"\n\nint f() { return 1; }\n'}, 1,
     ["not one header alone:", "a_impl.cpp"]),
]


def lay_out(root, headers):
    for header, text in headers.items():
        (root / "src" / header).parent.mkdir(parents=True, exist_ok=True)
        (root / "src" / header).write_text(text or "#pragma once\n")


def plan_case(headers):
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        lay_out(root, headers)
        result = run([sys.executable, planner, root / "src", root / "src" / "lib", PRECOMPILED])
        return result.returncode, result.stdout.split()


def coverage_case(headers, units):
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        lay_out(root, headers)
        entries = []
        for name, text in units.items():
            (root / "units" / name).parent.mkdir(parents=True, exist_ok=True)
            (root / "units" / name).write_text(text)
            entries.append({"directory": str(root / "units"), "file": name,
                            "command": f"c++ -o lib/CMakeFiles/norvex_lib_include_check.dir/{name}.o -c {name}"})
        # What other targets compile is not the check's.
        entries.append({"directory": str(root), "file": "other.cpp",
                        "command": "c++ -o lib/CMakeFiles/norvex_lib.dir/other.cpp.o -c other.cpp"})
        (root / "compile_commands.json").write_text(json.dumps(entries))
        return run([sys.executable, coverage, root / "src", root / "src" / "lib",
                    root / "compile_commands.json", "norvex_lib_include_check", PRECOMPILED])


def main():
    cmake, compiler = sys.argv[1:3]
    failures = []
    for name, headers, expected in PLAN_CASES:
        status, own = plan_case(headers)
        if status != 0 or own != expected:
            failures.append(f"{name}: status {status}, units of their own {own}, expected {expected}")
    for name, headers, units, status, texts in COVERAGE_CASES:
        result = coverage_case(headers, units)
        report = result.stdout + result.stderr
        if result.returncode != status or any(text not in report for text in texts):
            failures.append(f"{name}: status {result.returncode}, report:\n{report}")
    failures += planted_component(cmake, compiler)
    for failure in failures:
        print(f"FAIL {failure}")
    if failures:
        sys.exit(1)
    print(f"{len(PLAN_CASES)} plan cases, {len(COVERAGE_CASES)} coverage cases and the planted component passed")


main()
