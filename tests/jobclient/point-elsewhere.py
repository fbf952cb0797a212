#!/usr/bin/env python3
"""Points the folder a copy of a program was built with at one that does not exist.

    point-elsewhere.py PROGRAM FOLDER

Every NUL-ended FOLDER in PROGRAM becomes the same folder with its last name replaced by
"no-sample-data" cut or padded with "-" to the same length, so that nothing else moves. Prints
the new folder; fails when PROGRAM holds no FOLDER.
"""
import os
import sys

program, folder = sys.argv[1:]
head, name = os.path.split(folder.rstrip("/"))
elsewhere = os.path.join(head, "no-sample-data"[: len(name)].ljust(len(name), "-"))
if os.path.exists(elsewhere):
    sys.exit(f"{elsewhere} exists")
old = folder.encode() + b"\0"
new = elsewhere.encode() + b"\0"
with open(program, "rb") as file:
    content = file.read()
if old not in content:
    sys.exit(f"{program} holds no {folder}")
with open(program, "wb") as file:
    file.write(content.replace(old, new))
print(elsewhere)
