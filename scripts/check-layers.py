#!/usr/bin/env python3
"""Fails on any #include "..." that crosses the layers upward.

The layers, lowest first (CONTRIBUTING.md explains them):
  ground    platform/win16_types.h, win16_keys.h, context.h and platform/kernel/
  drawing   platform/gdi/, platform/lzexpand/           ground
  backends  platform/backends/                           ground, drawing
  windows   platform/user, controls, dialogs, menus,     all of the platform except the
            resources, ddeml                              concrete backends
  core      src/core/                                    ground
  ui        src/ui/                                      the platform's public headers, core
  programs  every other top folder                       all but the test driver and the
                                                         concrete backends
  tests     tests/, bench/, fuzz/                        anything
Besides: platform/win16.h pulls in no header marked internal, and nothing above
the window layer includes one; only the test driver itself (platform_testing)
and tests include the test driver; the controls sit under the dialog manager,
reaching only its public calls; and a display's own headers (<X11/...>,
<wayland-...>, <xkbcommon/...>) and the D-Bus headers the desktop's portals
are reached with (<gio/...>, <glib...>, <dbus/...>) are included by its backend
alone, so no program can open a display of its own.

Usage: check-layers.py [source root]; prints each crossing and exits 1 on any.
"""
import os
import re
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>')
# Code above the backends asks for capabilities, never which backend it has.
BACKEND_NAME = re.compile(r'display\(\)\s*(\.|->)\s*name\(\)')
# A display's headers, each with the one backend folder that may include them.
# The keyboard library translates keys for both desktop backends; the desktop's
# portals are reached over D-Bus by the Wayland desktop part alone.
DISPLAY_HEADERS = (("X11/", ("platform/backends/x11/",)), ("wayland-", ("platform/backends/wayland/",)),
                   ("xkbcommon/", ("platform/backends/wayland/", "platform/backends/x11/")),
                   ("gio/", ("platform/backends/wayland/",)), ("glib", ("platform/backends/wayland/",)),
                   ("dbus/", ("platform/backends/wayland/",)), ("sdbus-c++/", ("platform/backends/wayland/",)))
GROUND_FILES = {"platform/win16_types.h", "platform/win16_keys.h", "platform/context.h"}
WINDOW_FOLDERS = ("user", "controls", "dialogs", "menus", "resources", "ddeml")
TEST_DRIVER = {"platform/user/test_driver.h", "platform/user/test_driver.cpp"}
SEAM = {"platform/backends/backend.h", "platform/backends/backend_types.h"}
TEST_TOPS = {"tests", "bench", "fuzz"}
# The demo's headless form is driven by the test driver, and it draws USER's own
# windows into its screenshot; it is a showcase, never shipped.
DRIVER_USERS = {"demo"}


def layer(path):
    """The layer of a file given relative to the root, or None for one we do not check."""
    parts = path.split("/")
    if parts[0] == "platform":
        if path in GROUND_FILES or (len(parts) > 2 and parts[1] == "kernel"):
            return "ground"
        if len(parts) == 2:
            return "top"  # win16.h and the like
        if parts[1] in ("gdi", "lzexpand"):
            return "drawing"
        if parts[1] == "backends":
            return "backends"
        if parts[1] in WINDOW_FOLDERS:
            return "windows"
        return "other-platform"  # a new folder: the windows' rules until placed
    if parts[0] == "src" and len(parts) > 2:
        return {"core": "core", "ui": "ui"}.get(parts[1], "programs")
    if parts[0] in TEST_TOPS:
        return "tests"
    if len(parts) > 1:
        return "programs"
    return None


def concrete_backend(target):
    return target.startswith("platform/backends/") and target not in SEAM


def allowed(source, source_layer, target):
    """None when the include is allowed, else why not."""
    target_layer = layer(target)
    if target in TEST_DRIVER and source not in TEST_DRIVER and source_layer != "tests" \
            and source.split("/")[0] not in DRIVER_USERS:
        return "the test driver is for tests and benches (platform_testing)"
    if source_layer == "tests":
        return None
    if source.startswith("platform/controls/") and target.startswith("platform/dialogs/") \
            and target != "platform/dialogs/dialog_calls.h":
        return "the controls sit under the dialog manager and include only its calls (dialog_calls.h)"
    if source_layer == "ground":
        return None if target_layer == "ground" else "the ground floor includes only the ground floor"
    if source_layer == "drawing":
        if target_layer in ("ground", "drawing"):
            return None
        return "GDI and LZEXPAND include only the ground floor and themselves"
    if source_layer == "backends":
        if target_layer in ("ground", "drawing", "backends"):
            return None
        return "a backend includes only the ground floor, GDI and the backends"
    if source_layer in ("windows", "other-platform", "top"):
        if concrete_backend(target) and source not in TEST_DRIVER:
            return "the window layer reaches the display through the seam (backends/backend.h) only"
        if target_layer in ("core", "ui", "programs"):
            return "the platform includes nothing outside platform/"
        return None
    if source_layer == "core":
        if target_layer == "ground" or target.startswith("src/core/"):
            return None
        return "src/core includes only the platform's ground floor and itself"
    if source_layer == "ui":
        if concrete_backend(target):
            return "src/ui reaches the display through the platform's calls"
        if target_layer in ("ground", "top") or target.startswith(("src/core/", "src/ui/")):
            return None
        if target_layer in ("drawing", "windows") and not internal(target):
            return None
        return "src/ui includes the platform's public headers and src/core only"
    if source_layer == "programs":
        if concrete_backend(target):
            return "a program reaches the display through the platform's calls"
        if target.startswith("platform/") and target.endswith(".h") and internal(target) \
                and target not in TEST_DRIVER and source.split("/")[0] not in DRIVER_USERS:
            return "a program uses the platform's public calls, not a header marked internal"
        return None
    return None


def resolve(source, name):
    """The included file relative to the root, or None for a header not in the tree."""
    here = os.path.dirname(source)
    for base in (here, "", "src", "platform/.."):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


_internal = {}


def internal(path):
    """A header whose opening comment says it is internal."""
    if path not in _internal:
        head = []
        with open(os.path.join(root, path), errors="replace") as f:
            for line in f:
                if not line.startswith("//"):
                    break
                head.append(line)
        _internal[path] = bool(re.search(r"\binternal\b", "".join(head), re.IGNORECASE))
    return _internal[path]


def includes(path, pattern=INCLUDE):
    with open(os.path.join(root, path), errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = pattern.match(line)
            if m:
                yield number, m.group(1)


def display_header_fault(source, source_layer, header):
    """Why a <header> may not be included here, or None."""
    if source_layer == "tests":
        return None
    for prefix, owners in DISPLAY_HEADERS:
        if header.startswith(prefix) and not source.startswith(owners):
            return f"only {' and '.join(owners)} include the display's own headers"
    return None


def closure(start):
    seen, todo = set(), [start]
    while todo:
        path = todo.pop()
        for _, name in includes(path):
            target = resolve(path, name)
            if target and target not in seen:
                seen.add(target)
                todo.append(target)
    return seen


def main():
    faults = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(".") and d != "build"]
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            source = os.path.relpath(os.path.join(folder, name), root)
            source_layer = layer(source)
            if source_layer is None:
                continue
            for number, included in includes(source):
                target = resolve(source, included)
                if not target:
                    continue
                why = allowed(source, source_layer, target)
                if why:
                    faults.append(f"{source}:{number}: includes {target}: {why}")
            if source_layer != "tests" and not source.startswith("platform/backends/"):
                with open(os.path.join(root, source), errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        if BACKEND_NAME.search(line):
                            faults.append(f"{source}:{number}: asks for the backend's name: ask for a capability")
            for number, header in includes(source, SYSTEM_INCLUDE):
                why = display_header_fault(source, source_layer, header)
                if why:
                    faults.append(f"{source}:{number}: includes <{header}>: {why}")
    if os.path.isfile(os.path.join(root, "platform/win16.h")):
        for target in sorted(closure("platform/win16.h")):
            if target.endswith(".h") and internal(target):
                faults.append(f"platform/win16.h: pulls in {target}, which is internal")
    for fault in sorted(faults):
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} fault(s): includes that cross the layers upward, or the display reached past the seam", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
