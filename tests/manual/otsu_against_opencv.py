#!/usr/bin/python3
# Checks quorvel-cli's Otsu threshold against OpenCV's THRESH_OTSU on 300 random
# pictures (noise, two classes, a few levels, one bell): the lit pixels of
# mono-msb must be the pixels OpenCV marks as foreground. Needs python3-opencv,
# which no test needs. Usage: tests/manual/otsu_against_opencv.py build/quorvel-cli
import os, tempfile
import cv2, numpy as np, subprocess, sys
rng = np.random.default_rng(7)
cli = os.path.abspath(sys.argv[1])
os.chdir(tempfile.mkdtemp())
bad = 0; n = 0
for k in range(300):
    w, h = int(rng.integers(1, 90)), int(rng.integers(1, 60))
    kind = k % 4
    if kind == 0: img = rng.integers(0, 256, (h, w))
    elif kind == 1:
        a, b = sorted(rng.integers(0, 256, 2)); s = rng.integers(1, 40)
        img = np.where(rng.random((h, w)) < rng.random(), rng.normal(a, s, (h, w)), rng.normal(b, s, (h, w)))
    elif kind == 2: img = rng.choice(rng.integers(0, 256, int(rng.integers(1, 5))), (h, w))
    else: img = rng.normal(rng.integers(0, 256), rng.integers(1, 80), (h, w))
    img = np.clip(img, 0, 255).astype(np.uint8)
    cv2.imwrite("p.bmp", cv2.merge([img, img, img]))
    subprocess.run([cli, "export", "mono-msb", "p.bmp", "p.bin", "--threshold", "otsu"], check=True, capture_output=True)
    ours = np.unpackbits(np.frombuffer(open("p.bin", "rb").read(), np.uint8).reshape(h, -1), axis=1)[:, :w]
    t, theirs = cv2.threshold(img, 0, 255, cv2.THRESH_BINARY + cv2.THRESH_OTSU)
    n += 1
    if not np.array_equal(ours.astype(bool), theirs > 0):
        bad += 1
        if bad <= 5: print("differs", k, kind, w, h, "opencv t", t, "levels", len(np.unique(img)))
print(f"{n} pictures, {bad} differ")
sys.exit(1 if bad else 0)
