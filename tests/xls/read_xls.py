"""Prints the cells of a workbook's first sheet as JSON, read by xlrd.

Each cell: [row, column, kind ("text" or "number"), value, bold]. Exits 1 with
the reader's message when xlrd refuses the file.
"""
import json
import sys

import xlrd

try:
    book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
except Exception as error:  # xlrd raises many kinds
    print("xlrd: %s" % error, file=sys.stderr)
    sys.exit(1)

kinds = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number"}
sheet = book.sheet_by_index(0)
cells = []
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
            continue
        font = book.font_list[book.xf_list[cell.xf_index].font_index]
        bold = font.weight >= 700 and font.bold == 1
        cells.append([r, c, kinds.get(cell.ctype, "ctype %d" % cell.ctype), cell.value, bold])
json.dump({"sheets": book.sheet_names(), "rows": sheet.nrows, "columns": sheet.ncols, "cells": cells},
          sys.stdout)  # ASCII only: every character escaped, none lost to the reading side
