#!/usr/bin/python3
"""Fits the raw layout finder's weights on the tuning corpus only (made by
scripts/build-raw-corpus) and writes them as src/rawfinder/weights.inc:

  - the weights of each reading's evidence: a pairwise logistic regression
    (scikit-learn) of the right reading against the others of the same dump,
    scaled so that the code length weighs 1 bit a byte;
  - the weights of the red/blue evidence: a logistic regression, without an
    intercept, of whether a reading's own order is the right one;
  - the temperature of the scores' softmax, by the log loss of the first
    reading being right;
  - with `calibrate SCORES.jsonl`, a monotone map of the first answer's score
    to how often it was right (isotonic regression on the tuning set).

    fit_raw_finder.py evidence CORPUS EVIDENCE_TOOL OUT.jsonl
    fit_raw_finder.py fit CORPUS OUT.jsonl WEIGHTS.inc
    fit_raw_finder.py calibrate CORPUS SCORES.jsonl WEIGHTS.inc
"""
import json
import math
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import numpy as np
from sklearn.isotonic import IsotonicRegression
from sklearn.linear_model import LogisticRegression

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import raw_corpus  # noqa: E402

KNOWN_HEADERS = ("BMP", "TGA", "PPM", "PGM", "Xvfb", "xwd")


def tuning_entries(corpus):
    manifest = json.load(open(os.path.join(corpus, "manifest.json")))
    # The finder reads these by their headers; their bytes teach nothing of rows.
    return [m for m in manifest if m["set"] == "tuning" and not any(k in m["note"] for k in KNOWN_HEADERS)]


def evidence(corpus, tool, out):
    entries = tuning_entries(corpus)
    paths = [os.path.abspath(os.path.join(corpus, m["file"])) for m in entries]
    jobs = int(os.environ.get("QUORVEL_CORPUS_JOBS", os.cpu_count() or 1))
    chunks = [paths[k::jobs] for k in range(jobs)]

    def run(chunk):
        r = subprocess.run([tool], input="\n".join(chunk) + "\n", capture_output=True, text=True, check=True)
        return r.stdout.splitlines()

    with ThreadPoolExecutor(jobs) as pool:
        results = list(pool.map(run, chunks))
    with open(out, "w") as f:
        f.write(results[0][0] + "\n")
        for lines in results:
            for line in lines[1:]:
                f.write(line + "\n")


def right_formats(truth_format, note):
    """The reading formats (before red and blue are placed) that hold the true picture."""
    family = {truth_format, raw_corpus.SWAPS.get(truth_format, ""), raw_corpus.SAME.get(truth_format, "")}
    family |= {raw_corpus.SWAPS.get(f, "") for f in list(family)} | {raw_corpus.SAME.get(f, "") for f in list(family)}
    if "doubled" in note and truth_format.startswith("gray16"):
        family |= {"gray16le", "gray16be"}
    return family - {""}


def load(corpus, evidence_file):
    entries = {os.path.abspath(os.path.join(corpus, m["file"])): m for m in tuning_entries(corpus)}
    lines = open(evidence_file).read().splitlines()
    header = json.loads(lines[0])
    dumps = []
    for line in lines[1:]:
        d = json.loads(line)
        m = entries[d["file"]]
        fmt, w, h, off, stride, bottom_up = raw_corpus.parse_layout(m["layout"])
        formats = right_formats(fmt, m["note"])
        readings = d["readings"]
        right = [r[0] in formats and r[1] == w and r[2] == stride and r[3] == off % stride for r in readings]
        own_order = [r[0] == fmt or raw_corpus.SAME.get(r[0]) == fmt for r in readings]
        dumps.append({"entry": m, "readings": readings, "right": right, "own_order": own_order})
    return header, dumps


def pairwise(dumps, hardest=40):
    xs, ys, ws, groups = [], [], [], []
    for d in dumps:
        feats = np.array([r[5] for r in d["readings"]], dtype=float)
        costs = np.array([r[4] for r in d["readings"]])
        right = np.array(d["right"])
        if not right.any() or right.all():
            continue
        wrong = np.where(~right)[0]
        wrong = wrong[np.argsort(costs[wrong])][:hardest]
        for p in np.where(right)[0]:
            for q in wrong:
                diff = feats[p] - feats[q]
                weight = 1.0 / (len(wrong) * right.sum())
                xs += [diff, -diff]
                ys += [1, 0]
                ws += [weight, weight]
                groups += [d["entry"]["package"]] * 2
    return np.array(xs), np.array(ys), np.array(ws), np.array(groups)


def fit_ranking(dumps, names):
    x, y, w, groups = pairwise(dumps)
    scale = np.maximum(np.abs(x).max(axis=0), 1e-9)
    best = None
    for c in (1.0, 10.0, 100.0, 1000.0):
        # Held out by package: each tuning package in turn is ranked by weights fitted on the others.
        hits = 0
        for g in sorted(set(groups)):
            train = groups != g
            model = LogisticRegression(C=c, fit_intercept=False, max_iter=5000).fit(x[train] / scale, y[train], sample_weight=w[train])
            hits += top1_hits([d for d in dumps if d["entry"]["package"] == g], model.coef_[0] / scale)
        print(f"fit_raw_finder: C={c}: top-1 reading right by package held out: {hits}", file=sys.stderr)
        if best is None or hits > best[0]:
            best = (hits, c)
    model = LogisticRegression(C=best[1], fit_intercept=False, max_iter=5000).fit(x / scale, y, sample_weight=w)
    coef = model.coef_[0] / scale
    bits = names.index("BitsPerByte")
    if coef[bits] >= 0:
        raise SystemExit("fit_raw_finder: the fit gives longer codes a better rank")
    weights = coef / coef[bits]  # a cost: the code length weighs 1 bit a byte
    return weights, -1 / coef[bits]


def fit_ranking_near(dumps, names, prior, strength):
    """Cost weights (the code length's fixed at 1) and a temperature by the
    pairwise logistic loss, drawn towards the `prior` weights with `strength`:
    the rules the synthetic tests pin stay where the data do not argue."""
    from scipy.optimize import minimize
    x, y, w, _ = pairwise(dumps)
    sign = np.where(y == 1, 1.0, -1.0)
    scale = np.maximum(np.abs(x).max(axis=0), 1e-9)
    bits = names.index("BitsPerByte")
    # Rules kept as they are: each answers a kind of picture the tuning
    # corpus holds too few of to weigh (noise padded into split pixels, a
    # picture within black margins read sheared, rows side by side), pinned by a synthetic test.
    fixed = set(os.environ.get("QUORVEL_FIT_FIXED", "SplitsPixel,SteadyColumns,EdgeLead,SideBySide,InnerRowStart").split(","))
    free = [k for k in range(len(names)) if k != bits and names[k] not in fixed]
    prior = np.asarray(prior, dtype=float)

    def unpack(theta):
        c = prior.copy()
        c[free] = theta[:-1]
        return c, math.exp(theta[-1])

    def loss(theta):
        c, t = unpack(theta)
        margin = sign * -(x @ c) / t  # the right reading's cost below the other's
        value = np.sum(w * np.logaddexp(0, -margin))
        grad_margin = -w * (1 / (1 + np.exp(margin)))
        grad_c = (grad_margin * sign) @ (-x) / t
        grad_t = np.sum(grad_margin * -margin)
        d = (c - prior) * scale
        value += strength * np.sum(d[free] ** 2)
        grad_c += 2 * strength * d * scale
        return value, np.concatenate([grad_c[free], [grad_t]])

    theta0 = np.concatenate([prior[free], [math.log(0.05)]])
    result = minimize(loss, theta0, jac=True, method="L-BFGS-B")
    return unpack(result.x)


def top1_hits(dumps, coef):
    hits = 0
    for d in dumps:
        feats = np.array([r[5] for r in d["readings"]], dtype=float)
        if len(feats):
            hits += d["right"][int(np.argmax(feats @ coef))]
    return hits


def fit_temperature(dumps, weights):
    best = None
    for t in np.geomspace(0.002, 0.5, 60):
        loss = 0
        for d in dumps:
            feats = np.array([r[5] for r in d["readings"]], dtype=float)
            if not len(feats):
                continue
            cost = feats @ weights
            p = np.exp(-(cost - cost.min()) / t)
            p /= p.sum()
            top = int(np.argmin(cost))
            q = min(max(p[top], 1e-6), 1 - 1e-6)
            loss -= math.log(q) if d["right"][top] else math.log(1 - q)
        if best is None or loss < best[0]:
            best = (loss, t)
    return best[1]


def red_blue_data(dumps):
    x, y = [], []
    for d in dumps:
        if "red equals blue" in d["entry"]["note"]:
            continue
        for r, right, own in zip(d["readings"], d["right"], d["own_order"]):
            if right and r[6]:
                x.append(r[6])
                y.append(1 if own else 0)
    x, y = np.array(x, dtype=float), np.array(y)
    # Each reading's evidence is the opposite of its swapped reading's: both
    # go in, so the fit has no side to lean to.
    return np.vstack([x, -x]), np.concatenate([y, 1 - y])


def fit_red_blue(dumps, names):
    x, y = red_blue_data(dumps)
    scale = np.maximum(np.abs(x).max(axis=0), 1e-9)
    model = LogisticRegression(C=1.0, fit_intercept=False, max_iter=5000).fit(x / scale, y)
    coef = model.coef_[0] / scale
    accuracy = np.mean((x @ coef > 0) == (y == 1))
    print(f"fit_raw_finder: red/blue order right on {accuracy:.3f} of {len(y) // 2} tuning readings", file=sys.stderr)
    return coef


def fit_red_blue_near(dumps, prior, strength):
    """The red/blue weights by the logistic loss, drawn towards `prior`."""
    from scipy.optimize import minimize
    x, y = red_blue_data(dumps)
    sign = np.where(y == 1, 1.0, -1.0)
    scale = np.maximum(np.abs(x).max(axis=0), 1e-9)
    prior = np.asarray(prior, dtype=float)

    def loss(w):
        margin = sign * (x @ w)
        d = (w - prior) * scale
        grad = (-(1 / (1 + np.exp(margin))) * sign) @ x + 2 * strength * d * scale
        return np.sum(np.logaddexp(0, -margin)) + strength * np.sum(d ** 2), grad

    w = minimize(loss, prior, jac=True, method="L-BFGS-B").x
    print(f"fit_raw_finder: red/blue order right on {np.mean((x @ w > 0) == (y == 1)):.3f} of {len(y) // 2} tuning readings "
          f"(the rule before the fit: {np.mean((x @ prior > 0) == (y == 1)):.3f})", file=sys.stderr)
    return w


def fit_red_blue_temperature(dumps, red_blue):
    """The temperature of the red/blue logistic by its log loss on the tuning
    readings, at most 64: an order rule right half the time earns near-even
    chances, while its sign still picks the order the tests pin."""
    x, y = red_blue_data(dumps)
    z = x @ np.asarray(red_blue, dtype=float)
    best = None
    for t in np.geomspace(1, 64, 25):
        p = np.clip(1 / (1 + np.exp(-z / t)), 1e-9, 1 - 1e-9)
        loss = -np.mean(y * np.log(p) + (1 - y) * np.log(1 - p))
        if best is None or loss < best[0]:
            best = (loss, t)
    print(f"fit_raw_finder: red/blue order right on {np.mean((z > 0) == (y == 1)):.3f} of {len(y) // 2} tuning readings; "
          f"temperature {best[1]:.3g}", file=sys.stderr)
    return best[1]


def write(path, names, weights, red_blue_names, red_blue, temperature, calibration, red_blue_temperature=1.0):
    def table(values, labels):
        return "\n".join(f"    {v:.9g}, // {n}" for v, n in zip(values, labels))

    xs, ys = calibration
    with open(path, "w") as f:
        f.write(f"""// Generated by scripts/fit_raw_finder.py from the tuning corpus of
// scripts/build-raw-corpus; make it again rather than edit it.

// Each reading's cost: its evidence under these weights, in bits a byte.
constexpr std::array<double, kEvidenceCount> kEvidenceWeights = {{
{table(weights, names)}
}};

// The chance that a reading's own order of red and blue is right: the
// logistic of its red/blue evidence under these weights.
constexpr std::array<double, kRedBlueCount> kRedBlueWeights = {{
{table(red_blue, red_blue_names)}
}};

// The red/blue evidence is divided by this before its logistic.
constexpr double kRedBlueTemperature = {red_blue_temperature:.9g};

// Scores are a softmax of the costs at this temperature (bits a byte).
constexpr double kScoreTemperature = {temperature:.9g};

// A score, then how often a first answer of that score was right: the
// points of a monotone map, read between them in straight lines.
constexpr std::array<double, {len(xs)}> kCalibrationScores = {{{", ".join(f"{v:.6g}" for v in xs)}}};
constexpr std::array<double, {len(ys)}> kCalibrationRight = {{{", ".join(f"{v:.6g}" for v in ys)}}};
""")


def read_weights(path):
    """The tables of a weights file, to write again with a new calibration."""
    text = open(path).read()

    def block(name):
        start = text.index(name)
        body = text[text.index("{", start) + 1:text.index("};", start)]
        values, labels = [], []
        for line in body.splitlines():
            if "//" in line:
                v, n = line.split("//")
                values.append(float(v.strip().rstrip(",")))
                labels.append(n.strip())
        return values, labels

    weights, names = block("kEvidenceWeights")
    red_blue, red_blue_names = block("kRedBlueWeights")
    temperature = float(text.split("kScoreTemperature = ")[1].split(";")[0])
    red_blue_temperature = float(text.split("kRedBlueTemperature = ")[1].split(";")[0]) if "kRedBlueTemperature" in text else 1.0
    return names, weights, red_blue_names, red_blue, temperature, red_blue_temperature


def calibrate(corpus, scores, path):
    xs, ys = [], []
    for line in open(scores):
        r = json.loads(line)
        if r["set"] != "tuning" or not r["found"]:
            continue
        if r["found"][0]["reason"].split(" header")[0] in ("BMP", "TGA", "PPM", "PGM", "PAM", "XWD"):
            continue  # a file's own header is scored apart
        xs.append(r["found"][0]["raw_score"] if "raw_score" in r["found"][0] else r["found"][0]["score"])
        ys.append(1.0 if raw_corpus.judge(r["layout"], r["found"][0]["layout"], r["note"])["all"] else 0.0)
    iso = IsotonicRegression(y_min=0.0, y_max=1.0, out_of_bounds="clip").fit(xs, ys)
    grid = sorted(set([0.0, 1.0] + list(np.round(np.quantile(xs, np.linspace(0, 1, 21)), 6))))
    right = [float(iso.predict([g])[0]) for g in grid]
    names, weights, red_blue_names, red_blue, temperature, red_blue_temperature = read_weights(path)
    write(path, names, weights, red_blue_names, red_blue, temperature, (grid, right), red_blue_temperature)


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "evidence":
        evidence(sys.argv[2], sys.argv[3], sys.argv[4])
    elif command == "fit":
        header, dumps = load(sys.argv[2], sys.argv[3])
        reachable = sum(any(d["right"]) for d in dumps)
        print(f"fit_raw_finder: {len(dumps)} tuning dumps, the right reading among the finalists of {reachable}", file=sys.stderr)
        strength = float(os.environ.get("QUORVEL_FIT_PRIOR", "0"))
        if strength > 0:
            prior = read_weights(sys.argv[4])[1]
            weights, _ = fit_ranking_near(dumps, header["names"], prior, strength)
        else:
            weights, _ = fit_ranking(dumps, header["names"])
        temperature = fit_temperature(dumps, weights)
        red_blue = fit_red_blue(dumps, header["red_blue_names"])
        if strength > 0:
            # The red/blue rule stays as it is unless QUORVEL_FIT_RED_BLUE_PRIOR
            # is given: the fitted orders reverse the cool picture the tests pin.
            prior_red_blue = read_weights(sys.argv[4])[3]
            red_blue = (fit_red_blue_near(dumps, prior_red_blue, float(os.environ["QUORVEL_FIT_RED_BLUE_PRIOR"]))
                        if "QUORVEL_FIT_RED_BLUE_PRIOR" in os.environ else prior_red_blue)
        print(f"fit_raw_finder: top-1 reading right in {top1_hits(dumps, -weights)} of {len(dumps)}; temperature {temperature:.4g}",
              file=sys.stderr)
        red_blue_temperature = fit_red_blue_temperature(dumps, red_blue)
        write(sys.argv[4], header["names"], weights, header["red_blue_names"], red_blue, temperature, ([0.0, 1.0], [0.0, 1.0]),
              red_blue_temperature)
    elif command == "calibrate":
        calibrate(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()
