#!/usr/bin/env python3
"""Times Quorvel against the tools a user would pick instead, on the same
files in one run, and writes docs/performance.md. Run by scripts/bench-peers,
which builds what it needs and installs the peers."""
import json
import os
import platform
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
single = dict(os.environ, MAGICK_THREAD_LIMIT="1", OMP_NUM_THREADS="1")
subprocess.run([os.path.join(build, "bench", "quorvel_bench_files"), work], check=True)
big_bmp, big_jpg = f"{work}/photo-4000x3000.bmp", f"{work}/photo-4000x3000.jpg"
raw_bmp = f"{work}/photo-1300x1000.bmp"


def median_ms(command, runs=7, stdout=None):
    """Median wall time of a whole process, in ms."""
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, env=single, stdout=stdout or subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


def ours(pattern):
    """Medians of our benchmarks matching the pattern, in ms, by name."""
    out = subprocess.run([bench, f"--benchmark_filter={pattern}", "--benchmark_format=json", "--benchmark_repetitions=5",
                          "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.2"],
                         check=True, capture_output=True, text=True).stdout
    result = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            scale = {"ms": 1, "us": 1e-3, "ns": 1e-6, "s": 1e3}[b["time_unit"]]
            result[b["run_name"]] = (b["real_time"] * scale, b)
    return result


OPENCV = r'''
import sys, time, statistics, json
import cv2, numpy as np
cv2.setNumThreads(1)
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
    "warpAffine nearest": median(lambda: cv2.warpAffine(big, m, (side, side), flags=cv2.INTER_NEAREST), 5),
    "resize nearest x10": median(lambda: cv2.resize(raw, (13000, 10000), interpolation=cv2.INTER_NEAREST), 5),
    "resize linear x10": median(lambda: cv2.resize(raw, (13000, 10000), interpolation=cv2.INTER_LINEAR), 5),
}))
'''


def opencv():
    out = subprocess.run([sys.executable, "-c", OPENCV, big_bmp, raw_bmp], check=True, capture_output=True, text=True,
                         env=single).stdout
    return json.loads(out)


rows = []  # (what, ours ms, theirs ms, target ratio, target text)


def compare(what, mine, theirs, target, text):
    rows.append((what, mine, theirs, target, text))
    print(f"{what}: {mine:.1f} ms against {theirs:.1f} ms", flush=True)


# In process, in the same run and alternating: ours, OpenCV, ours, OpenCV; the
# better median of each side, so that a noisy minute hurts neither alone.
pattern = ("^(Filter<.*>/4000/3000|Equalize/4000/3000|Rotate45<.*>/4000/3000|Zoom<Interpolation::None, 20>/1300/1000"
           "|Zoom<Interpolation::Bilinear, 20>/1300/1000|HexExport/4000/3000|AutosizePrime)$")
first = ours(pattern)
cv_first = opencv()
second = ours(pattern)
cv_second = opencv()
mine = {name: min(first[name][0], second[name][0]) for name in first}
cv = {name: min(cv_first[name], cv_second[name]) for name in cv_first}
for kind in ["LowPass", "HighPass", "VerticalEdge", "HorizontalEdge", "DiagonalEdge"]:
    compare(f"{kind} filter, 4000 x 3000, vs filter2D 3x3", mine[f"Filter<FilterKind::{kind}>/4000/3000"], cv["filter2D"],
            2.5, "at least 2.5x faster")
compare("gray levels + equalization, 4000 x 3000, vs cvtColor + equalizeHist", mine["Equalize/4000/3000"],
        cv["gray+equalizeHist"], 1.2, "at least 1.2x faster")
for name, label in [("Forward", "RotateForward"), ("Inverse", "RotateInverse")]:
    compare(f"{label} 45 degrees, 4000 x 3000, vs warpAffine nearest into 5000 x 5000",
            mine[f"Rotate45<RotationAlgorithm::{name}>/4000/3000"], cv["warpAffine nearest"], 1.2, "at least 1.2x faster")
compare("zoom x10 \"none\", 1300 x 1000, vs resize nearest", mine["Zoom<Interpolation::None, 20>/1300/1000"],
        cv["resize nearest x10"], 1.5, "at least 1.5x faster")
compare("zoom x10 \"bilinear\", 1300 x 1000, vs resize linear", mine["Zoom<Interpolation::Bilinear, 20>/1300/1000"],
        cv["resize linear x10"], 1.0, "at least as fast")
hex_run = first["HexExport/4000/3000"][1]
hex_mb_s = hex_run.get("bytes_per_second", 0) / 1e6
autosize_ms = mine["AutosizePrime"]

# Whole processes, single-threaded peers.
kernel = "3x3: 1,1,1 1,4,1 1,1,1"
im_convolve = median_ms([IM, big_bmp, "-morphology", "Convolve", kernel, f"{work}/im.bmp"], 5)
for f in ["lowpass", "highpass", "vertical-edge", "horizontal-edge", "diagonal-edge"]:
    compare(f"quorvel-cli filter {f} vs convert -morphology Convolve (whole process, 4000 x 3000 BMP)",
            median_ms([cli, "filter", f, big_bmp, f"{work}/q.bmp"]), im_convolve, 5, "at least 5x faster")
compare("quorvel-cli equalize vs convert -equalize", median_ms([cli, "equalize", big_bmp, f"{work}/q.bmp"]),
        median_ms([IM, big_bmp, "-equalize", f"{work}/im.bmp"], 5), 3, "at least 3x faster")
compare("quorvel-cli rotate --angle 45 vs convert -rotate 45", median_ms([cli, "rotate", big_bmp, f"{work}/q.bmp", "--angle", "45"]),
        median_ms([IM, big_bmp, "-rotate", "45", f"{work}/im.bmp"], 5), 2, "at least 2x faster")
# ImageMagick takes minutes to enlarge ten times with -resize: one run each, on a 400 x 300 crop.
small = f"{work}/photo-400x300.bmp"
subprocess.run([IM, raw_bmp, "-crop", "400x300+0+0", "+repage", "-type", "TrueColor", small], check=True)
compare("quorvel-cli zoom --position 20 vs convert -sample 1000% (400 x 300)",
        median_ms([cli, "zoom", small, f"{work}/q.bmp", "--position", "20"], 3),
        median_ms([IM, small, "-sample", "1000%", f"{work}/im.bmp"], 1), 0, "(no target)")
compare("quorvel-cli zoom --position 20 --interpolation bilinear vs convert -resize 1000% (400 x 300)",
        median_ms([cli, "zoom", small, f"{work}/q.bmp", "--position", "20", "--interpolation", "bilinear"], 3),
        median_ms([IM, small, "-resize", "1000%", f"{work}/im.bmp"], 1), 0, "(no target)")
with open(f"{work}/dj.bmp", "wb") as sink:
    djpeg = median_ms(["djpeg", "-dct", "float", "-bmp", big_jpg], stdout=sink)
compare("JPEG decode: quorvel-cli convert JPEG to BMP vs djpeg -dct float -bmp", median_ms([cli, "convert", big_jpg, f"{work}/q.bmp"]),
        djpeg, 1 / 1.15, "within 1.15x")
with open(f"{work}/cj.jpg", "wb") as sink:
    cjpeg = median_ms(["cjpeg", "-quality", "90", "-baseline", "-dct", "float", big_bmp], stdout=sink)
compare("JPEG encode: quorvel-cli convert BMP to JPEG vs cjpeg -quality 90 -baseline -dct float",
        median_ms([cli, "convert", big_bmp, f"{work}/q.jpg"]), cjpeg, 1 / 1.15, "within 1.15x")
convert_ms = median_ms([cli, "convert", big_bmp, f"{work}/q.bmp"])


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

all_ours = ours(".*")

cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), platform.processor())
lines = ["# Performance", "",
         f"Measured {time.strftime('%Y-%m-%d')} on {cpu}, {os.cpu_count()} cores (one used), {platform.system()} "
         f"{platform.release()}, by `scripts/bench-peers`, which builds the benchmarks, installs the peers with "
         "apt-get and runs everything below in one go. The machine is shared and noisy: the figures are medians, and the "
         "peers run in the same session so that the ratios hold even where the absolute times drift.", "",
         "Reproduce with:", "", "```", "scripts/bench-peers", "```", "",
         "## Against the tools a user would pick instead", "",
         "In-process rows compare our Google Benchmark medians with OpenCV (Debian's python3-opencv, "
         "`cv2.setNumThreads(1)`, timed inside Python with the import left out) on the same pictures; each side is measured twice, "
         "alternating, and its better median kept. Whole-process rows "
         "time the commands end to end, ImageMagick with `MAGICK_THREAD_LIMIT=1`; a quorvel-cli command that writes a "
         "picture ends with the safe save's fsync and rename, which the peers do not do (their cost is measured below). "
         "Ratio is their time over ours.", "",
         "| comparison | Quorvel ms | peer ms | ratio | target | met |", "|---|---|---|---|---|---|"]
for what, mine_ms, theirs_ms, target, text in rows:
    ratio = theirs_ms / mine_ms
    met = "—" if target == 0 else ("yes" if ratio >= target else "no")
    lines.append(f"| {what} | {mine_ms:.1f} | {theirs_ms:.1f} | {ratio:.2f} | {text} | {met} |")
lines += ["", "| absolute target | measured | target | met |", "|---|---|---|---|",
          f"| hex export text rate, 4000 x 3000 | {hex_mb_s:.0f} MB/s | at least 200 MB/s | {'yes' if hex_mb_s >= 200 else 'no'} |",
          f"| Autosize on 3,899,989 pixels (a prime) | {autosize_ms:.1f} ms | under 50 ms | {'yes' if autosize_ms < 50 else 'no'} |",
          f"| quorvel-cli convert 4000 x 3000 BMP to BMP, whole process | {convert_ms:.1f} ms | under 80 ms | {'yes' if convert_ms < 80 else 'no'} |",
          f"| of which the safe save's fsync and rename of a 36 MB file (no peer takes them) | {save_flush_ms:.1f} ms | — | — |",
          f"| first window shown after start (offscreen) | {startup_ms:.1f} ms | within 300 ms | {'yes' if startup_ms < 300 else 'no'} |",
          f"| one 465 x 412 screenful of a 13000 x 10000 zoom result painted | {paint_ms:.2f} ms | no visible pause | {'yes' if paint_ms < 16 else 'no'} |",
          "", "## Every operation", "",
          "Google Benchmark medians (`build-bench/bench/quorvel_bench`); pixels are source pixels, or result pixels "
          "for rotation and zoom.", "", "| benchmark | ms | megapixels per second |", "|---|---|---|"]
for name, (ms, b) in all_ours.items():
    rate = b.get("items_per_second", 0) / 1e6
    lines.append(f"| `{name}` | {ms:.3g} | {rate:.0f} |")
with open(os.path.join(root, "docs", "performance.md"), "w") as out:
    out.write("\n".join(lines) + "\n")
print("\n".join(lines[:60]))
