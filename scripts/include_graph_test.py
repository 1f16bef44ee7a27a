#!/usr/bin/env python3
"""Runs scripts/include-graph on small made-up components and checks what it decides.

Each case lays out a component as files and their includes, runs the check with or without
--tests, and expects the exit status and, for a failure, the folders it names.
"""
import pathlib
import subprocess
import sys
import tempfile

script = pathlib.Path(__file__).resolve().parent / "include-graph"

CASES = [
    # name, files {path: [included paths]}, --tests, expected status, folders the cycle names
    ("layers that only go down pass",
     {"a/a.hpp": ["comp/b/b.hpp"], "b/b.hpp": ["comp/c/c.hpp"], "c/c.hpp": [], "top.cpp": ["comp/a/a.hpp"]},
     False, 0, None),
    ("a three-folder round fails",
     {"a/a.hpp": ["comp/b/b.hpp"], "b/b.hpp": ["comp/c/c.hpp"], "c/c.hpp": ["comp/a/a.hpp"]},
     False, 1, "a, b, c"),
    ("a sub-folder counts for its top-level folder",
     {"a/rows/row.hpp": [], "a/stage.cpp": ["comp/b/user.hpp"], "b/user.hpp": ["comp/a/rows/row.hpp"]},
     False, 1, "a, b"),
    ("a round through a test is ignored without --tests",
     {"a/a.hpp": ["comp/b/b.hpp"], "b/b.hpp": [], "b/b_test.cpp": ["comp/a/a.hpp"]},
     False, 0, None),
    ("a round through a test fails with --tests",
     {"a/a.hpp": ["comp/b/b.hpp"], "b/b.hpp": [], "b/b_test.cpp": ["comp/a/a.hpp"]},
     True, 1, "a, b"),
    ("the component's root folder takes part like any other",
     {"root.hpp": ["comp/a/a.hpp"], "a/a.hpp": ["comp/b/b.hpp"], "b/b.hpp": ["comp/root.hpp"]},
     False, 1, "., a, b"),
]

# The same check over the folder of the components: includes are written from that folder, and a
# component counts as one folder whatever its depth.
COMPONENT_CASES = [
    ("libraries that only go down pass",
     {"tool/main.cpp": ["engine/plan/plan.hpp"], "engine/plan/plan.hpp": ["base/text.hpp"], "base/text.hpp": []},
     True, 0, None),
    ("an engine including the tool above it fails",
     {"tool/main.cpp": ["engine/plan/plan.hpp"], "engine/plan/plan.cpp": ["tool/console.hpp"],
      "tool/console.hpp": [], "engine/plan/plan.hpp": []},
     False, 1, "engine, tool"),
    ("a round through two engines' tests fails",
     {"a/x.hpp": [], "b/y.hpp": ["a/x.hpp"], "a/x_test.cpp": ["b/y.hpp"]},
     True, 1, "a, b"),
]


def run_case(files, with_tests, components=False):
    with tempfile.TemporaryDirectory() as scratch:
        component = pathlib.Path(scratch) / "comp"
        for name, includes in files.items():
            path = component / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text("".join(f'#include "{target}"\n' for target in includes))
        command = ([sys.executable, str(script)] + (["--tests"] if with_tests else []) +
                   (["--components"] if components else []) + [str(component)])
        return subprocess.run(command, capture_output=True, text=True)


failures = []
runs = [case + (False,) for case in CASES] + [case + (True,) for case in COMPONENT_CASES]
for name, files, with_tests, status, folders, components in runs:
    result = run_case(files, with_tests, components)
    if result.returncode != status:
        failures.append(f"{name}: status {result.returncode}, expected {status}\n{result.stdout}{result.stderr}")
    elif folders is not None and f"folders: {folders}\n" not in result.stdout:
        failures.append(f"{name}: expected a cycle of {folders}\n{result.stdout}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
