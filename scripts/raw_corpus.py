#!/usr/bin/python3
"""Makes the raw layout finder's corpora from pictures unpacked out of Debian
packages (see scripts/build-raw-corpus): dumps of every byte layout at many
sizes, headers and strides, and files written by real tools, each with its
true layout in a manifest. The packages are split into a tuning set and a
held-out set; no picture is in both.

    raw_corpus.py make ROOT          writes ROOT/{tuning,held_out}/ and manifest.json
    raw_corpus.py score ROOT CLI OUT runs CLI guess on every file, writes OUT (JSON lines)
    raw_corpus.py table ROOT OUT...  prints the Markdown tables of scored runs
"""
import hashlib
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np
from PIL import Image

TUNING = ["python3-skimage", "gnome-backgrounds", "freeciv-data", "tango-icon-theme",
          "python-matplotlib-data", "octave-doc", "frozen-bubble-data"]
HELD_OUT = ["desktop-base", "pingus-data", "oxygen-icon-theme", "marble-data",
            "gnuplot-doc", "neverball-data", "pidgin-data"]
# Programs shown on the Xvfb screens of each set, beside its pictures.
SCREEN_PROGRAMS = {"tuning": [["xterm", "-geometry", "100x40+10+10", "-e", "ls -l /usr/bin | head -60; sleep 60"],
                              ["xlogo", "-geometry", "300x300+200+100"]],
                   "held_out": [["xclock", "-geometry", "300x300+50+50"],
                                ["xterm", "-bg", "black", "-fg", "green", "-geometry", "90x30+60+40", "-e",
                                 "dmesg 2>/dev/null | head -40; ls -la /etc | head -40; sleep 60"]]}
PICTURES_A_PACKAGE = 34
SIZES = [(64, 64), (97, 61), (128, 160), (240, 320), (320, 240), (480, 272), (800, 480), (1023, 767),
         (1366, 768), (1920, 1080), (4000, 60)]
FORMATS = ["gray8", "gray16le", "gray16be", "rgb565be-bgr", "rgb565le", "rgb565be", "rgb555le", "rgb24",
           "bgr24", "rgba32", "bgra32", "argb32", "bgrx32", "rgbx32", "xrgb32", "xbgr32"]
BPP = {"gray8": 1, "gray16le": 2, "gray16be": 2, "rgb565be-bgr": 2, "rgb565le": 2, "rgb565be": 2, "rgb555le": 2,
       "rgb24": 3, "bgr24": 3, "rgba32": 4, "bgra32": 4, "argb32": 4, "bgrx32": 4, "rgbx32": 4, "xrgb32": 4,
       "xbgr32": 4}
HEADERS = [0, 0, 14, 18, 54, 100, 122, 138, 512, 1000, 1024, 4096]
ALIGNMENTS = [1, 1, 1, 4, 8, 16, 32, 64, 128]
DUMPS_A_PICTURE = 4
CONVERT = "/usr/bin/convert"


def layout_text(fmt, w, h, off, stride, bottom_up=False):
    return f"{fmt}:{w}x{h}+{off}/{stride}" + (",bottom-up" if bottom_up else "")


def pictures_of(root, package):
    base = os.path.join(root, "deb", "x", package)
    files = []
    for d, _, names in os.walk(base):
        for n in names:
            if n.lower().endswith((".png", ".jpg", ".jpeg", ".webp")):
                files.append(os.path.join(d, n))
    files.sort()
    chosen, seen = [], set()
    rng = random.Random(package)
    rng.shuffle(files)
    for f in files:
        try:
            with Image.open(f) as im:
                if min(im.size) < 40 or im.size[0] * im.size[1] > 40e6:
                    continue
                rgb = im.convert("RGB")
        except Exception:
            continue
        digest = hashlib.sha1(rgb.tobytes()).hexdigest()
        stem = os.path.basename(f).rsplit(".", 1)[0]
        if digest in seen or stem in seen:
            continue  # an icon theme holds each picture at many sizes
        seen.add(digest)
        seen.add(stem)
        chosen.append((f, rgb))
        if len(chosen) == PICTURES_A_PACKAGE:
            break
    return chosen


def resized(rgb, w, h):
    return np.asarray(rgb.resize((w, h), Image.BILINEAR), dtype=np.uint8)


def gray16_of(rgb, w, h, doubled):
    if doubled:
        g = np.asarray(rgb.convert("L").resize((w, h), Image.BILINEAR), dtype=np.uint16)
        return g * 257
    f = np.asarray(rgb.convert("L").convert("F").resize((w, h), Image.BILINEAR), dtype=np.float64)
    return np.clip(np.round(f * 257), 0, 65535).astype(np.uint16)


def pixels_of(fmt, px, g16=None):
    r, g, b = (px[..., i].astype(np.uint32) for i in range(3))
    h, w = px.shape[:2]
    if fmt == "gray8":
        return np.asarray(Image.fromarray(px).convert("L"), dtype=np.uint8)[..., None]
    if fmt in ("gray16le", "gray16be"):
        return g16.astype("<u2" if fmt == "gray16le" else ">u2").view(np.uint8).reshape(h, w, 2)
    if fmt == "rgb565be-bgr":
        v = (b >> 3) << 11 | (g >> 2) << 5 | (r >> 3)
        return v.astype(">u2").view(np.uint8).reshape(h, w, 2)
    if fmt in ("rgb565le", "rgb565be"):
        v = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)
        return v.astype("<u2" if fmt == "rgb565le" else ">u2").view(np.uint8).reshape(h, w, 2)
    if fmt == "rgb555le":
        v = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)
        return v.astype("<u2").view(np.uint8).reshape(h, w, 2)
    ch = {"r": px[..., 0], "g": px[..., 1], "b": px[..., 2], "a": np.full((h, w), 255, np.uint8),
          "x": np.zeros((h, w), np.uint8)}
    order = fmt[:-2] if fmt.endswith(("24", "32")) else fmt
    return np.stack([ch[c] for c in order], axis=-1)


def header_bytes(kind, n, rng):
    if kind == "zeros":
        return bytes(n)
    if kind == "random":
        return bytes(rng.getrandbits(8) for _ in range(n))
    fields = min(n, rng.choice([8, 16, 32, 54]))  # a few fields, then zeros
    return bytes(rng.getrandbits(8) for _ in range(fields)) + bytes(n - fields)


def synthetic_dump(rgb, rng, index):
    w, h = SIZES[rng.randrange(len(SIZES))]
    fmt = FORMATS[index % len(FORMATS)]
    header = rng.choice(HEADERS)
    kind = rng.choice(["zeros", "random", "file-like"])
    align = rng.choice(ALIGNMENTS)
    bpp = BPP[fmt]
    stride = (w * bpp + align - 1) // align * align
    px = resized(rgb, w, h)
    doubled = rng.random() < 0.5
    g16 = gray16_of(rgb, w, h, doubled) if fmt.startswith("gray16") else None
    rows = pixels_of(fmt, px, g16).reshape(h, w * bpp)
    out = np.zeros((h, stride), np.uint8)
    out[:, :w * bpp] = rows
    data = header_bytes(kind, header, rng) + out.tobytes()
    if stride > w * bpp and rng.random() < 0.5:
        data = data[:len(data) - (stride - w * bpp)]  # the last row's padding cut
    note = f"header {header} {kind}, rows aligned to {align}" + (", doubled bytes" if doubled and g16 is not None else "")
    if np.array_equal(px[..., 0], px[..., 2]):
        note += ", red equals blue"
    return data, layout_text(fmt, w, h, header, stride), note


# ---- files written by real tools, with their layouts read back ----------

def bmp_layout(data):
    if data[:2] != b"BM" or len(data) < 30:
        return None
    off, size = struct.unpack_from("<II", data, 10)
    if size == 12:
        w, h, _, bits = struct.unpack_from("<HHHH", data, 18)
        comp = 0
    else:
        w, h, _, bits, comp = struct.unpack_from("<iiHHI", data, 18)
    bottom_up = h > 0
    h = abs(h)
    stride = (w * bits + 31) // 32 * 4
    if comp not in (0, 3, 6):
        return None
    fmt = {8: "gray8", 24: "bgr24"}.get(bits)
    if bits in (16, 32):
        if comp == 0:
            fmt = "rgb555le" if bits == 16 else "bgrx32"
        else:
            at = 14 + size if size == 40 else 54
            rm, gm, bm = struct.unpack_from("<III", data, at)
            am = struct.unpack_from("<I", data, at + 12)[0] if size >= 56 or comp == 6 else 0
            if bits == 16:
                fmt = {(0xF800, 0x7E0, 0x1F): "rgb565le", (0x7C00, 0x3E0, 0x1F): "rgb555le"}.get((rm, gm, bm))
            else:
                fmt = {(0xFF0000, 0xFF00, 0xFF): "bgra32" if am else "bgrx32",
                       (0xFF, 0xFF00, 0xFF0000): "rgba32" if am else "rgbx32"}.get((rm, gm, bm))
    if fmt is None:
        return None
    return layout_text(fmt, w, h, off, stride, bottom_up)


def tga_layout(data):
    idlen, cmtype, itype = data[0], data[1], data[2]
    cmlen, cmbits = struct.unpack_from("<H", data, 5)[0], data[7]
    w, h, bits, desc = struct.unpack_from("<HHBB", data, 12)
    off = 18 + idlen + (cmlen * ((cmbits + 7) // 8) if cmtype else 0)
    fmt = {(3, 8): "gray8", (1, 8): "gray8", (2, 24): "bgr24", (2, 16): "rgb555le"}.get((itype, bits))
    if (itype, bits) == (2, 32):
        fmt = "bgra32" if desc & 15 else "bgrx32"
    if fmt is None:
        return None
    return layout_text(fmt, w, h, off, w * bits // 8, not desc & 0x20)


def pnm_layout(data):
    tokens, i = [], 2
    while len(tokens) < 3:
        while data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b"#":
            while data[i:i + 1] not in (b"\n", b""):
                i += 1
            continue
        j = i
        while not data[j:j + 1].isspace():
            j += 1
        tokens.append(int(data[i:j]))
        i = j
    i += 1
    w, h, maxval = tokens
    fmt = {(b"P5", False): "gray8", (b"P5", True): "gray16be", (b"P6", False): "rgb24"}.get((data[:2], maxval > 255))
    if fmt is None:
        return None
    return layout_text(fmt, w, h, i, w * BPP[fmt])


def xwd_layout(data):
    for order in (">", "<"):
        fields = struct.unpack_from(order + "25I", data, 0)
        if fields[1] == 7:
            break
    else:
        return None
    header_size, _, pformat, depth, w, h, _, byte_order, _, _, _, bits, bpl = fields[:13]
    rm, gm, bm = fields[14:17]
    ncolors = fields[19]
    off = header_size + 12 * ncolors
    if bits == 32:
        fmt = {(0, 0xFF0000): "bgrx32", (1, 0xFF0000): "xrgb32", (0, 0xFF): "rgbx32", (1, 0xFF): "xbgr32"}.get((byte_order, rm))
    elif bits == 16:
        fmt = {0: "rgb565le", 1: "rgb565be"}[byte_order] if rm == 0xF800 else None
    elif bits == 24:
        fmt = "bgr24" if byte_order == 0 else "rgb24"
    else:
        fmt = None
    if fmt is None:
        return None
    return layout_text(fmt, w, h, off, bpl)


def run(cmd, **kw):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, **kw)


def tool_file(rgb, rng, index, tmp):
    """One file of a real writer: its bytes, true layout and what wrote it."""
    w, h = SIZES[rng.randrange(len(SIZES) - 1)]
    src = os.path.join(tmp, "src.png")
    Image.fromarray(resized(rgb, w, h)).save(src)
    out = os.path.join(tmp, "out")
    writers = [
        ("ImageMagick BMP3 24-bit", [CONVERT, src, "-type", "TrueColor", "BMP3:" + out], bmp_layout),
        ("ImageMagick BMP 24-bit, 124-byte header", [CONVERT, src, "-type", "TrueColor", "BMP:" + out], bmp_layout),
        ("ImageMagick BMP 32-bit with alpha", [CONVERT, src, "-alpha", "set", "BMP:" + out], bmp_layout),
        ("ImageMagick BMP 565", [CONVERT, src, "-define", "bmp:subtype=RGB565", "BMP:" + out], bmp_layout),
        ("ImageMagick BMP3 8-bit palette", [CONVERT, src, "-colors", "256", "-type", "Palette", "BMP3:" + out], bmp_layout),
        ("Pillow BMP", None, bmp_layout),
        ("OpenCV BMP", None, bmp_layout),
        ("ImageMagick TGA", [CONVERT, src, "-compress", "None", "TGA:" + out], tga_layout),
        ("Pillow TGA with footer", None, tga_layout),
        ("ImageMagick PPM", [CONVERT, src, "PPM:" + out], pnm_layout),
        ("ImageMagick PGM 16 bits", [CONVERT, src, "-colorspace", "Gray", "-depth", "16", "PGM:" + out], pnm_layout),
        ("netpbm PGM 8 bits", None, pnm_layout),
        ("ImageMagick .data rgb", [CONVERT, src, "-depth", "8", "RGB:" + out], None),
        ("ImageMagick .data gray", [CONVERT, src, "-colorspace", "Gray", "-depth", "8", "GRAY:" + out], None),
    ]
    name, cmd, parse = writers[index % len(writers)]
    if name == "Pillow BMP":
        Image.open(src).save(out, "BMP")
    elif name == "OpenCV BMP":
        import cv2
        cv2.imwrite(out + ".bmp", cv2.imread(src))
        os.replace(out + ".bmp", out)
    elif name == "Pillow TGA with footer":
        Image.open(src).save(out, "TGA", compression=None)
    elif name == "netpbm PGM 8 bits":
        with open(out, "wb") as f:
            subprocess.run(["sh", "-c", f"pngtopnm '{src}' | ppmtopgm"], stdout=f, check=True, timeout=60)
    else:
        run(cmd)
    data = open(out, "rb").read()
    px = np.asarray(Image.open(src).convert("RGB"))
    if np.array_equal(px[..., 0], px[..., 2]):
        name += ", red equals blue"
    if parse is None:
        fmt = "rgb24" if name.endswith("rgb") else "gray8"
        layout = layout_text(fmt, w, h, 0, w * BPP[fmt])
    else:
        layout = parse(data)
    return data, layout, name


def screens(set_name, pictures, dest, rng):
    """Xvfb's own framebuffer file and xwd -root of screens showing pictures and programs."""
    found = []
    for k, depth in enumerate([24, 16, 24, 16, 24, 16, 24, 16]):
        w, h = [(640, 480), (800, 600), (1024, 768), (1280, 720)][k % 4]
        display = f":{40 + k + (0 if set_name == 'tuning' else 20)}"
        fbdir = tempfile.mkdtemp()
        server = subprocess.Popen(["Xvfb", display, "-screen", "0", f"{w}x{h}x{depth}", "-fbdir", fbdir, "-nolisten", "tcp"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env = dict(os.environ, DISPLAY=display)
        shown = []
        try:
            time.sleep(1.0)
            picture = os.path.join(fbdir, "bg.png")
            pictures[(k * 7) % len(pictures)][1].save(picture)
            shown.append(subprocess.Popen(["/usr/bin/display", "-window", "root", "-resize", f"{w}x{h}!", picture], env=env,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            program = SCREEN_PROGRAMS[set_name][k % 2]
            if shutil.which(program[0]):
                shown.append(subprocess.Popen(program, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            time.sleep(2.5)
            fb = open(os.path.join(fbdir, "Xvfb_screen0"), "rb").read()
            found.append((fb, xwd_layout(fb), f"Xvfb -fbdir, depth {depth}"))
            xwd = os.path.join(fbdir, "root.xwd")
            run(["xwd", "-root", "-silent", "-out", xwd], env=env)
            data = open(xwd, "rb").read()
            found.append((data, xwd_layout(data), f"xwd -root, depth {depth}"))
        except Exception as e:
            print(f"raw_corpus: screen {display}: {e}", file=sys.stderr)
        finally:
            for p in shown:
                p.kill()
            server.kill()
            server.wait()
            shutil.rmtree(fbdir, ignore_errors=True)
    return found


def make(root):
    manifest = []
    for set_name, packages in (("tuning", TUNING), ("held_out", HELD_OUT)):
        dest = os.path.join(root, set_name)
        shutil.rmtree(dest, ignore_errors=True)
        os.makedirs(dest)
        all_pictures = []
        n = 0

        def keep(data, layout, package, picture, kind, note, ext=".raw"):
            nonlocal n
            if layout is None:
                return
            n += 1
            name = f"file_{n:05d}{ext}"
            with open(os.path.join(dest, name), "wb") as f:
                f.write(data)
            manifest.append({"set": set_name, "file": f"{set_name}/{name}", "package": package, "picture": picture,
                             "kind": kind, "layout": layout, "note": note})

        for package in packages:
            pictures = pictures_of(root, package)
            print(f"raw_corpus: {set_name}: {package}: {len(pictures)} pictures", file=sys.stderr)
            all_pictures += pictures
            with tempfile.TemporaryDirectory() as tmp:
                for i, (path, rgb) in enumerate(pictures):
                    rng = random.Random(path)
                    picture = os.path.relpath(path, os.path.join(root, "deb", "x"))
                    for d in range(DUMPS_A_PICTURE):
                        data, layout, note = synthetic_dump(rgb, rng, i * DUMPS_A_PICTURE + d + len(all_pictures))
                        keep(data, layout, package, picture, "synthetic", note)
                    if i % 2 == 0:
                        try:
                            data, layout, note = tool_file(rgb, rng, i // 2 + len(all_pictures), tmp)
                            ext = ".data" if ".data" in note else ".raw"
                            keep(data, layout, package, picture, "tool", note, ext)
                        except Exception as e:
                            print(f"raw_corpus: {picture}: {e}", file=sys.stderr)
        for data, layout, note in screens(set_name, all_pictures, dest, random.Random(set_name)):
            keep(data, layout, "xvfb", "screen", "tool", note)
    with open(os.path.join(root, "manifest.json"), "w") as f:
        json.dump(manifest, f, indent=0)
    for s in ("tuning", "held_out"):
        entries = [m for m in manifest if m["set"] == s]
        pictures = {m["picture"] for m in entries if m["picture"] != "screen"}
        print(f"raw_corpus: {s}: {len(pictures)} pictures, {len(entries)} files "
              f"({sum(m['kind'] == 'tool' for m in entries)} written by real tools)", file=sys.stderr)


def hinted_name(layout):
    fmt, rest = layout.split(":")
    size = rest.split("+")[0]
    return f"shot_{size}_{fmt}.raw"


def score(root, cli, out, sets):
    manifest = [m for m in json.load(open(os.path.join(root, "manifest.json"))) if m["set"] in sets]
    hints = tempfile.mkdtemp()

    def one(m):
        path = os.path.abspath(os.path.join(root, m["file"]))
        plain = subprocess.run([cli, "--threads", "1", "guess", path, "--top", "3", "--json"], capture_output=True, text=True)
        named = os.path.join(hints, m["file"].replace("/", "_") + "_" + hinted_name(m["layout"]))
        os.symlink(path, named)
        hinted = subprocess.run([cli, "--threads", "1", "guess", named, "--top", "1", "--json"], capture_output=True, text=True)
        parse = lambda r: json.loads(r.stdout) if r.returncode == 0 and r.stdout.strip() else []
        return dict(m, found=parse(plain), hinted=parse(hinted))

    jobs = int(os.environ.get("QUORVEL_CORPUS_JOBS", os.cpu_count() or 1))
    with ThreadPoolExecutor(jobs) as pool, open(out, "w") as f:
        for r in pool.map(one, manifest):
            f.write(json.dumps(r) + "\n")
    shutil.rmtree(hints, ignore_errors=True)


SWAPS = {"rgb24": "bgr24", "rgba32": "bgra32", "rgbx32": "bgrx32", "xrgb32": "xbgr32", "rgb565be": "rgb565be-bgr"}
SWAPS.update({v: k for k, v in list(SWAPS.items())})
# Readings that show the very same picture: the spare or alpha byte is dropped,
# and both bytes of doubled 16-bit grey are alike.
SAME = {"rgba32": "rgbx32", "bgra32": "bgrx32", "argb32": "xrgb32"}
SAME.update({v: k for k, v in list(SAME.items())})


def parse_layout(text):
    fmt, rest = text.split(":")
    bottom_up = rest.endswith(",bottom-up")
    rest = rest.replace(",bottom-up", "")
    size, rest = rest.split("+")
    off, stride = rest.split("/")
    w, h = size.split("x")
    return fmt, int(w), int(h), int(off), int(stride), bottom_up


def judge(truth, found, note):
    doubled = "doubled" in note
    t = parse_layout(truth)
    f = parse_layout(found)
    same_format = f[0] == t[0] or SAME.get(f[0]) == t[0] or (doubled and f[0].startswith("gray16") and t[0].startswith("gray16"))
    if "red equals blue" in note:
        same_format = same_format or SWAPS.get(f[0]) == t[0] or SWAPS.get(SAME.get(f[0], "")) == t[0]
    either = same_format or SWAPS.get(f[0]) == t[0] or SWAPS.get(SAME.get(f[0], "")) == t[0]
    rest = f[1:] == t[1:]
    return {"all": same_format and rest, "either": either and rest, "width": f[1] == t[1]}


def table(root, outs):
    rows = []
    for label, out in outs:
        results = [json.loads(line) for line in open(out)]
        for s in ("tuning", "held_out"):
            for kind in ("all", "tool"):
                rs = [r for r in results if r["set"] == s and (kind == "all" or r["kind"] == "tool")]
                if not rs:
                    continue
                c = {"top1": 0, "top3": 0, "either": 0, "width": 0, "hinted": 0}
                for r in rs:
                    doubled = r["note"]
                    js = [judge(r["layout"], x["layout"], doubled) for x in r["found"]]
                    c["top1"] += bool(js) and js[0]["all"]
                    c["top3"] += any(j["all"] for j in js[:3])
                    c["either"] += bool(js) and js[0]["either"]
                    c["width"] += bool(js) and js[0]["width"]
                    c["hinted"] += bool(r["hinted"]) and judge(r["layout"], r["hinted"][0]["layout"], doubled)["all"]
                pct = lambda k: f"{100 * c[k] / len(rs):.1f} %"
                what = {"all": "all files", "tool": "files written by real tools"}[kind]
                rows.append(f"| {label}, {s.replace('_', '-')}, {what} ({len(rs)}) | {pct('top1')} | {pct('top3')} | "
                            f"{pct('either')} | {pct('width')} | {pct('hinted')} |")
    print("| finder, set | whole layout top-1 | top-3 | top-1, red/blue either way | width top-1 | with name hints top-1 |")
    print("|---|---|---|---|---|---|")
    print("\n".join(rows))


def calibration(out, set_name):
    results = [json.loads(line) for line in open(out) if json.loads(line)["set"] == set_name]
    bins = [(0, 0.5), (0.5, 0.7), (0.7, 0.9), (0.9, 0.99), (0.99, 1.01)]
    print("| first answer's score | answers | right |")
    print("|---|---|---|")
    for lo, hi in bins:
        rs = [r for r in results if r["found"] and lo <= r["found"][0]["score"] < hi]
        right = sum(judge(r["layout"], r["found"][0]["layout"], r["note"])["all"] for r in rs)
        print(f"| {lo:.2f} to {min(hi, 1):.2f} | {len(rs)} | {100 * right / len(rs) if rs else 0:.1f} % |")


def misses(out, set_name):
    for line in open(out):
        r = json.loads(line)
        if r["set"] != set_name:
            continue
        doubled = r["note"]
        if not r["found"] or not judge(r["layout"], r["found"][0]["layout"], doubled)["all"]:
            got = r["found"][0]["layout"] if r["found"] else "nothing"
            print(f"{r['file']} {r['package']} {r['kind']} ({r['note']}): {r['layout']} -> {got}")


if __name__ == "__main__":
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "make":
        make(sys.argv[2])
    elif command == "score":
        score(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5].split(",") if len(sys.argv) > 5 else ["tuning", "held_out"])
    elif command == "table":
        table(sys.argv[2], [tuple(a.split("=", 1)) for a in sys.argv[3:]])
    elif command == "calibration":
        calibration(sys.argv[2], sys.argv[3])
    elif command == "misses":
        misses(sys.argv[2], sys.argv[3])
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
