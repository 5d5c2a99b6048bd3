"""Reads every N.xls of a folder with xlrd and compares its cells with N.json, the cells as
fuzz_xls_writer read them back (VELUNDA_XLS_DUMP). Prints each difference; exits 1 on any.

Run: /usr/bin/python3 tests/fuzz/check_with_xlrd.py FOLDER
"""
import glob
import json
import os
import sys

import xlrd

faults = 0
files = sorted(glob.glob(os.path.join(sys.argv[1], "*.xls")))
for path in files:
    with open(path[:-4] + ".json", encoding="utf-8", errors="surrogatepass") as f:
        expected = json.load(f)
    try:
        sheet = xlrd.open_workbook(path).sheet_by_index(0)
    except Exception as error:  # xlrd raises many kinds
        print("%s: xlrd: %s" % (path, error))
        faults += 1
        continue
    for row, column, value in expected:
        got = sheet.cell_value(row, column)
        if got != value:
            print("%s: cell (%d, %d) reads %r, expected %r" % (path, row, column, got[:40] if isinstance(got, str) else got,
                                                                value[:40] if isinstance(value, str) else value))
            faults += 1
print("%d workbooks read, %d differences" % (len(files), faults))
sys.exit(1 if faults else 0)
