#!/usr/bin/env python3
"""Prints the Kelvo state text held in an LV2 state file written by a host, or
in the standalone wrapper's settings file.

JUCE's LV2 wrapper stores getStateInformation's bytes as the string property
<plugin URI>:StateString, the standalone wrapper as the value "filterState" of
its settings file, both in JUCE's own base-64 form ("SIZE." then 6-bit digits
from the table below, least significant bits first).
Usage: jucestate.py state.ttl | Kelvo.settings"""
import re
import sys

TABLE = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def decode(encoded: str) -> bytes:
    size, _, digits = encoded.partition(".")
    value = 0
    for i, c in enumerate(digits):
        value |= TABLE.index(c) << (6 * i)
    return value.to_bytes(int(size), "little")


text = open(sys.argv[1], encoding="utf-8").read()
match = re.search(r':StateString>\s*"([^"]*)"', text) or re.search(r'name="filterState" val="([^"]*)"', text)
if not match:
    sys.exit("no saved state in " + sys.argv[1])
sys.stdout.write(decode(match.group(1)).rstrip(b"\0").decode("utf-8"))
