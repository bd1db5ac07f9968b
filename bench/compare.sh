#!/usr/bin/env bash
# compare.sh VESTROLA_CONVERT [ROUNDS] - times vestrola-convert against
# GraphicsMagick, ImageMagick, Pillow and the floor (a program that only
# reads the input whole and writes a file of the output's size, replacing
# an existing one as safely as vestrola-convert: flushed, then renamed), in
# rounds that run every tool once, and prints medians and ratios per
# case; then the peak memory of each conversion beside what its blocks
# need; last, what replacing an existing file costs over writing a new
# one. Every tool's output is checked for its size and depth: a tool that
# writes another depth does other work, and is left out of the ratio to
# the fastest peer. The peers write their output in place, not flushed;
# vestrola-convert and the floor replace it flushed, and their rows say
# so. Beside the floor, each case has its physical limit, from this
# machine's copy rates measured then (bench/copyrate.c): the input read
# from the page cache and the output written to it, into and from memory
# already touched. Ratios come first. The order of the tools changes from round to round, so that no
# tool always runs right after the same one (a Python start-up leaves
# the caches cold for whatever follows). Ratios are paired: the median of
# the ratios taken within each round, which holds when the machine's
# speed drifts between rounds. Then, in a section of its own, the batch
# case: folders of files through vestrola-convert's batch form beside one
# process per file, gm mogrify and a batch floor (bench/batch_compare.py;
# BATCH_ROUNDS rounds, 5 by default; BATCH=0 leaves it out).
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 VESTROLA_CONVERT [ROUNDS]" >&2
  exit 64
fi
convert_tool=$(readlink -f "$1")
rounds=${2:-15}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vestrola-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

cc -O2 -o "$work/floor" "$here/floor.c"
cc -O2 -o "$work/copyrate" "$here/copyrate.c"

PYTHONPATH="$here/../tests/support" /usr/bin/python3 - "$convert_tool" "$work" "$rounds" <<'PY'
import os, statistics, struct, subprocess, sys, time
from bmp import file_size, stride, turned, write

tool, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])

cases = [(640, 480, 8, 1280, 1024), (1280, 1024, 24, 640, 480),
         (800, 600, 4, 1024, 768), (1024, 768, 1, 800, 600),
         (4000, 3000, 24, 1280, 1024), (12000, 9000, 24, 1920, 1080)]

def commands(src, out, W, H, bits):
    size = file_size(W, H, bits)
    pil = ('from PIL import Image; Image.open(%r).resize((%d, %d), '
           'Image.NEAREST).save(%r)' % (src, W, H, out))
    return {
        'vestrola': [tool, src, out, '%dx%d' % (W, H)],
        'floor': [os.path.join(work, 'floor'), src, out, str(size)],
        'gm': ['gm', 'convert', src, '-sample', '%dx%d!' % (W, H),
               '-compress', 'none', 'BMP3:' + out],
        'imagemagick': ['/usr/bin/convert', src, '-sample', '%dx%d!' % (W, H),
                        '-compress', 'none', 'BMP3:' + out],
        'pillow': ['/usr/bin/python3', '-c', pil],
    }

def run(cmd):
    t = time.perf_counter()
    r = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    t = time.perf_counter() - t
    if r.returncode != 0:
        raise SystemExit('%s failed: %s' % (cmd[0], r.stderr.decode()))
    return t

def output_fault(path, W, H, bits, bmp=True):
    """None when path is a BMP of W x H at that depth and of the size
    such a file has (the floor's output only of that size); else what it
    is instead."""
    want = file_size(W, H, bits)
    with open(path, 'rb') as f:
        head = f.read(54)
    got = os.path.getsize(path)
    if not bmp:
        return None if got == want else '%d bytes, not %d' % (got, want)
    if len(head) < 30 or head[:2] != b'BM':
        return 'not a BMP'
    w, h = struct.unpack('<ii', head[18:26])
    depth = struct.unpack('<H', head[28:30])[0]
    if (w, abs(h), depth) != (W, H, bits):
        return '%dx%dx%d, not %dx%dx%d' % (w, abs(h), depth, W, H, bits)
    if got != want:
        return '%d bytes, not %d' % (got, want)
    return None


def copy_limit(src, out_bytes):
    """Read and write rates (GB/s) and the physical limit (ms)."""
    r = subprocess.run([os.path.join(work, 'copyrate'), src, str(out_bytes),
                        work], stdout=subprocess.PIPE, text=True, check=True)
    return [float(v) for v in r.stdout.split()]


def peak_kib(cmd):
    r = subprocess.run(['/usr/bin/time', '-v'] + cmd, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    for line in r.stderr.splitlines():
        if 'Maximum resident set size' in line:
            return int(line.split(':')[1])
    return -1

def round_order(names, r):
    # Round r starts at tool k and steps by s through the five tools (a
    # prime count, so every step visits all): over the steps 1 to 4 each
    # tool comes right after each other one, instead of always after the
    # same one as a plain rotation would have it.
    n = len(names)
    s = 1 + r % (n - 1)
    k = (r // (n - 1)) % n
    return [names[(k + i * s) % n] for i in range(n)]

peers = ['gm', 'imagemagick', 'pillow']
# Goals per case: at most this many times the floor; at most this many
# times the physical limit (None: no goal); at most this share of the
# fastest peer that does the same work (None: no goal).
small = (1.10, None, 0.15)
goals = {0: small, 1: small, 2: small, 3: small, 4: (0.70, 3.0, None),
         5: (0.70, 3.0, None)}
print('%d rounds per case, tools in a new order each round; ratios are '
      'paired' % rounds)
print('(median of the per-round ratios), times are medians in ms; '
      'vestrola and the floor')
print('replace the output flushed, the peers (*) write it in place, not '
      'flushed;')
print('limit: the physical limit from the copy rates measured in that case')
print('%-28s %8s %8s %8s %-6s %9s %9s %8s %9s %9s %9s  %s' % (
    'case', 'v/floor', 'v/limit', 'v/peer', 'peer', 'vestrola', 'floor',
    'limit', 'gm*', 'imagemag*', 'pillow*', 'goals'))
memory = []
rates = []
unlike = []
missed = 0
for n, (w, h, bits, W, H) in enumerate(cases):
    src = os.path.join(work, 'in-%dx%dx%d.bmp' % (w, h, bits))
    out = os.path.join(work, 'out.bmp')
    write(src, turned(w, h, bits))
    cmds = commands(src, out, W, H, bits)
    names = list(cmds)
    times = {name: [] for name in names}
    label = '%dx%dx%d -> %dx%d' % (w, h, bits, W, H)
    # Each tool once to warm the page cache and the loaders, its output
    # checked.
    same = []
    for name in names:
        run(cmds[name])
        fault = output_fault(out, W, H, bits, bmp=name != 'floor')
        if fault and name in ('vestrola', 'floor'):
            raise SystemExit('%s: %s wrote %s' % (label, name, fault))
        if fault:
            unlike.append((label, name, fault))
        elif name in peers:
            same.append(name)
    read_rate, write_rate, limit = copy_limit(src, file_size(W, H, bits))
    rates.append((label, read_rate, write_rate, limit))
    for r in range(rounds):
        for name in round_order(names, r):
            times[name].append(run(cmds[name]))
    med = {name: statistics.median(t) * 1000 for name, t in times.items()}
    paired = lambda other: statistics.median(
        v / o for v, o in zip(times['vestrola'], times[other]))
    r_floor = paired('floor')
    r_limit = statistics.median(times['vestrola']) * 1000 / limit
    peer = min(same, key=lambda p: med[p]) if same else None
    r_peer = paired(peer) if peer else float('nan')
    floor_goal, limit_goal, peer_goal = goals[n]
    ok = (r_floor <= floor_goal and
          (limit_goal is None or r_limit <= limit_goal) and
          (peer_goal is None or (peer is not None and r_peer <= peer_goal)))
    missed += not ok
    goal_text = 'floor<=%.2f' % floor_goal
    if limit_goal is not None:
        goal_text += ', limit<=%.1f' % limit_goal
    if peer_goal is not None:
        goal_text += ', peer<=%.2f' % peer_goal
    print('%-28s %8.3f %8.3f %8.3f %-6s %9.2f %9.2f %8.2f %9.2f %9.2f %9.2f  '
          '%s %s' % (
              label, r_floor, r_limit, r_peer, (peer or '-')[:6],
              med['vestrola'], med['floor'], limit, med['gm'],
              med['imagemagick'], med['pillow'], goal_text,
              'met' if ok else 'MISSED'))
    blocks = (1064 + stride(w, bits) * h + stride(W, bits) * H) // 1024
    memory.append((label, peak_kib(cmds['vestrola']), blocks,
                   peak_kib(cmds['floor'])))
print('goals missed: %d of %d cases' % (missed, len(cases)))
for label, name, fault in unlike:
    print('%s: %s wrote %s: other work, left out of v/peer' % (
        label, name, fault))
print()
print('%-28s %12s %12s %12s' % ('copy rates', 'read GB/s', 'write GB/s',
                                'limit ms'))
for label, read_rate, write_rate, limit in rates:
    print('%-28s %12.2f %12.2f %12.3f' % (label, read_rate, write_rate,
                                          limit))
print()
print('%-28s %12s %12s %12s' % ('peak memory (KiB)', 'vestrola', 'blocks',
                                'floor'))
for label, peak, blocks, floor_peak in memory:
    print('%-28s %12d %12d %12d' % (label, peak, blocks, floor_peak))

# --- replacing a file vs writing a new one --------------------------------
# The cases above replace the output of the round before. A replacement
# is flushed to disk (the new file before the rename, its folder after)
# and a new file is not: the same conversion timed both ways, the order
# alternating, shows what the flushes cost on this disk.
print()
print('replacing vs writing a new file, vestrola only; medians in ms, the '
      'cost paired')
print('%-28s %9s %9s %9s' % ('case', 'cost', 'new', 'replace'))
for (w, h, bits, W, H) in (cases[0], cases[1], cases[4]):
    src = os.path.join(work, 'in-%dx%dx%d.bmp' % (w, h, bits))
    fresh = os.path.join(work, 'fresh.bmp')
    kept = os.path.join(work, 'kept.bmp')
    size = '%dx%d' % (W, H)
    run([tool, src, kept, size])  # the file each replacement replaces
    t_new, t_rep = [], []
    for r in range(rounds):
        for kind in (('new', 'rep') if r % 2 == 0 else ('rep', 'new')):
            if kind == 'new':
                if os.path.exists(fresh):
                    os.unlink(fresh)
                t_new.append(run([tool, src, fresh, size]))
            else:
                t_rep.append(run([tool, src, kept, size]))
    cost = statistics.median(r - n for r, n in zip(t_rep, t_new)) * 1000
    print('%-28s %9.2f %9.2f %9.2f' % (
        '%dx%dx%d -> %dx%d' % (w, h, bits, W, H), cost,
        statistics.median(t_new) * 1000, statistics.median(t_rep) * 1000))
PY

# ---------------------------------------------------------------- batch
# A folder of files at a time: vestrola-convert -j N, xargs -P N with one
# process per file, gm mogrify and the batch floor.
batch_case() {
  cc -O2 -o "$work/batchfloor" "$here/batchfloor.c"
  /usr/bin/python3 "$here/batch_compare.py" "$convert_tool" "$work" \
    "$work/batchfloor" "${BATCH_ROUNDS:-5}"
}
if [ "${BATCH:-1}" != 0 ]; then
  batch_case
fi
