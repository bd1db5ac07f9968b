#!/usr/bin/env python3
"""batch_compare.py VESTROLA_CONVERT WORK BATCHFLOOR [ROUNDS] - times
folders of conversions, each run into an empty folder: vestrola-convert's
batch form with N workers, the same files one process each through
xargs -P N (the one-file form), gm mogrify, and the batch floor (N
workers that only read each input whole and write an output-sized file
beside its target, then rename it). N is 8 and then the processors
available (BATCH_JOBS, a list such as "8 15", chooses). Rounds run every
tool once, in a new order each round; ratios are
paired (the median of the per-round ratios). Every run starts after a
sync. Called by compare.sh."""
import itertools
import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'tests',
                                'support'))
from bmp import file_size, turned, write  # noqa: E402

tool, work, batchfloor = (os.path.abspath(a) for a in sys.argv[1:4])
rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
processors = len(os.sched_getaffinity(0))
job_counts = [int(j) for j in os.environ.get(
    'BATCH_JOBS', '%d %d' % (min(8, processors), processors)).split()]
job_counts = sorted(set(job_counts))


# files, source size and depth, target size
cases = [(1000, 640, 480, 8, 1024, 768), (200, 1280, 1024, 24, 640, 480)]
# Goals: at most this many times the floor, and this share of xargs.
floor_goal, xargs_goal = 1.15, 0.5


def commands(names, out, W, H, bits, jobs):
    size = file_size(W, H, bits)
    geometry = '%dx%d' % (W, H)
    return {
        'vestrola': ([tool, '-j', str(jobs), '-s', geometry, '-o', out] +
                     names, None),
        # One process per file: the one-file form, no shell in between.
        'xargs': (['xargs', '-P', str(jobs), '-I{}', tool, '{}',
                   out + '/{}', geometry], '\n'.join(names).encode()),
        'gm': (['gm', 'mogrify', '-output-directory', out, '-sample',
                geometry + '!', '-compress', 'none'] + names, None),
        'floor': ([batchfloor, str(jobs), str(size), out] + names, None),
    }


def run(cmd, stdin, src, out, count):
    os.mkdir(out)
    # The last run's writes go out first, so that none is charged for
    # another's write-back.
    os.sync()
    t = time.perf_counter()
    r = subprocess.run(cmd, input=stdin, cwd=src, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)
    t = time.perf_counter() - t
    written = len(os.listdir(out))
    if r.returncode != 0 or written != count:
        raise SystemExit('%s failed (%d, %d files): %s' % (
            cmd[0], r.returncode, written, r.stderr.decode()[:500]))
    return t


print()
print('batch: %s workers, %d rounds per case, tools in a new order each '
      'round;' % (' and '.join(map(str, job_counts)), rounds))
print('ratios paired (median of per-round ratios), times are medians in ms')
print('%-34s %8s %8s %9s %9s %9s %9s %s' % (
    'case', 'v/floor', 'v/xargs', 'vestrola', 'floor', 'xargs', 'gm',
    'goals'))
missed = 0
for count, w, h, bits, W, H in cases:
    src = os.path.join(work, 'batch-%dx%dx%d' % (w, h, bits))
    os.mkdir(src)
    names = ['f%04d.bmp' % i for i in range(count)]
    for i, n in enumerate(names):
        write(os.path.join(src, n), turned(w, h, bits, i))
    out = os.path.join(work, 'batch-out')
    for jobs in job_counts:
        cmds = commands(names, out, W, H, bits, jobs)
        tools = list(cmds)
        orders = list(itertools.permutations(tools))
        times = {name: [] for name in tools}
        for name in tools:  # warm the page cache
            run(*cmds[name], src, out, count)
            if name == 'vestrola':
                shutil.move(out, out + '-vestrola')
            elif name == 'xargs':
                # The batch writes what the one-file form writes.
                for n in names[::50]:
                    with open(os.path.join(out, n), 'rb') as a, open(
                            os.path.join(out + '-vestrola', n), 'rb') as b:
                        if a.read() != b.read():
                            raise SystemExit('batch and one-file differ: ' + n)
                shutil.rmtree(out + '-vestrola')
            shutil.rmtree(out, ignore_errors=True)
        for r in range(rounds):
            for name in orders[(r * 7) % len(orders)]:
                times[name].append(run(*cmds[name], src, out, count))
                shutil.rmtree(out)
        med = {name: statistics.median(t) * 1000 for name, t in times.items()}
        paired = lambda other: statistics.median(
            v / o for v, o in zip(times['vestrola'], times[other]))
        r_floor, r_xargs = paired('floor'), paired('xargs')
        ok = r_floor <= floor_goal and r_xargs <= xargs_goal
        missed += not ok
        label = '%d x %dx%dx%d -> %dx%d -j %d' % (count, w, h, bits, W, H,
                                                  jobs)
        print('%-34s %8.3f %8.3f %9.1f %9.1f %9.1f %9.1f <=%.2f, <=%.2f %s' % (
            label, r_floor, r_xargs, med['vestrola'], med['floor'],
            med['xargs'], med['gm'], floor_goal, xargs_goal,
            'met' if ok else 'MISSED'))
    shutil.rmtree(src)
print('batch goals missed: %d of %d cases' % (missed,
                                              len(cases) * len(job_counts)))
