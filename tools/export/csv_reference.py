"""The same rows written by Python's csv module, for comparison with the native writer.

Usage: /usr/bin/python3 csv_reference.py ROWS.json OUTPUT.CSV
ROWS.json: the field names, then one JSON array of texts per row (null for a null value).
Prints one line of JSON: seconds (writing only: the rows are read first), rows/s, peak memory.
"""
import csv
import json
import resource
import sys
import time

with open(sys.argv[1], encoding="utf-8") as f:
    names = json.loads(f.readline())
    rows = [json.loads(line) for line in f]
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss

start = time.perf_counter()
with open(sys.argv[2], "w", encoding="cp1252", newline="") as out:
    writer = csv.writer(out, delimiter=";", lineterminator="\r\n", quoting=csv.QUOTE_MINIMAL)
    writer.writerow(names)
    writer.writerows(rows)
seconds = time.perf_counter() - start

print(json.dumps({"rows": len(rows), "fields": len(names), "seconds": round(seconds, 4),
                  "rows_per_second": round(len(rows) / seconds), "peak_kb_before": before,
                  "peak_kb": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss}))
