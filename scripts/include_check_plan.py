#!/usr/bin/env python3
"""Which headers of a component the include check compiles in a unit of their own.

Usage: include_check_plan.py SRC_ROOT COMPONENT_DIR [PRECOMPILED_HEADER]
Prints, one per line and sorted, the headers below COMPONENT_DIR (spelled from SRC_ROOT) that
need a unit of their own.

A header is parsed alone when nothing but the precompiled header comes before it in a unit. That
is so in its own unit, and also where another header of the component includes it first: when
everything before that include is blank lines, comments, `#pragma once` and includes of standard
headers the precompiled header already includes (each a no-op there), the included header is
parsed in exactly the state its own unit would give it, and a missing include fails the same way.
Such a first project include is the header's lead. Each header has at most one lead, so the leads
form chains: a unit of the first header of a chain parses every header on it alone, and only
headers that are no other header's lead (and one header of each loop of leads) need a unit.
Without a precompiled header only comments and `#pragma once` may come before a lead.
"""
import pathlib
import re
import sys

_INCLUDE = re.compile(r'#\s*include\s*([<"])([^>"]+)[>"]\s*(//.*)?$')


def precompiled_names(precompiled_header):
    """The standard and library headers the precompiled header includes, as spelled there."""
    if precompiled_header is None:
        return set()
    names = set()
    for line in pathlib.Path(precompiled_header).read_text().splitlines():
        match = _INCLUDE.fullmatch(line.strip())
        if match and match.group(1) == "<":
            names.add(match.group(2))
    return names


def lead(text, precompiled):
    """The project header spelled in the first include of a header's text, if only no-ops come
    before it (see the module's comment), else None."""
    in_comment = False
    for raw in text.splitlines():
        line = raw.strip()
        if in_comment or line.startswith("/*"):
            in_comment = "*/" not in line
            if not in_comment and not line.endswith("*/"):
                return None  # code after a comment on the same line
            continue
        if not line or line.startswith("//") or line == "#pragma once":
            continue
        match = _INCLUDE.fullmatch(line)
        if match is None:
            return None
        if match.group(1) == "<":
            if match.group(2) in precompiled:
                continue
            return None
        return match.group(2)
    return None


def plan(src_root, component_dir, precompiled_header=None):
    """(headers, own_units): every header below component_dir, spelled from src_root, and the ones
    that need a unit of their own; every other header is on the lead chain of one of those."""
    src_root = pathlib.Path(src_root).resolve()
    component_dir = pathlib.Path(component_dir).resolve()
    headers = sorted(path.relative_to(src_root).as_posix() for path in component_dir.rglob("*.hpp"))
    leads = leads_of(src_root, headers, precompiled_header)
    led = set(leads.values())
    own = [header for header in headers if header not in led]
    covered = set()
    for header in own:
        covered.update(chain(header, leads))
    # What no chain from a first header reaches is a loop of leads: one unit each.
    for header in headers:
        if header not in covered:
            own.append(header)
            covered.update(chain(header, leads))
    return headers, sorted(own)


def chain(header, leads):
    """The header and the leads that follow it, each once."""
    seen = []
    while header is not None and header not in seen:
        seen.append(header)
        header = leads.get(header)
    return seen


def leads_of(src_root, headers, precompiled_header=None):
    """Each header's lead among the given headers."""
    src_root = pathlib.Path(src_root).resolve()
    precompiled = precompiled_names(precompiled_header)
    known = set(headers)
    leads = {}
    for header in headers:
        spelled = lead((src_root / header).read_text(), precompiled)
        if spelled in known and spelled != header:
            leads[header] = spelled
    return leads


if __name__ == "__main__":
    arguments = sys.argv[1:]
    if len(arguments) not in (2, 3):
        sys.exit(__doc__)
    _, units = plan(*arguments)
    print("\n".join(units))
