"""The same cells written by python3-xlwt, for comparison with the native writer.

Usage: /usr/bin/python3 xlwt_reference.py ROWS.json OUTPUT.xls
ROWS.json: the field names, then one JSON array per row (null for a null value).
Prints one line of JSON: seconds (writing only: the rows are read first), cells/s, peak memory.
"""
import json
import resource
import sys
import time

import xlwt

with open(sys.argv[1], encoding="utf-8") as f:
    names = json.loads(f.readline())
    rows = [json.loads(line) for line in f]
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss

start = time.perf_counter()
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Plan1")
bold = xlwt.easyxf("font: bold on")
for c, name in enumerate(names):
    sheet.write(0, c, name, bold)
for r, row in enumerate(rows, 1):
    for c, value in enumerate(row):
        if value is not None and value != "":
            sheet.write(r, c, value)
book.save(sys.argv[2])
seconds = time.perf_counter() - start

cells = (len(rows) + 1) * len(names)
print(json.dumps({"rows": len(rows), "fields": len(names), "seconds": round(seconds, 4),
                  "cells_per_second": round(cells / seconds), "peak_kb_before": before,
                  "peak_kb": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss}))
