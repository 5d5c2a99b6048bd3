"""The same rows written by python3-xlwt, for comparison with the native writer.

Usage: /usr/bin/python3 xlwt_reference.py DATABASE OUTPUT.xls
Prints one line of JSON: seconds (writing only: the rows are read first), cells/s, peak memory.
"""
import json
import resource
import sqlite3
import sys
import time

import xlwt

database, output = sys.argv[1], sys.argv[2]
connection = sqlite3.connect(database)
cursor = connection.execute("select * from HORARIOS")
names = [d[0] for d in cursor.description]
rows = cursor.fetchall()
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss

start = time.perf_counter()
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Plan1")
bold = xlwt.easyxf("font: bold on")
for c, name in enumerate(names):
    sheet.write(0, c, name, bold)
for r, row in enumerate(rows, 1):
    for c, value in enumerate(row):
        if value is not None:
            sheet.write(r, c, value)
book.save(output)
seconds = time.perf_counter() - start

cells = (len(rows) + 1) * len(names)
print(json.dumps({"rows": len(rows), "fields": len(names), "seconds": round(seconds, 4),
                  "cells_per_second": round(cells / seconds), "peak_kb_before": before,
                  "peak_kb": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss}))
