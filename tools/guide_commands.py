#!/usr/bin/env python3
"""Where the user guide describes each menu command, for context help (Shift+F1, or F1
in an open menu, then the command).

    guide_commands.py MENU_FILE CONSTANTS GUIDE_FOLDER OUT

Reads the menu file (KORVELIN.MNU: the 2D and 3D menu bars), the command numbers of the
constants table and the guide's HTML pages, and writes OUT, one command a line:
"NUMBER PAGE ANCHOR" (ANCHOR "-" for the top of the page). A command is found where a
page names its menu path in bold ("Draw > Line > Single Line"; the path may leave out
the menus before a pop-up the page names, as "Layers > Setup"), or names the item alone
in bold when no other item has that name; the anchor is the heading of that part of the
page. A menu command the guide does not name goes to the menu bar's part of the menus
page, which says what each menu holds.
"""
import html
import os
import re
import sys


def words(text):
    text = text.split("\t")[0].replace("&", "")
    text = re.sub(r"\.\.\.$", "", text.strip())
    return text.strip().lower()


def menu_paths(path):
    """(bar, [components], IDM name) for every item of the menu file."""
    items, stack, bar = [], [], None
    pending = None
    for line in open(path, encoding="latin-1"):
        line = line.strip()
        m = re.match(r'MENU\s+(\w+)', line)
        if m:
            bar, stack, pending = m.group(1), [], None
            continue
        m = re.match(r'POPUP\s+"([^"]*)"', line)
        if m:
            pending = words(m.group(1))
            continue
        if line == "BEGIN":
            if pending is not None:
                stack.append(pending)
            pending = None
            continue
        if line == "END":
            if stack:
                stack.pop()
            continue
        m = re.match(r'MENUITEM\s+"([^"]*)"\s+(\w+)', line)
        if m and bar is not None:
            items.append((bar, stack + [words(m.group(1))], m.group(2)))
    return items


def command_numbers(path):
    numbers = {}
    for line in open(path, encoding="latin-1"):
        parts = line.split()
        if len(parts) >= 2 and parts[0].startswith("IDM_") and re.fullmatch(r"-?\d+", parts[1]):
            numbers[parts[0]] = int(parts[1])
    return numbers


def bold_spans(folder):
    """(page, anchor, [components]) of every bold span of the guide, pages in name order."""
    spans = []
    for page in sorted(os.listdir(folder)):
        if not page.endswith(".html"):
            continue
        text = open(os.path.join(folder, page), encoding="utf-8").read()
        anchor = "-"
        for m in re.finditer(r'<h[1-6] id="([^"]+)"|<strong>(.*?)</strong>', text, re.S):
            if m.group(1):
                anchor = m.group(1)
                continue
            inner = html.unescape(re.sub(r"<[^>]+>", "", m.group(2)))
            spans.append((page, anchor, [words(w) for w in inner.split(">")]))
    return spans


def heading_of(folder, page, wanted):
    path = os.path.join(folder, page)
    if not os.path.exists(path):
        return None
    for m in re.finditer(r'<h[1-6] id="([^"]+)">(.*?)</h', open(path, encoding="utf-8").read(), re.S):
        if wanted in m.group(2).lower():
            return m.group(1)
    return "-"


def main():
    menu_file, constants, folder, out = sys.argv[1:5]
    items = menu_paths(menu_file)
    numbers = command_numbers(constants)
    spans = bold_spans(folder)
    by_last = {}
    for _, path, _ in items:
        by_last[path[-1]] = by_last.get(path[-1], 0) + 1
    found = {}
    for bar, path, name in items:
        number = numbers.get(name)
        if number is None or number in found:
            continue
        # The whole path, or its tail from a pop-up on (at least two parts).
        for page, anchor, span in spans:
            if len(span) >= 2 and path[-len(span):] == span:
                found[number] = (page, anchor)
                break
    for bar, path, name in items:
        number = numbers.get(name)
        if number is None or number in found or by_last[path[-1]] != 1:
            continue
        for page, anchor, span in spans:
            if span == [path[-1]]:
                found[number] = (page, anchor)
                break
    bars = {"2D": heading_of(folder, "menus.html", "2d menu bar"), "3D": heading_of(folder, "menus.html", "3d menu bar")}
    for bar, path, name in items:
        number = numbers.get(name)
        if number is None or number in found or bars.get(bar) is None:
            continue
        found[number] = ("menus.html", bars[bar])
    with open(out + ".new", "w", encoding="ascii") as f:
        for number in sorted(found):
            f.write("%d %s %s\n" % (number, found[number][0], found[number][1]))
    os.chmod(out + ".new", 0o444)  # the program's folder is read-only
    os.replace(out + ".new", out)


if __name__ == "__main__":
    main()
