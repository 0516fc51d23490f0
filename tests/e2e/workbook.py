#!/usr/bin/python3
"""Prints a workbook as JSON the way openpyxl reads it: per sheet its state,
frozen cell, autofilter, protection, validations and every row's values with
their types, so the end-to-end tests can check what a spreadsheet program
sees. Usage: workbook.py FILE"""
import datetime
import json
import sys

import openpyxl


def value(v):
    if isinstance(v, (datetime.datetime, datetime.date)):
        return {"date": v.isoformat()}
    return v


def sheet_json(ws):
    rows = [[value(c) for c in row] for row in ws.iter_rows(values_only=True)]
    header_bold = [bool(c.font and c.font.b) for c in ws[2]] if ws.max_row >= 2 else []
    fills = {}
    for row in ws.iter_rows(min_row=1):
        for c in row:
            if c.fill is not None and c.fill.fill_type == "solid":
                fills[c.coordinate] = c.fill.fgColor.rgb
    return {
        "title": ws.title,
        "state": ws.sheet_state,
        "freeze": ws.freeze_panes,
        "autofilter": ws.auto_filter.ref,
        "protected": bool(ws.protection.sheet),
        "password": ws.protection.password,
        "headerBold": header_bold,
        "widths": {k: d.width for k, d in ws.column_dimensions.items()},
        "validations": [
            {
                "type": dv.type,
                "formula1": dv.formula1,
                "formula2": dv.formula2,
                "error": dv.error,
                "ranges": str(dv.sqref),
            }
            for dv in ws.data_validations.dataValidation
        ],
        "locked": {
            c.coordinate: bool(c.protection.locked)
            for row in ws.iter_rows(min_row=1, max_row=min(ws.max_row, 4))
            for c in row
        },
        "fills": fills,
        "rows": rows,
    }


def main():
    wb = openpyxl.load_workbook(sys.argv[1])
    json.dump({"sheets": [sheet_json(ws) for ws in wb.worksheets]}, sys.stdout, default=str)


if __name__ == "__main__":
    main()
