#!/usr/bin/env python3
"""Builds the terms file of the agreement scene: a property-list dictionary
with one key a paragraph, "agree_content_%d" for the terms of service and
"user_content_%d" for the personal-information policy.

    plist.py TERMS.txt POLICY.txt OUT.xml

Each input holds one paragraph a line.
"""

import sys
from xml.sax.saxutils import escape


def paragraphs(path):
    with open(path, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip()]


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    entries = [("agree_content_%d" % i, p) for i, p in enumerate(paragraphs(argv[1]))]
    entries += [("user_content_%d" % i, p) for i, p in enumerate(paragraphs(argv[2]))]
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', '<dict>']
    for key, text in entries:
        out.append("\t<key>%s</key>" % key)
        out.append("\t<string>%s</string>" % escape(text))
    out += ['</dict>', '</plist>', '']
    with open(argv[3], "w", encoding="utf-8") as f:
        f.write("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
