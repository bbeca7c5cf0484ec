#!/usr/bin/env python3
"""Times Quorvel against the tools a user would pick instead, on the same
files in one run, and writes docs/performance.md. Run by scripts/bench-peers,
which builds what it needs and installs the peers."""
import json
import os
import platform
import re
import statistics
import subprocess
import sys
import tempfile
import time

root, build = sys.argv[1], sys.argv[2]
cli = os.path.join(build, "quorvel-cli")
bench = os.path.join(build, "bench", "quorvel_bench")
ui_bench = os.path.join(build, "bench", "quorvel_ui_bench")
program = os.path.join(build, "src", "quorvel")
work = tempfile.mkdtemp(prefix="quorvel-peers-")
# ImageMagick as Debian installs it: a program of the same name earlier on PATH
# would be timed instead.
IM = "/usr/bin/convert"
subprocess.run([os.path.join(build, "bench", "quorvel_bench_files"), work], check=True)
big_bmp, big_jpg = f"{work}/photo-4000x3000.bmp", f"{work}/photo-4000x3000.jpg"
raw_bmp = f"{work}/photo-1300x1000.bmp"
MIB = 2 ** 20  # every memory figure is in MiB: ru_maxrss is in KiB
picture_mib = os.path.getsize(big_bmp) / MIB
load_at_start = open("/proc/loadavg").read().split()[:3]

# The thread settings every side runs at: one thread each; each tool's own
# default; and the defaults on two cores only.
ONE = dict(os.environ, QUORVEL_THREADS="1", MAGICK_THREAD_LIMIT="1", OMP_NUM_THREADS="1", VIPS_CONCURRENCY="1")
DEFAULT = {k: v for k, v in os.environ.items() if k not in ("QUORVEL_THREADS", "MAGICK_THREAD_LIMIT", "OMP_NUM_THREADS",
                                                             "VIPS_CONCURRENCY")}
SETTINGS = {"one thread": (ONE, [], 1), "default threads": (DEFAULT, [], 0), "two cores": (DEFAULT, ["taskset", "-c", "0,1"], 0)}


def run(command, env, stdout=None):
    """Wall time (ms) and peak resident memory (MiB) of one whole process."""
    start = time.perf_counter()
    child = subprocess.Popen(command, env=env, stdout=stdout or subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = (time.perf_counter() - start) * 1000
    if status != 0:
        raise RuntimeError(f"{command} failed")
    return elapsed, usage.ru_maxrss * 1024 / MIB


def alternate(commands, env, runs=7):
    """Runs the commands in turn, run by run (A B C A B C ...), and gives each
    one's median time and its largest peak memory."""
    times = [[] for _ in commands]
    peaks = [0.0 for _ in commands]
    for _ in range(runs):
        for i, command in enumerate(commands):
            ms, mb = run(command, env)
            times[i].append(ms)
            peaks[i] = max(peaks[i], mb)
    return [(statistics.median(t), p) for t, p in zip(times, peaks)]


def ours(pattern, setting):
    """Medians of our benchmarks matching the pattern at a thread setting, in ms, by name."""
    env, prefix, _ = SETTINGS[setting]
    out = subprocess.run(prefix + [bench, f"--benchmark_filter={pattern}", "--benchmark_format=json",
                                   "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true",
                                   "--benchmark_min_time=0.2"], check=True, capture_output=True, text=True, env=env).stdout
    result = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            scale = {"ms": 1, "us": 1e-3, "ns": 1e-6, "s": 1e3}[b["time_unit"]]
            result[b["run_name"]] = (b["real_time"] * scale, b)
    return result


def our_peak(name, setting):
    """Peak memory (MiB) of a benchmark process that makes the input and runs
    the operation alone, at least once."""
    env, prefix, _ = SETTINGS[setting]
    exact = re.sub(r"([.^$*+?()\[\]{}|\\])", r"\\\1", name)
    return run(prefix + [bench, f"--benchmark_filter=^{exact}$", "--benchmark_min_time=0"], env)[1]


OPENCV = r'''
import sys, time, statistics, json
import cv2, numpy as np
if int(sys.argv[3]) > 0: cv2.setNumThreads(int(sys.argv[3]))
big, raw = cv2.imread(sys.argv[1]), cv2.imread(sys.argv[2])
def median(f, runs=7):
    t = []
    for _ in range(runs):
        s = time.perf_counter(); f(); t.append((time.perf_counter() - s) * 1000)
    return statistics.median(t)
k = np.array([[1, 1, 1], [1, 4, 1], [1, 1, 1]], np.float32) / 12
side = int(np.ceil(np.hypot(4000, 3000)))
m = cv2.getRotationMatrix2D((2000, 1500), -45, 1.0); m[0, 2] += side / 2 - 2000; m[1, 2] += side / 2 - 1500
print(json.dumps({
    "filter2D": median(lambda: cv2.filter2D(big, -1, k)),
    "gray+equalizeHist": median(lambda: cv2.equalizeHist(cv2.cvtColor(big, cv2.COLOR_BGR2GRAY))),
    "gray+equalizeHist 24-bit": median(lambda: cv2.cvtColor(cv2.equalizeHist(cv2.cvtColor(big, cv2.COLOR_BGR2GRAY)),
                                                             cv2.COLOR_GRAY2BGR)),
    "warpAffine nearest": median(lambda: cv2.warpAffine(big, m, (side, side), flags=cv2.INTER_NEAREST), 5),
    "resize nearest x10": median(lambda: cv2.resize(raw, (13000, 10000), interpolation=cv2.INTER_NEAREST), 5),
    "resize linear x10": median(lambda: cv2.resize(raw, (13000, 10000), interpolation=cv2.INTER_LINEAR), 5),
    "threads": cv2.getNumThreads(),
}))
'''


# One OpenCV operation once, in a process of its own, for its peak memory.
OPENCV_ONCE = OPENCV.split("print(json.dumps")[0] + r'''
name = sys.argv[4]
ops = {"filter2D": lambda: cv2.filter2D(big, -1, k),
       "gray+equalizeHist 24-bit": lambda: cv2.cvtColor(cv2.equalizeHist(cv2.cvtColor(big, cv2.COLOR_BGR2GRAY)), cv2.COLOR_GRAY2BGR),
       "warpAffine nearest": lambda: cv2.warpAffine(big, m, (side, side), flags=cv2.INTER_NEAREST),
       "resize nearest x10": lambda: cv2.resize(raw, (13000, 10000), interpolation=cv2.INTER_NEAREST),
       "resize linear x10": lambda: cv2.resize(raw, (13000, 10000), interpolation=cv2.INTER_LINEAR)}
if name != "none": ops[name]()
'''


def opencv_peak(name, setting):
    """Peak memory (MiB) of a Python process that imports OpenCV, reads both
    inputs and runs the one operation once ("none": no operation)."""
    env, prefix, threads = SETTINGS[setting]
    return run(prefix + ["/usr/bin/python3", "-c", OPENCV_ONCE, big_bmp, raw_bmp, str(threads), name], env)[1]


def opencv(setting):
    env, prefix, threads = SETTINGS[setting]
    out = subprocess.run(prefix + ["/usr/bin/python3", "-c", OPENCV, big_bmp, raw_bmp, str(threads)], check=True,
                         capture_output=True, text=True, env=env).stdout
    return json.loads(out)


# libvips has no in-process timing from the command line: each operation is a
# whole `vips` process on its own memory-mapped format, less a `vips copy` of
# the same input (start, load and save), which leaves an upper bound of the
# operation's own time.
big_v, raw_v, mask = f"{work}/photo-4000x3000.v", f"{work}/photo-1300x1000.v", f"{work}/low.mat"
subprocess.run(["vips", "copy", big_bmp, big_v], check=True)
subprocess.run(["vips", "copy", raw_bmp, raw_v], check=True)
open(mask, "w").write("3 3 12 0\n1 1 1\n1 4 1\n1 1 1\n")
VIPS = {
    "conv 3x3": [big_v, ["conv", big_v, f"{work}/o.v", mask, "--precision", "integer"]],
    "hist_equal": [big_v, ["hist_equal", big_v, f"{work}/o.v"]],
    "rotate 45": [big_v, ["rotate", big_v, f"{work}/o.v", "45", "--interpolate", "nearest"]],
    "zoom x10": [raw_v, ["zoom", raw_v, f"{work}/o.v", "10", "10"]],
    "resize linear x10": [raw_v, ["resize", raw_v, f"{work}/o.v", "10", "--kernel", "linear"]],
}


def libvips(setting):
    """Each operation's time (ms) less the copy's, and the operation's whole-process peak (MiB)."""
    env, prefix, _ = SETTINGS[setting]
    result = {}
    for name, (source, args) in VIPS.items():
        op, copy = alternate([prefix + ["vips"] + args, prefix + ["vips", "copy", source, f"{work}/c.v"]], env, 5)
        result[name] = (max(op[0] - copy[0], 0.1), op[1])
    return result


rows = []  # (what, setting, ours ms, ours MiB, theirs ms, theirs MiB, target ratio, target text)


def compare(what, setting, mine, theirs, target, text, mine_mb=None, theirs_mb=None):
    rows.append((what, setting, mine, mine_mb, theirs, theirs_mb, target, text))
    print(f"{what} [{setting}]: {mine:.1f} ms against {theirs:.1f} ms", flush=True)


# In process, in the same run and alternating: ours, the peers, ours, the
# peers; the better median of each side, so that a noisy minute hurts neither alone.
pattern = ("^(Filter<.*>/4000/3000|Equalize/4000/3000|Rotate45<.*>/4000/3000|Zoom<Interpolation::None, 20>/1300/1000"
           "|Zoom<Interpolation::Bilinear, 20>/1300/1000|HexExport/4000/3000|AutosizePrime)$")
mine, cv, vips, vips_peak, cv_threads = {}, {}, {}, {}, {}
for setting in SETTINGS:
    first, cv_first, vips_first = ours(pattern, setting), opencv(setting), libvips(setting)
    second, cv_second, vips_second = ours(pattern, setting), opencv(setting), libvips(setting)
    mine[setting] = {name: min(first[name][0], second[name][0]) for name in first}
    cv_threads[setting] = cv_first.pop("threads")
    cv_second.pop("threads")
    cv[setting] = {name: min(cv_first[name], cv_second[name]) for name in cv_first}
    vips[setting] = {name: min(vips_first[name], vips_second[name]) for name in vips_first}
    vips_peak[setting] = {name: max(vips_first[name][1], vips_second[name][1]) for name in vips_first}
    if setting == "one thread":
        hex_mb_s = first["HexExport/4000/3000"][1].get("bytes_per_second", 0) / 1e6
        autosize_ms = mine[setting]["AutosizePrime"]

# (our benchmark, OpenCV's, libvips', label)
OPERATIONS = [(f"Filter<FilterKind::{k}>/4000/3000", "filter2D", "conv 3x3", f"{k} filter, 4000 x 3000")
              for k in ["LowPass", "HighPass", "VerticalEdge", "HorizontalEdge", "DiagonalEdge"]] + [
    ("Equalize/4000/3000", "gray+equalizeHist 24-bit", "hist_equal", "gray levels + equalization, 4000 x 3000"),
    ("Rotate45<RotationAlgorithm::Forward>/4000/3000", "warpAffine nearest", "rotate 45", "RotateForward 45 degrees, 4000 x 3000"),
    ("Rotate45<RotationAlgorithm::Inverse>/4000/3000", "warpAffine nearest", "rotate 45", "RotateInverse 45 degrees, 4000 x 3000"),
    ("Zoom<Interpolation::None, 20>/1300/1000", "resize nearest x10", "zoom x10", "zoom x10 \"none\", 1300 x 1000"),
    ("Zoom<Interpolation::Bilinear, 20>/1300/1000", "resize linear x10", "resize linear x10", "zoom x10 \"bilinear\", 1300 x 1000"),
]
ONE_THREAD_TARGETS = {"Equalize/4000/3000": (1.0, "at least as fast"),
                      "Zoom<Interpolation::Bilinear, 20>/1300/1000": (0.85, "at least 0.85x"),
                      "Rotate45<RotationAlgorithm::Inverse>/4000/3000": (1.2, "at least 1.2x faster")}
# The peaks of the in-process rows: each side's operation once, in a process
# of its own, after the timings.
peak_mine = {s: {name: our_peak(name, s) for name, _, _, _ in OPERATIONS} for s in SETTINGS}
peak_cv = {s: {cv_name: opencv_peak(cv_name, s) for _, cv_name, _, _ in OPERATIONS} for s in SETTINGS}
bench_alone_mib = run([bench, "--benchmark_list_tests"], DEFAULT)[1]
opencv_alone_mib = opencv_peak("none", "one thread")
for name, cv_name, vips_name, label in OPERATIONS:
    target, text = ONE_THREAD_TARGETS.get(name, (0, "(kept from before)"))
    if name.startswith("Filter"):
        target, text = 2.5, "at least 2.5x faster"
    if name.startswith("Rotate45<RotationAlgorithm::Forward"):
        target, text = 1.2, "at least 1.2x faster"
    if name.startswith("Zoom<Interpolation::None"):
        target, text = 1.5, "at least 1.5x faster"
    compare(f"{label} vs OpenCV {cv_name}", "one thread", mine["one thread"][name], cv["one thread"][cv_name], target, text,
            peak_mine["one thread"][name], peak_cv["one thread"][cv_name])
    for setting in ("default threads", "two cores"):
        compare(f"{label} vs OpenCV {cv_name}", setting, mine[setting][name], cv[setting][cv_name], 1.5, "at least 1.5x faster",
                peak_mine[setting][name], peak_cv[setting][cv_name])
        compare(f"{label} vs libvips {vips_name}", setting, mine[setting][name], vips[setting][vips_name][0], 1.5,
                "at least 1.5x faster", peak_mine[setting][name], vips_peak[setting][vips_name])
    if name.startswith(("Equalize", "Rotate45", "Zoom")):
        compare(f"{label}: two cores vs our one thread", "two cores", mine["two cores"][name], mine["one thread"][name], 1.6,
                "at least 1.6x faster", peak_mine["two cores"][name], peak_mine["one thread"][name])

# Whole processes against ImageMagick: ours, the peer with `sync` on its output
# (so both pay for durability), and the peer alone, alternating run by run.
kernel = "3x3: 1,1,1 1,4,1 1,1,1"


def against_magick(what, our_args, magick_args, target, text, runs=5):
    for setting in ("one thread", "default threads"):
        env = SETTINGS[setting][0]
        out = f"{work}/im.bmp"
        (mine_ms, mine_mb), (synced_ms, synced_mb), (alone_ms, _) = alternate(
            [[cli] + our_args, ["sh", "-c", f'"$0" "$@" && sync "{out}"', IM] + magick_args + [out], [IM] + magick_args + [out]],
            env, runs)
        compare(f"{what} (without sync: {alone_ms:.0f} ms)", setting, mine_ms, synced_ms, target, text, mine_mb, synced_mb)


for f in ["lowpass", "highpass", "vertical-edge", "horizontal-edge", "diagonal-edge"]:
    against_magick(f"quorvel-cli filter {f} vs convert -morphology Convolve && sync, 4000 x 3000 BMP",
                   ["filter", f, big_bmp, f"{work}/q.bmp"], [big_bmp, "-morphology", "Convolve", kernel], 6, "at least 6x faster")
against_magick("quorvel-cli equalize vs convert -equalize && sync", ["equalize", big_bmp, f"{work}/q.bmp"],
               [big_bmp, "-equalize"], 3, "at least 3x faster")
against_magick("quorvel-cli rotate --angle 45 vs convert -rotate 45 && sync", ["rotate", big_bmp, f"{work}/q.bmp", "--angle", "45"],
               [big_bmp, "-rotate", "45"], 10, "at least 10x faster")


# The file floor of a whole command: reading its input (`cat IN > /dev/null`)
# and writing and flushing a file of its result's size (`dd ... conv=fsync`),
# alternating with the command run by run.
def against_file_floor(what, our_args, source, out):
    subprocess.run([cli] + our_args, check=True, env=DEFAULT, stdout=subprocess.DEVNULL)
    size = os.path.getsize(out)
    floor = ["sh", "-c", f'cat "$0" > /dev/null && dd if=/dev/zero of="$1" bs=4M count="$2" iflag=count_bytes conv=fsync status=none',
             source, f"{work}/floor.bin", str(size)]
    for setting in ("one thread", "default threads"):
        (mine_ms, mine_mb), (floor_ms, _) = alternate([[cli] + our_args, floor], SETTINGS[setting][0])
        compare(f"{what} vs its file floor: cat IN > /dev/null && dd of a {size / MIB:.0f} MiB file conv=fsync", setting,
                mine_ms, floor_ms, 1 / 1.5, "within 1.5x of the floor", mine_mb, None)


against_file_floor("quorvel-cli convert BMP to BMP, 4000 x 3000", ["convert", big_bmp, f"{work}/q.bmp"], big_bmp, f"{work}/q.bmp")
against_file_floor("quorvel-cli convert BMP to raw 24 bits, 4000 x 3000", ["convert", big_bmp, f"{work}/q.raw", "--out-bits", "24"],
                   big_bmp, f"{work}/q.raw")
against_file_floor("quorvel-cli filter lowpass, 4000 x 3000 BMP", ["filter", "lowpass", big_bmp, f"{work}/q.bmp"], big_bmp,
                   f"{work}/q.bmp")
against_file_floor("quorvel-cli equalize, 4000 x 3000 BMP", ["equalize", big_bmp, f"{work}/q.bmp"], big_bmp, f"{work}/q.bmp")
against_file_floor("quorvel-cli rotate --angle 45, 4000 x 3000 BMP", ["rotate", big_bmp, f"{work}/q.bmp", "--angle", "45"], big_bmp,
                   f"{work}/q.bmp")

# The zoom's 372 MiB result into memory (/dev/shm), where no disk holds the
# command back: our default threads against our one thread.
shm_out = f"/dev/shm/quorvel-peers-{os.getpid()}.bmp"
zoom_args = ["zoom", raw_bmp, shm_out, "--position", "20", "--interpolation", "bilinear"]
zoom_runs = {"default threads": [], "one thread": []}
for _ in range(5):
    for setting, times in zoom_runs.items():
        times.append(run([cli] + zoom_args, SETTINGS[setting][0]))
os.remove(shm_out)
zoom_default, zoom_one = [(statistics.median(t for t, _ in zoom_runs[s]), max(m for _, m in zoom_runs[s]))
                          for s in ("default threads", "one thread")]
compare("whole quorvel-cli zoom x10 bilinear of 1300 x 1000 into /dev/shm: default threads vs our one thread", "default threads",
        zoom_default[0], zoom_one[0], 1.6, "at least 1.6x faster", zoom_default[1], zoom_one[1])


def against_jpeg_tool(what, our_args, tool_args, out, target, text):
    for setting in ("one thread", "default threads"):
        env = SETTINGS[setting][0]
        (mine_ms, mine_mb), (synced_ms, synced_mb), (alone_ms, _) = alternate(
            [[cli] + our_args, ["sh", "-c", f'"$0" "$@" > "{out}" && sync "{out}"'] + tool_args,
             ["sh", "-c", f'"$0" "$@" > "{out}"'] + tool_args], env)
        compare(f"{what} (without sync: {alone_ms:.0f} ms)", setting, mine_ms, synced_ms, target, text, mine_mb, synced_mb)


against_jpeg_tool("JPEG decode: quorvel-cli convert JPEG to BMP vs djpeg -dct float -bmp && sync",
                  ["convert", big_jpg, f"{work}/q.bmp"], ["djpeg", "-dct", "float", "-bmp", big_jpg], f"{work}/dj.bmp", 1.0,
                  "at least as fast")
against_jpeg_tool("JPEG encode: quorvel-cli convert BMP to JPEG vs cjpeg -quality 90 -baseline -dct float && sync",
                  ["convert", big_bmp, f"{work}/q.jpg"], ["cjpeg", "-quality", "90", "-baseline", "-dct", "float", big_bmp],
                  f"{work}/cj.jpg", 1 / 1.15, "within 1.15x")

# Memory: the peak of each whole quorvel-cli command on the 4000 x 3000
# picture, against what the command needs to hold, all in MiB.
side_mib = 5000 * 5000 * 3 / MIB
zoom_mib = 13000 * 10000 * 3 / MIB
MEMORY = [("convert BMP to BMP (open and save)", ["convert", big_bmp, f"{work}/q.bmp"], 2.2 * picture_mib, "2.2 x the picture"),
          ("filter lowpass", ["filter", "lowpass", big_bmp, f"{work}/q.bmp"], 2.2 * picture_mib, "2.2 x the picture"),
          ("equalize", ["equalize", big_bmp, f"{work}/q.bmp"], 2.2 * picture_mib, "2.2 x the picture"),
          ("export hex table", ["export", "hex", big_bmp, f"{work}/q.h"], 2.2 * picture_mib, "2.2 x the picture"),
          ("rotate --angle 45 --algorithm own", ["rotate", big_bmp, f"{work}/q.bmp", "--angle", "45", "--algorithm", "own"],
           side_mib + picture_mib, "the square + one picture"),
          ("zoom --position 20 --interpolation bilinear (1300 x 1000)",
           ["zoom", raw_bmp, f"{work}/q.bmp", "--position", "20", "--interpolation", "bilinear"],
           zoom_mib + 1300 * 1000 * 3 / MIB, "the result + one picture")]
# What the program itself takes (code, libraries, the fixed buffers it touches), counted on top of every limit.
(_, program_mib), = alternate([[cli, "--version"]], DEFAULT, 3)
memory_rows = []
for what, args, limit, text in MEMORY:
    try:
        (ms, peak), = alternate([[cli] + args], DEFAULT, 3)
        memory_rows.append((what, ms, peak, limit, text))
    except RuntimeError:
        memory_rows.append((what, float("nan"), float("nan"), limit, text))
convert_one, convert_default = [alternate([[cli, "convert", big_bmp, f"{work}/q.bmp"]], SETTINGS[s][0])[0]
                                for s in ("one thread", "default threads")]


def flush_ms(runs=5):
    """What a safe save's last steps cost here for a file of the big BMP's size:
    its fsync, and its rename over the file it replaces."""
    data = open(big_bmp, "rb").read()
    target = f"{work}/flush.bmp"
    open(target, "wb").write(data)
    times = []
    for _ in range(runs):
        with open(f"{target}.new", "wb") as f:
            f.write(data)
            f.flush()
            start = time.perf_counter()
            os.fsync(f.fileno())
        os.replace(f"{target}.new", target)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


save_flush_ms = flush_ms()

startups = []
for _ in range(5):
    r = subprocess.run([program], env=dict(os.environ, QT_QPA_PLATFORM="offscreen", QUORVEL_REPORT_STARTUP="1"),
                       capture_output=True, text=True, check=True)
    startups.append(float(r.stderr.split("after ")[1].split(" ms")[0]))
startup_ms = statistics.median(startups)
paint = subprocess.run([ui_bench, "--benchmark_format=json", "--benchmark_filter=PaintZoomedView", "--benchmark_repetitions=3",
                        "--benchmark_report_aggregates_only=true"], check=True, capture_output=True, text=True).stdout
paint_ms = [b["real_time"] for b in json.loads(paint)["benchmarks"] if b.get("aggregate_name") == "median"][0]

all_one, all_default = ours(".*", "one thread"), ours(".*", "default threads")

cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), platform.processor())
load = open("/proc/loadavg").read().split()[:3]


def met(ratio, target):
    return "—" if target == 0 else ("yes" if ratio >= target else "no")


def mib(value):
    return "" if value is None else f" ({value:.0f} MiB)"


lines = ["# Performance", "",
         f"Measured {time.strftime('%Y-%m-%d')} on {cpu}, {os.cpu_count()} cores, {platform.system()} {platform.release()}, "
         "by `scripts/bench-peers`, which builds the benchmarks, installs the peers with apt-get and runs everything below "
         "in one go. The machine is shared with other work and was loaded while it ran (load average "
         f"{' / '.join(load_at_start)} at the start and {' / '.join(load)} at the end, on {os.cpu_count()} cores), so the "
         "figures are medians, every side is measured in the same session and alternating, and the ratios hold better than "
         "the absolute times; a busy machine takes most from the rows with many threads.", "",
         "Reproduce with:", "", "```", "scripts/bench-peers", "```", "",
         "## Against the tools a user would pick instead", "",
         "Each row is measured at one of three settings: **one thread** for every side (`QUORVEL_THREADS=1`, "
         "`cv2.setNumThreads(1)`, `VIPS_CONCURRENCY=1`, `MAGICK_THREAD_LIMIT=1`), **default threads** (every tool as it "
         f"starts: Quorvel on every processor it may use, OpenCV with {cv_threads['default threads']} threads, libvips "
         "with its default concurrency), and **two cores** (the defaults under `taskset -c 0,1`; OpenCV then takes "
         f"{cv_threads['two cores']} threads).", "",
         "In-process rows compare our Google Benchmark medians with OpenCV (Debian's python3-opencv, timed inside Python "
         "with the import left out; the equalization row converts back to 24 bits as ours does) and with libvips "
         "(Debian's libvips-tools: each operation a whole `vips` process on its memory-mapped `.v` format, less a `vips "
         "copy` of the same input, an upper bound of the operation's own time); each side is measured twice, alternating, "
         "and its better median kept. Whole-process rows alternate ours and the peer run by run; the peer's command ends "
         "with `sync` on its output, as ours ends with the safe save's fsync and rename, and the row says what the peer "
         "takes without it. Peak memory is in parentheses, in MiB (2^20 bytes), the resident peak (ru_maxrss) of a whole "
         "process: for whole-process rows the command itself; for in-process rows each side's operation run once in a "
         "process of its own that makes or reads the input first (ours the benchmark program, "
         f"{bench_alone_mib:.0f} MiB before any picture; OpenCV a Python process that has imported numpy and OpenCV and "
         f"read both inputs, {opencv_alone_mib:.0f} MiB before the operation; libvips the `vips` command of the row). "
         "Ratio is their time over ours.", "",
         "| comparison | setting | Quorvel ms | peer ms | ratio | target | met |", "|---|---|---|---|---|---|---|"]
for what, setting, mine_ms, mine_mb, theirs_ms, theirs_mb, target, text in rows:
    ratio = theirs_ms / mine_ms
    lines.append(f"| {what} | {setting} | {mine_ms:.1f}{mib(mine_mb)} | {theirs_ms:.1f}{mib(theirs_mb)} | {ratio:.2f} | {text} "
                 f"| {met(ratio, target)} |")
misses = [f"{what} ({setting})" for what, setting, mine_ms, _, theirs_ms, _, target, _ in rows
          if target and theirs_ms / mine_ms < target]
lines += ["", "Missed in this run: " + ("; ".join(misses) if misses else "nothing") + ". Why: see Misses and why below."]
memory_at = len(lines)
lines += ["", "## Memory", "",
          f"The peak resident memory (ru_maxrss, in MiB) of whole quorvel-cli commands (default threads) on the "
          f"4000 x 3000 photograph ({picture_mib:.1f} MiB of pixels), program and libraries included. Each limit is what "
          "the command must hold (in MiB); the \"met\" column allows on top of it what the program itself takes, "
          f"{program_mib:.0f} MiB (the peak of `quorvel-cli --version`), and the last column says whether the peak meets "
          "the limit without that allowance.", "",
          "| command | ms | peak MiB | limit MiB | limit + program MiB | limit | met | met without the program's own |",
          "|---|---|---|---|---|---|---|---|"]
for what, ms, peak, limit, text in memory_rows:
    lines.append(f"| {what} | {ms:.0f} | {peak:.0f} | {limit:.0f} | {limit + program_mib:.0f} | {text} "
                 f"| {'yes' if peak <= limit + program_mib else 'no'} | {'yes' if peak <= limit else 'no'} |")
lines += ["", "| absolute target | measured | target | met |", "|---|---|---|---|",
          f"| hex export text rate, 4000 x 3000, one thread | {hex_mb_s:.0f} MB/s | at least 200 MB/s | {'yes' if hex_mb_s >= 200 else 'no'} |",
          f"| Autosize on 3,899,989 pixels (a prime) | {autosize_ms:.2g} ms | under 50 ms | {'yes' if autosize_ms < 50 else 'no'} |",
          f"| quorvel-cli convert 4000 x 3000 BMP to BMP with its fsync, one thread | {convert_one[0]:.1f} ms ({convert_one[1]:.0f} MiB) "
          f"| under 80 ms | {'yes' if convert_one[0] < 80 else 'no'} |",
          f"| the same, default threads | {convert_default[0]:.1f} ms ({convert_default[1]:.0f} MiB) | under 80 ms "
          f"| {'yes' if convert_default[0] < 80 else 'no'} |",
          f"| a plain fsync and rename of a {picture_mib:.0f} MiB file written at once, for comparison | {save_flush_ms:.1f} ms | — | — |",
          f"| first window shown after start (offscreen) | {startup_ms:.1f} ms | within 300 ms | {'yes' if startup_ms < 300 else 'no'} |",
          f"| one 465 x 412 screenful of a 13000 x 10000 zoom result painted | {paint_ms:.2f} ms | no visible pause | {'yes' if paint_ms < 16 else 'no'} |",
          "", "## Every operation", "",
          "Google Benchmark medians (`build-bench/bench/quorvel_bench`) at one thread and at the default thread count; "
          "pixels are source pixels, or result pixels for rotation and zoom.", "",
          "| benchmark | one thread ms | default threads ms | megapixels per second (default) |", "|---|---|---|---|"]
for name, (ms, b) in all_default.items():
    one_ms = all_one.get(name, (float("nan"), None))[0]
    rate = b.get("items_per_second", 0) / 1e6
    lines.append(f"| `{name}` | {one_ms:.3g} | {ms:.3g} | {rate:.0f} |")
# Sections of the page that other benchmarks write (the display export, the
# raw layout finder) are kept as they are, after this run's.
page = os.path.join(root, "docs", "performance.md")
OWN = ("## Against the tools a user would pick instead", "## Memory", "## Every operation")
# "Misses and why", written by hand from its own measurements, follows the table.
MISSES = "## Misses and why"
kept, misses_kept, target = [], [], None
if os.path.exists(page):
    for line in open(page).read().split("\n"):
        if line.startswith("## "):
            target = None if line.strip() in OWN else (misses_kept if line.strip() == MISSES else kept)
        if target is not None:
            target.append(line)
for section in (kept, misses_kept):
    while section and not section[-1].strip():
        section.pop()
if misses_kept:
    lines[memory_at:memory_at] = [""] + misses_kept
with open(page, "w") as out:
    out.write("\n".join(lines + ([""] + kept if kept else [])) + "\n")
print("\n".join(lines[:80]))
