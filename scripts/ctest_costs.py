#!/usr/bin/env python3
"""Writes CTest's cost file from the output of a test run.

CTest starts the longest entries first once it knows their times, which it
keeps in the build tree's Testing/Temporary/CTestCostData.txt; a fresh clone
has none, so it starts them in the order they are declared and the slowest
program runs come last, leaving cores idle at the end. The configure step
copies tests/costs/<tree>.txt there when the tree has no cost file yet.

    scripts/ctest_costs.py ctest-output.log > tests/costs/release.txt

The times are those of the run given (on two cores, scripts/test.sh's own
output holds both trees' runs: --section picks the phase).
"""
import argparse
import re
import sys

LINE = re.compile(r"Test\s+#\d+: (\S+) \.+.*?(?:Passed|\*\*\*Failed|Failed)\s+([\d.]+) sec")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--section", help="the phase of scripts/test.sh's output to read (e.g. tests-sanitizers)")
    args = parser.parse_args()
    text = open(args.log, encoding="utf-8", errors="replace").read()
    if args.section:
        start = text.find("== " + args.section + "\n")
        if start < 0:
            sys.exit("ctest_costs: no phase '%s' in %s" % (args.section, args.log))
        end = text.find("\n== ", start + 1)
        text = text[start:end if end > 0 else len(text)]
    costs = {}
    for match in LINE.finditer(text):
        costs[match.group(1)] = float(match.group(2))
    if not costs:
        sys.exit("ctest_costs: no test times in " + args.log)
    for name in sorted(costs):
        print("%s 1 %.2f" % (name, costs[name]))
    print("---")


if __name__ == "__main__":
    main()
