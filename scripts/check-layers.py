#!/usr/bin/env python3
"""Fails when a source file includes a private header of a room (a folder
of platform/, included as "room/name.h") whose library the file's target
does not link, directly or through what it links publicly.

The rooms and the links come from the build (cmake/Win16Layers.cmake
writes them): every target's sources and link lines, and the rooms each
platform library owns. A header of a room is checked against its own
library; a header elsewhere (a test fixture's) against each target whose
sources include it. A target that compiles some of a room's own sources
(a test of that part alone) may use that room's headers.

It also fails when a platform library links one of its own layer or a
higher one (the links run downwards only), and, once the build holds
their objects, when a platform library's objects call a symbol that only
a library it does not link defines.

  check-layers.py BUILD/layers.txt SOURCE_DIR [--every-room]

--every-room: the build holds the whole platform, so a folder of
platform/ that no library owns is an error too.
"""
import glob
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
GENEX = re.compile(r'^\$<LINK_ONLY:(.*)>$')


def read_targets(path):
    targets = {}
    with open(path) as f:
        for line in f:
            name, prop, value = line.rstrip('\n').split('\t', 2)
            items = [v for v in value.split('|') if v]
            targets.setdefault(name, {})[prop] = items
    return targets


def usage_links(props):
    """What a target hands on to whoever links it: link-only items not."""
    return [i for i in props.get('INTERFACE_LINK_LIBRARIES', [])
            if not GENEX.match(i)]


def closure(name, targets):
    seen, todo = {name}, []
    props = targets[name]
    todo += props.get('LINK_LIBRARIES', []) + usage_links(props)
    while todo:
        t = GENEX.sub(r'\1', todo.pop())
        if t in seen or t not in targets:
            continue
        seen.add(t)
        todo += usage_links(targets[t])
    return seen


def symbols(objects):
    """The global symbols the objects define and those they leave open."""
    defined, wanted = set(), set()
    for o in objects:
        out = subprocess.run(['nm', '-P', o], capture_output=True, text=True,
                             check=True).stdout
        for line in out.splitlines():
            parts = line.split()
            if len(parts) < 2:
                continue
            if parts[1] == 'U':
                wanted.add(parts[0])
            elif parts[1] in 'TDBRVW':  # upper case: global
                defined.add(parts[0])
    return defined, wanted


def check_objects(build_dir, targets, errors):
    """No platform library's objects call into a library it does not link,
    whatever header declared the call."""
    libs = {n: p for n, p in targets.items() if p.get('WIN16_LAYER')}
    table = {}
    for name in libs:
        found = glob.glob(os.path.join(build_dir, 'platform', 'CMakeFiles',
                                       name + '.dir', '**', '*.o'),
                          recursive=True)
        if not found:
            return  # not built (yet): nothing to read
        table[name] = symbols(found)
    for name in sorted(libs):
        allowed = closure(name, targets)
        for sym in sorted(table[name][1]):
            owners = [o for o in libs if sym in table[o][0]]
            if owners and not any(o in allowed for o in owners):
                errors.append('%s calls %s of %s, which it does not link'
                              % (name, sym, ', '.join(sorted(owners))))


def includes(path):
    try:
        with open(path, errors='replace') as f:
            return INCLUDE.findall(f.read())
    except OSError:
        return []


def main():
    layers, source_dir = sys.argv[1], os.path.realpath(sys.argv[2])
    every_room = '--every-room' in sys.argv[3:]
    targets = read_targets(layers)
    platform = os.path.join(source_dir, 'platform')
    rooms = {}
    for name, props in targets.items():
        for room in props.get('WIN16_ROOMS', []):
            rooms[room] = name
    errors = []

    def check(path, allowed, who, own=()):
        for inc in includes(path):
            room = inc.split('/')[0] if '/' in inc else None
            if room in rooms and rooms[room] not in allowed and room not in own:
                errors.append('%s: includes "%s" of %s, which %s does not link'
                              % (os.path.relpath(path, source_dir), inc,
                                 rooms[room], who))

    # Every room's headers, against the library that owns the room.
    for room in sorted(os.listdir(platform)):
        folder = os.path.join(platform, room)
        if room in ('include', 'internal') or not os.path.isdir(folder):
            continue
        if room not in rooms:
            if every_room:
                errors.append('platform/%s/ is the room of no library' % room)
            continue
        allowed = closure(rooms[room], targets)
        for f in sorted(os.listdir(folder)):
            if f.endswith('.h'):
                check(os.path.join(folder, f), allowed, rooms[room])

    # Every target's sources, and the headers outside platform/ they bring.
    for name in sorted(targets):
        props = targets[name]
        base = props.get('SOURCE_DIR', [source_dir])[0]
        allowed = closure(name, targets)
        todo = [os.path.realpath(s if os.path.isabs(s) else
                                 os.path.join(base, s))
                for s in props.get('SOURCES', [])
                if not s.startswith('$<')]
        # A target that builds some of a room's sources itself (a test of
        # one part) may use that room's headers.
        own = {os.path.relpath(s, platform).split(os.sep)[0]
               for s in todo if s.startswith(platform + os.sep)}
        seen = set()
        while todo:
            path = os.path.realpath(todo.pop())
            if path in seen or not path.startswith(source_dir + os.sep):
                continue
            seen.add(path)
            check(path, allowed, name, own)
            for inc in includes(path):
                local = os.path.join(os.path.dirname(path), inc)
                if os.path.isfile(local) and not local.startswith(platform):
                    todo.append(local)
    # Every platform library links only libraries of lower layers.
    for name, props in sorted(targets.items()):
        if not props.get('WIN16_LAYER'):
            continue
        layer = int(props['WIN16_LAYER'][0])
        for dep in props.get('LINK_LIBRARIES', []):
            dep = GENEX.sub(r'\1', dep)
            below = targets.get(dep, {}).get('WIN16_LAYER')
            if below and int(below[0]) >= layer:
                errors.append('%s (layer %d) links %s (layer %s), which is not'
                              ' below it' % (name, layer, dep, below[0]))
    build_dir = os.path.dirname(os.path.realpath(layers))
    check_objects(build_dir, targets, errors)
    for e in sorted(set(errors)):
        print(e)
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
