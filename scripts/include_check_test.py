#!/usr/bin/env python3
"""Tries the include check on a small made-up component, and its coverage check on made-up units.

Usage: include_check_test.py CMAKE CXX_COMPILER

The component is built with the build's own cmake/NorvexComponent.cmake. Its library compiles,
because its one source includes what a header forgot before that header; the header alone does
not, and the check must fail naming it, then pass once the header includes what it uses. The
coverage cases lay out headers and the units a compile database lists for the check, and expect
the exit status and the names reported.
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
"""
POINT = "#pragma once\n\nnamespace planted {\nstruct Point {\n  int x = 0;\n  int y = 0;\n};\n}  // namespace planted\n"
SEGMENT = "#pragma once\n\nnamespace planted {\nstruct Segment {\n  Point from;\n  Point to;\n};\n}  // namespace planted\n"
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
        listed = run([sys.executable, coverage, root / "src", root / "src" / "planted",
                      build / "compile_commands.json", "norvex_planted_include_check"])
        if listed.returncode != 0 or "each of the 2 headers of planted compiled alone" not in listed.stdout:
            failures.append(f"the coverage check refused the planted component's check:\n{listed.stdout}{listed.stderr}")
        (folder / "segment.hpp").write_text(SEGMENT.replace("#pragma once\n", '#pragma once\n\n#include "planted/geometry/point.hpp"\n'))
        mended = run([cmake, "--build", build, "--parallel", "2", "--target", "norvex_planted_include_check"])
        if mended.returncode != 0:
            failures.append(f"the check refused the mended header:\n{mended.stdout}")
    return failures


# name, headers below the component, units {unit file: text} the check compiles,
# expected status, texts the report holds
COVERAGE_CASES = [
    ("every header alone passes", ["lib/a.hpp", "lib/sub/b.hpp"],
     {"a.cpp": '#include "lib/a.hpp"\n', "b.cpp": '#include "lib/sub/b.hpp"\n'}, 0,
     ["each of the 2 headers of lib compiled alone"]),
    ("a header without a unit fails", ["lib/a.hpp", "lib/sub/b.hpp"],
     {"a.cpp": '#include "lib/a.hpp"\n'}, 1, ["does not compile alone:\n  lib/sub/b.hpp"]),
    ("a unit holding more than its header fails", ["lib/a.hpp", "lib/sub/b.hpp"],
     {"a.cpp": '#include "lib/a.hpp"\n', "b.cpp": '#include <vector>\n#include "lib/sub/b.hpp"\n'}, 1,
     ["not one header alone:", "b.cpp"]),
    ("a library source compiled by the check fails", ["lib/a.hpp"],
     {"a.cpp": '#include "lib/a.hpp"\n', "lib/a_impl.cpp": '#include "lib/a.hpp"\n\nint f() { return 1; }\n'}, 1,
     ["not one header alone:", "a_impl.cpp"]),
]


def coverage_case(headers, units):
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        for header in headers:
            (root / "src" / header).parent.mkdir(parents=True, exist_ok=True)
            (root / "src" / header).write_text("#pragma once\n")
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
                    root / "compile_commands.json", "norvex_lib_include_check"])


def main():
    cmake, compiler = sys.argv[1:3]
    failures = []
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
    print(f"{len(COVERAGE_CASES)} coverage cases and the planted component passed")


main()
