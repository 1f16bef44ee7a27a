#!/usr/bin/env python3
"""Runs scripts/include-graph on small made-up components and checks what it decides.

Each case lays out a component as files and their includes (or their text), runs the check with
or without --tests, and expects the exit status and, for a failure, the folders it names or the
refusal it gives.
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

# Entry headers: name, files, --components, the --doors argument, expected status, a text the
# output must hold (a refusal names the file and the header it reached past the doors with).
DOOR_CASES = [
    ("a library entering through the entry header passes",
     {"tool/main.cpp": ["engine/door.hpp"], "engine/door.hpp": ["engine/plan/plan.hpp"],
      "engine/plan/plan.hpp": []},
     True, "engine=door.hpp", 0, None),
    ("a library reaching past the entry headers is refused",
     {"tool/run.cpp": ["engine/plan/plan.hpp"], "engine/door.hpp": ["engine/plan/plan.hpp"],
      "engine/plan/plan.hpp": []},
     True, "engine=door.hpp", 1, "tool/run.cpp: includes engine/plan/plan.hpp, which is no entry header of engine"),
    ("a library reaching under internal is refused",
     {"tool/run.cpp": ["engine/internal/plan/plan.hpp"], "engine/door.hpp": ["engine/internal/plan/plan.hpp"],
      "engine/internal/plan/plan.hpp": []},
     True, "engine=door.hpp", 1, "tool/run.cpp: includes engine/internal/plan/plan.hpp, which is no entry header"),
    ("a fuzz target is held to the entry headers",
     {"tool/run_fuzz.cpp": ["engine/plan/plan.hpp"], "engine/door.hpp": [], "engine/plan/plan.hpp": []},
     True, "engine=door.hpp", 1, "tool/run_fuzz.cpp: includes engine/plan/plan.hpp"),
    ("a test may reach past them for its fixtures",
     {"tool/run_test.cpp": ["engine/plan/plan.hpp"], "engine/door.hpp": [], "engine/plan/plan.hpp": []},
     True, "engine=door.hpp", 0, None),
    ("the component itself includes its folders freely",
     {"engine/plan/plan.cpp": ["engine/rows/rows.hpp"], "engine/rows/rows.hpp": [], "engine/door.hpp": []},
     True, "engine=door.hpp", 0, None),
    ("a named entry header that no file has is refused",
     {"tool/main.cpp": ["engine/door.hpp"], "engine/door.hpp": []},
     True, "engine=door.hpp,gone.hpp", 1, "engine/gone.hpp: named as an entry header of engine, but no file has it"),
    ("entry headers at the root open its folders without a cycle",
     {"door.hpp": ["comp/a/a.hpp"], "a/a.hpp": ["comp/base.hpp"], "base.hpp": []},
     False, "comp=door.hpp", 0, None),
    ("without the name the same root is a cycle",
     {"door.hpp": ["comp/a/a.hpp"], "a/a.hpp": ["comp/base.hpp"], "base.hpp": []},
     False, None, 1, "folders: ., a\n"),
    ("a folder that includes an entry header reaching it closes a cycle",
     {"door.hpp": ["comp/a/a.hpp"], "a/a.hpp": ["comp/door.hpp"]},
     False, "comp=door.hpp", 1, "folders: <door.hpp>, a\n"),
    ("a folder that includes an entry header reaching it through another closes a cycle",
     {"door.hpp": ["comp/rows.hpp"], "rows.hpp": ["comp/a/a.hpp"], "a/a.hpp": ["comp/door.hpp"]},
     False, "comp=door.hpp,rows.hpp", 1, "folders: <door.hpp>, <rows.hpp>, a\n"),
    ("each folder under internal counts as a folder of its own",
     {"door.hpp": ["comp/internal/a/a.hpp"], "internal/a/a.hpp": ["comp/internal/b/deep/b.hpp"],
      "internal/b/deep/b.hpp": ["comp/internal/a/rows.hpp"], "internal/a/rows.hpp": []},
     False, "comp=door.hpp", 1, "folders: internal/a, internal/b\n"),
    ("folders under internal that only go down pass, and internal's own files are one folder",
     {"door.hpp": ["comp/internal/a/a.hpp"], "internal/a/a.hpp": ["comp/internal/b/b.hpp", "comp/internal/base.hpp"],
      "internal/b/b.hpp": ["comp/internal/base.hpp"], "internal/base.hpp": []},
     False, "comp=door.hpp", 0, None),
    ("a root file under internal that includes a folder above it closes a cycle",
     {"door.hpp": ["comp/internal/a/a.hpp"], "internal/a/a.hpp": ["comp/internal/base.hpp"],
      "internal/base.hpp": ["comp/internal/a/a.hpp"]},
     False, "comp=door.hpp", 1, "folders: internal, internal/a\n"),
    ("a folder under internal that includes a door reaching it closes a cycle",
     {"door.hpp": ["comp/internal/a/a.hpp"], "internal/a/a.hpp": ["comp/door.hpp"]},
     False, "comp=door.hpp", 1, "folders: <door.hpp>, internal/a\n"),
    ("a folder may include an entry header that reaches none of it",
     {"door.hpp": ["comp/a/a.hpp", "comp/rows.hpp"], "a/a.hpp": ["comp/rows.hpp"], "rows.hpp": ["comp/base.hpp"],
      "base.hpp": []},
     False, "comp=door.hpp,rows.hpp", 0, None),
]

# Names over the components: name, files {path: text}, the --leaving argument, expected status, a
# text the output must hold. Each runs with --components and the doors engine=door.hpp.
DOOR = '#include "engine/door.hpp"\n'
NAME_CASES = [
    ("a library naming what the door declares passes",
     {"tool/main.cpp": DOOR + "int main() { return norvex::engine::step_count(engine::Step{}); }\n"},
     None, 0, None),
    ("a name through an inner namespace is refused",
     {"tool/run.cpp": DOOR + "engine::plan::Step step;\n"},
     None, 1, "tool/run.cpp: names engine::plan::Step through an inner namespace of engine"),
    ("an alias of an inner namespace is refused",
     {"tool/run.cpp": DOOR + "namespace ep = norvex::engine::plan;\n"},
     None, 1, "tool/run.cpp: names the inner namespace engine::plan"),
    ("a forward declaration in an inner namespace is refused",
     {"tool/run.hpp": "namespace norvex::engine::plan {\nstruct Step;\n}  // namespace norvex::engine::plan\n"},
     None, 1, "tool/run.hpp: opens namespace engine::plan outside engine"),
    ("a block opening the component itself is refused",
     {"tool/run.hpp": "namespace norvex::engine {\nstruct Step;\n}\n"},
     None, 1, "tool/run.hpp: opens namespace engine outside engine"),
    ("a name through the internal namespace is refused",
     {"tool/run.cpp": DOOR + "norvex::engine::internal::plan::Step step;\nengine::internal::Row row;\n"},
     None, 1, "tool/run.cpp: names engine::internal::Row through an inner namespace of engine"),
    ("a fuzz target is held to them",
     {"tool/run_fuzz.cpp": DOOR + "using norvex::engine::plan::Step;\n"},
     None, 1, "tool/run_fuzz.cpp: names engine::plan::Step"),
    ("a test may name the inner namespaces for its fixtures",
     {"tool/run_test.cpp": DOOR + "engine::plan::Step step;\nnamespace norvex::engine::plan {}\n"},
     None, 0, None),
    ("the component names its own inner namespaces freely",
     {"engine/plan/plan.cpp": "namespace norvex::engine::plan {\nrows::Row row;\n}\nengine::rows::Row other;\n"},
     None, 0, None),
    ("a comment is no use of a name",
     {"tool/run.cpp": DOOR + "// engine::plan::Step was once named here\n/* namespace norvex::engine { */\n"},
     None, 0, None),
    ("a name on its way out passes, its neighbours do not",
     {"tool/run.cpp": DOOR + "engine::plan::Step a;\nengine::rows::Row b;\nengine::plan::Other c;\n"},
     "engine=plan::Step,rows::*", 1, "names engine::plan::Other"),
    ("a whole namespace on its way out may be opened",
     {"tool/run.hpp": DOOR + "namespace norvex::engine::rows {\nstruct Row;\n}\n"},
     "engine=rows::*", 0, None),
]


def run_case(files, with_tests, components=False, doors=None, leaving=None):
    with tempfile.TemporaryDirectory() as scratch:
        component = pathlib.Path(scratch) / "comp"
        for name, includes in files.items():
            path = component / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(includes if isinstance(includes, str) else
                            "".join(f'#include "{target}"\n' for target in includes))
        command = ([sys.executable, str(script)] + (["--tests"] if with_tests else []) +
                   (["--components"] if components else []) + (["--doors", doors] if doors else []) +
                   (["--leaving", leaving] if leaving else []) + [str(component)])
        return subprocess.run(command, capture_output=True, text=True)


failures = []
runs = [case + (False,) for case in CASES] + [case + (True,) for case in COMPONENT_CASES]
for name, files, with_tests, status, folders, components in runs:
    result = run_case(files, with_tests, components)
    if result.returncode != status:
        failures.append(f"{name}: status {result.returncode}, expected {status}\n{result.stdout}{result.stderr}")
    elif folders is not None and f"folders: {folders}\n" not in result.stdout:
        failures.append(f"{name}: expected a cycle of {folders}\n{result.stdout}")
for name, files, components, doors, status, text in DOOR_CASES:
    result = run_case(files, False, components, doors)
    if result.returncode != status:
        failures.append(f"{name}: status {result.returncode}, expected {status}\n{result.stdout}{result.stderr}")
    elif text is not None and text not in result.stdout:
        failures.append(f"{name}: expected {text!r}\n{result.stdout}")
for name, files, leaving, status, text in NAME_CASES:
    files = {"engine/door.hpp": [], "engine/plan/plan.hpp": [], **files}
    result = run_case(files, False, True, "engine=door.hpp", leaving)
    if result.returncode != status:
        failures.append(f"{name}: status {result.returncode}, expected {status}\n{result.stdout}{result.stderr}")
    elif text is not None and text not in result.stdout:
        failures.append(f"{name}: expected {text!r}\n{result.stdout}")
    elif status == 1 and "plan::Step" in (leaving or "") and "plan::Step" in result.stdout:
        failures.append(f"{name}: refused what is leaving\n{result.stdout}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
