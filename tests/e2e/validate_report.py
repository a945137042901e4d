#!/usr/bin/python3
"""Checks JSON reports against the report schema, with python3-jsonschema,
apart from the tool's own code.

  validate_report.py REPORT.json...
      exit 0 when every file is JSON that the schema in
      docs/report.schema.json accepts; otherwise prints why
"""
import json
import os
import sys

import jsonschema

SCHEMA = os.path.join(os.path.dirname(__file__), "..", "..", "docs", "report.schema.json")


def main(paths):
    if not paths:
        print(__doc__, file=sys.stderr)
        return 2
    with open(SCHEMA) as file:
        schema = json.load(file)
    jsonschema.Draft7Validator.check_schema(schema)
    failed = 0
    for path in paths:
        try:
            with open(path, encoding="utf-8") as file:
                jsonschema.validate(json.load(file), schema, cls=jsonschema.Draft7Validator)
        except (ValueError, jsonschema.ValidationError) as problem:
            print("%s: %s" % (path, str(problem).splitlines()[0]))
            failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
