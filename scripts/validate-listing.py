#!/usr/bin/env python3
"""Validates a /list listing against its JSON Schema.

    validate-listing.py SCHEMA LISTING [RESULT]

Prints "valid", or each fault with the place it was found, and exits 0 or 1.
With RESULT the text goes to that file instead, whole or not at all
(a test under Wine starts this program but cannot wait for it: it waits for
the file).
"""
import json
import os
import sys

import jsonschema


def faults(schema_path, listing_path):
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    try:
        with open(listing_path, encoding="utf-8") as f:
            listing = json.load(f)
    except ValueError as e:
        return [f"not JSON: {e}"]
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    return [f"{'/'.join(str(p) for p in e.absolute_path) or '(top)'}: {e.message}"
            for e in sorted(validator.iter_errors(listing), key=lambda e: list(e.absolute_path))]


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    try:
        found = faults(argv[1], argv[2])
    except Exception as e:  # the answer must reach a waiting test whatever went wrong
        found = [f"the validator failed: {e!r}"]
    text = "valid\n" if not found else "".join(line + "\n" for line in found)
    if len(argv) == 4:
        partial = argv[3] + ".part"
        with open(partial, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(partial, argv[3])
    else:
        sys.stdout.write(text)
    return 0 if not found else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
