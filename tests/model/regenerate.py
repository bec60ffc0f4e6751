"""Writes the tests' tables of expected values from the model in this folder, or with --check
says whether the committed tables are what the model gives. Either way it also checks that the
model reproduces the replay tool's golden traces, which it never writes.

    python3 tests/model/regenerate.py [--check]
"""

import os
import sys

# The check runs from the test suite; it leaves nothing behind in the source tree.
sys.dont_write_bytecode = True

import check_tables  # noqa: E402
import dt_tables  # noqa: E402
import edit_tables  # noqa: E402
import level_file_tables  # noqa: E402
import level_tables  # noqa: E402
import motion_tables  # noqa: E402
import replay_golden  # noqa: E402
import param_tables  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATED = os.path.join(HERE, "generated")
HEADER = "// Written by tests/model/regenerate.py from the model beside it; do not edit by hand.\n"


def tables():
    return {
        "motion_cases.inc": motion_tables.motion_cases(),
        "jumps.inc": motion_tables.jumps(),
        "motion_values.inc": motion_tables.named_values(),
        "level_scenarios.inc": level_tables.level_scenarios(),
        "level_file_runs.inc": level_file_tables.level_file_runs(),
        "dt_cases.inc": dt_tables.dt_tables(),
        "edit_runs.inc": edit_tables.edit_runs(),
        "motion_params.inc": param_tables.param_cases(),
        "check_cases.inc": check_tables.check_cases(),
    }


def main(argv):
    check = argv[1:] == ["--check"]
    if argv[1:] and not check:
        print("usage: regenerate.py [--check]", file=sys.stderr)
        return 2
    stale = []
    for name, lines in sorted(tables().items()):
        text = HEADER + "\n".join(lines) + "\n"
        path = os.path.join(GENERATED, name)
        try:
            with open(path, encoding="utf-8") as existing:
                current = existing.read()
        except FileNotFoundError:
            current = None
        if current == text:
            continue
        stale.append(name)
        if not check:
            temporary = path + ".tmp"
            with open(temporary, "w", encoding="utf-8") as out:
                out.write(text)
            os.replace(temporary, path)
    failed = False
    if check and stale:
        print("not what the model gives: %s; run python3 tests/model/regenerate.py"
              % ", ".join(stale), file=sys.stderr)
        failed = True
    if not check:
        for name in stale:
            print("wrote tests/model/generated/%s" % name)
    odd = replay_golden.differences()
    if odd:
        print("golden traces the model does not reproduce: %s" % ", ".join(odd), file=sys.stderr)
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
