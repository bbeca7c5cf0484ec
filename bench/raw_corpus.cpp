// The raw layout finder's accuracy on dumps made from real pictures: every
// picture in the folders given, written in the twelve byte layouts at several
// sizes, with and without a header and row padding, then ranked by the finder
// under a plain name and under a name that carries its size and format.
//
//   quorvel_raw_corpus SET DIR...    (SET: easy, hard or held-out)
//
// Prints a Markdown table: top-1 and top-3 accuracy of width, format and
// offset, and of the whole layout, with and without name hints, beside the
// program's Autosize (its first in-range proposal, told the true depth).
#include "files/picture.h"
#include "rawfinder/rawfinder.h"
#include "files/rawlayout.h"
#include "common/parallel.h"
#include "files/rawsize.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace quorvel;

namespace {

struct Size {
    int width, height;
};

struct CorpusSet {
    std::vector<Size> sizes;
    std::vector<std::int64_t> headers;
    std::vector<int> paddings; // bytes a row is rounded up to (1: none)
    std::vector<RawFormat> formats;
};

CorpusSet corpusSetNamed(const std::string& name) {
    const std::vector<RawFormat> all(kAllRawFormats.begin(), kAllRawFormats.end());
    if (name == "easy") return {{{256, 192}, {321, 203}, {480, 320}}, {0, 54, 512, 4096}, {1, 4}, all};
    return {{{97, 61}, {64, 64}, {1920, 1080}, {1023, 767}, {800, 600}, {333, 500}, {4000, 60}},
            {0, 54, 512, 1000, 4096},
            {1, 4, 16},
            all};
}

// Area-weighted bilinear resample, enough to make sizes from one picture.
Bitmap resampled(const Bitmap& source, int width, int height) {
    Bitmap out = Bitmap::unfilled(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double sx = (x + 0.5) * source.width() / width - 0.5, sy = (y + 0.5) * source.height() / height - 0.5;
            const int x0 = std::clamp(static_cast<int>(std::floor(sx)), 0, source.width() - 1);
            const int y0 = std::clamp(static_cast<int>(std::floor(sy)), 0, source.height() - 1);
            const int x1 = std::min(x0 + 1, source.width() - 1), y1 = std::min(y0 + 1, source.height() - 1);
            const double fx = std::clamp(sx - x0, 0.0, 1.0), fy = std::clamp(sy - y0, 0.0, 1.0);
            const auto mix = [&](int (*channel)(Colour)) {
                const double top = channel(source.pixel(x0, y0)) * (1 - fx) + channel(source.pixel(x1, y0)) * fx;
                const double bottom = channel(source.pixel(x0, y1)) * (1 - fx) + channel(source.pixel(x1, y1)) * fx;
                return static_cast<int>(top * (1 - fy) + bottom * fy + 0.5);
            };
            out.setPixel(x, y, rgb(mix([](Colour c) { return static_cast<int>(red(c)); }),
                                   mix([](Colour c) { return static_cast<int>(green(c)); }),
                                   mix([](Colour c) { return static_cast<int>(blue(c)); })));
        }
    return out;
}

// A header as files carry them: a few fields, then zeros; every other one random.
void writeHeader(std::vector<std::uint8_t>& bytes, std::int64_t length, unsigned seed) {
    std::uint32_t s = seed * 2654435761u + 1;
    for (std::int64_t i = 0; i < length; ++i) {
        s = s * 1664525u + 1013904223u;
        const bool field = (seed % 2 == 0) || i < 32;
        bytes[static_cast<std::size_t>(i)] = field ? static_cast<std::uint8_t>(s >> 24) : 0;
    }
}

// A 16-bit gray sample's low byte holds sensor noise, not a copy of its top byte.
void noisyLowBytes(std::vector<std::uint8_t>& bytes, const RawLayout& l) {
    if (l.format != RawFormat::Gray16le && l.format != RawFormat::Gray16be) return;
    std::uint32_t s = 12345;
    for (std::int64_t y = 0; y < l.height; ++y)
        for (std::int64_t x = 0; x < l.width; ++x) {
            s = s * 1664525u + 1013904223u;
            bytes[static_cast<std::size_t>(l.offset + y * l.stride + 2 * x + (l.format == RawFormat::Gray16le ? 0 : 1))] =
                static_cast<std::uint8_t>(s >> 24);
        }
}

struct Tally {
    int cases = 0;
    int width1 = 0, width3 = 0, format1 = 0, format3 = 0, order1 = 0, offset1 = 0, offset3 = 0, all1 = 0, all3 = 0;
};

bool sameFamily(RawFormat a, RawFormat b) {
    const auto family = [](RawFormat f) {
        switch (f) {
        case RawFormat::Bgr24: return RawFormat::Rgb24;
        case RawFormat::Bgra32: return RawFormat::Rgba32;
        case RawFormat::Rgb565beBgr: return RawFormat::Rgb565be;
        default: return f;
        }
    };
    return family(a) == family(b);
}

// A format counts as found when it is the true one or shows the very same
// picture (red and blue trade places in a gray picture without a trace).
bool sameFormat(RawFormat found, const RawLayout& truth, const std::vector<std::uint8_t>& bytes) {
    if (found == truth.format) return true;
    if (!sameFamily(found, truth.format)) return false;
    RawLayout other = truth;
    other.format = found;
    return decodeRawLayout(bytes.data(), bytes.size(), other, "") == decodeRawLayout(bytes.data(), bytes.size(), truth, "");
}

void count(Tally& t, const std::vector<RawCandidate>& found, const RawLayout& truth, const std::vector<std::uint8_t>& bytes) {
    ++t.cases;
    bool w3 = false, f3 = false, o3 = false, a3 = false;
    for (std::size_t i = 0; i < std::min<std::size_t>(3, found.size()); ++i) {
        const RawLayout& l = found[i].layout;
        const bool w = l.width == truth.width, f = sameFamily(l.format, truth.format), o = l.offset == truth.offset;
        const bool exact = sameFormat(l.format, truth, bytes);
        const bool all = w && exact && o && l.stride == truth.stride;
        if (i == 0) {
            t.width1 += w, t.format1 += f, t.order1 += exact, t.offset1 += o, t.all1 += all;
        }
        w3 = w3 || w, f3 = f3 || f, o3 = o3 || o, a3 = a3 || all;
    }
    t.width3 += w3, t.format3 += f3, t.offset3 += o3, t.all3 += a3;
}

std::string percent(int n, int of) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f %%", of ? 100.0 * n / of : 0.0);
    return text;
}

struct PictureResult {
    Tally plain, hinted, autosize;
    std::map<std::string, Tally> byFormat;
    std::vector<std::string> failures;
    double seconds = 0;
};

void add(Tally& to, const Tally& t) {
    to.cases += t.cases;
    to.width1 += t.width1, to.width3 += t.width3, to.format1 += t.format1, to.format3 += t.format3;
    to.order1 += t.order1, to.offset1 += t.offset1, to.offset3 += t.offset3, to.all1 += t.all1, to.all3 += t.all3;
}

// Every dump of one picture, the first taking seed `seed` + 1.
PictureResult rankPicture(const fs::path& file, const CorpusSet& corpus, unsigned seed) {
    PictureResult result;
    Tally &plain = result.plain, &hinted = result.hinted, &autosize = result.autosize;
    std::map<std::string, Tally>& byFormat = result.byFormat;
    std::vector<std::string>& failures = result.failures;
    double& seconds = result.seconds;
    const Picture picture = file.extension() == ".bmp" ? loadBmpPicture(file.string()) : loadJpegPicture(file.string());
    const Bitmap& source = *picture.shownBitmap();
    for (std::size_t si = 0; si < corpus.sizes.size(); ++si) {
        const Bitmap bitmap = resampled(source, corpus.sizes[si].width, corpus.sizes[si].height);
        for (RawFormat format : corpus.formats) {
            ++seed;
            // Each dump takes one header and one padding in turn, so every pairing is met.
            const std::int64_t header = corpus.headers[(seed + si) % corpus.headers.size()];
            const int pad = corpus.paddings[(seed / corpus.headers.size()) % corpus.paddings.size()];
            const std::int64_t bpp = rawBytesPerPixel(format);
            const std::int64_t stride = (bitmap.width() * bpp + pad - 1) / pad * pad;
            std::vector<std::uint8_t> bytes = encodeRawLayout(bitmap, format, header, stride);
            writeHeader(bytes, header, seed);
            const RawLayout truth{format, bitmap.width(), bitmap.height(), header, stride};
            noisyLowBytes(bytes, truth);
            const auto start = std::chrono::steady_clock::now();
            const auto found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 3);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            count(plain, found, truth, bytes);
            count(byFormat[rawFormatName(format)], found, truth, bytes);
            if (found.empty() || found[0].layout.width != truth.width || found[0].layout.offset != truth.offset ||
                found[0].layout.stride != truth.stride || !sameFormat(found[0].layout.format, truth, bytes))
                failures.push_back(file.filename().string() + " " + rawLayoutText(truth) + " -> " +
                                   (found.empty() ? std::string("nothing") : rawLayoutText(found[0].layout)));
            const std::string name = "shot_" + std::to_string(truth.width) + "x" + std::to_string(truth.height) + "_" +
                                     rawFormatName(format) + ".raw";
            const auto withHints = findRawLayouts(bytes.data(), bytes.size(), name, 3);
            count(hinted, withHints, truth, bytes);
            if (withHints.empty() || withHints[0].layout.width != truth.width || withHints[0].layout.offset != truth.offset ||
                withHints[0].layout.stride != truth.stride || !sameFormat(withHints[0].layout.format, truth, bytes))
                failures.push_back("named " + name + ": " + file.filename().string() + " " + rawLayoutText(truth) + " -> " +
                                   (withHints.empty() ? std::string("nothing") : rawLayoutText(withHints[0].layout)));

            // Autosize, told the depth (8, 16 or 24 bits; 32-bit pixels as 16).
            const int b = bpp == 4 ? 2 : static_cast<int>(bpp);
            const auto fileLength = static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), INT32_MAX));
            std::vector<RawCandidate> proposals;
            AutosizeProposal p;
            for (int click = 0; click < 1000 && proposals.size() < 3; ++click) {
                p = proposeSize(fileLength, b, p);
                if (p.kind == AutosizeProposal::Kind::NoDivisor) break;
                if (p.kind != AutosizeProposal::Kind::InRange) continue;
                RawCandidate c;
                c.layout = RawLayout{bpp == 1 ? RawFormat::Gray8 : bpp == 3 ? RawFormat::Rgb24 : RawFormat::Rgb565beBgr,
                                     p.width, p.height, 0, std::int64_t{p.width} * b};
                proposals.push_back(c);
            }
            count(autosize, proposals, truth, bytes);
        }
    }
    return result;
}

} // namespace

// A dump as the corpus makes it, for looking at one case by hand:
//   quorvel_raw_corpus write PICTURE FORMAT WIDTH HEIGHT HEADER PAD OUT [SEED]
// (SEED: the header's, odd for a few fields then zeros, even for all random)
int writeOne(int argc, char** argv) {
    const std::string file = argv[2];
    const Picture picture = file.size() > 4 && file.substr(file.size() - 4) == ".bmp" ? loadBmpPicture(file) : loadJpegPicture(file);
    const RawFormat format = *rawFormatNamed(argv[3]);
    const Bitmap bitmap = resampled(*picture.shownBitmap(), std::stoi(argv[4]), std::stoi(argv[5]));
    const std::int64_t header = std::stoll(argv[6]);
    const int pad = std::stoi(argv[7]);
    const std::int64_t bpp = rawBytesPerPixel(format);
    const std::int64_t stride = (bitmap.width() * bpp + pad - 1) / pad * pad;
    std::vector<std::uint8_t> bytes = encodeRawLayout(bitmap, format, header, stride);
    writeHeader(bytes, header, argc == 10 ? static_cast<unsigned>(std::stoul(argv[9])) : 1);
    noisyLowBytes(bytes, RawLayout{format, bitmap.width(), bitmap.height(), header, stride});
    std::FILE* out = std::fopen(argv[8], "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return 1;
    return std::fclose(out) == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    if ((argc == 9 || argc == 10) && std::string(argv[1]) == "write") return writeOne(argc, argv);
    if (argc < 3) {
        std::cerr << "usage: quorvel_raw_corpus easy|hard|held-out DIR...\n";
        return 2;
    }
    const std::string set = argv[1];
    const CorpusSet corpus = corpusSetNamed(set);
    std::vector<fs::path> files;
    for (int i = 2; i < argc; ++i)
        for (const auto& e : fs::directory_iterator(argv[i]))
            if (e.path().extension() == ".bmp" || e.path().extension() == ".jpg") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    // The pictures are ranked side by side, one finder thread each; every dump
    // keeps the seed a run through the pictures in order gives it, so the
    // figures do not depend on how many run at once.
    setThreadCount(1);
    const std::size_t dumpsAPicture = corpus.sizes.size() * corpus.formats.size();
    std::vector<PictureResult> results(files.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++)
            results[i] = rankPicture(files[i], corpus, static_cast<unsigned>(i * dumpsAPicture));
    };
    const char* jobsText = std::getenv("QUORVEL_CORPUS_JOBS");
    const unsigned jobs = std::max(1u, jobsText ? static_cast<unsigned>(std::atoi(jobsText)) : std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (unsigned k = 0; k < std::min<std::size_t>(jobs, files.size()); ++k) workers.emplace_back(work);
    for (std::thread& w : workers) w.join();
    Tally plain, hinted, autosize;
    std::map<std::string, Tally> byFormat;
    std::vector<std::string> failures;
    double seconds = 0;
    for (const PictureResult& r : results) {
        add(plain, r.plain), add(hinted, r.hinted), add(autosize, r.autosize);
        for (const auto& [name, t] : r.byFormat) add(byFormat[name], t);
        failures.insert(failures.end(), r.failures.begin(), r.failures.end());
        seconds += r.seconds;
    }
    std::cout << "| " << set << ": " << files.size() << " pictures, " << plain.cases << " dumps | width top-1 | top-3 | format top-1 | top-3 | format and red/blue order top-1 | offset top-1 | top-3 | whole layout top-1 | top-3 |\n";
    std::cout << "|---|---|---|---|---|---|---|---|---|---|\n";
    const auto row = [](const char* name, const Tally& t) {
        std::cout << "| " << name << " | " << percent(t.width1, t.cases) << " | " << percent(t.width3, t.cases) << " | "
                  << percent(t.format1, t.cases) << " | " << percent(t.format3, t.cases) << " | " << percent(t.order1, t.cases)
                  << " | " << percent(t.offset1, t.cases) << " | " << percent(t.offset3, t.cases) << " | "
                  << percent(t.all1, t.cases) << " | " << percent(t.all3, t.cases) << " |\n";
    };
    row("finder, plain name", plain);
    row("finder, name with size and format", hinted);
    row("Autosize, first in-range proposals", autosize);
    std::cerr << "mean finder time per dump: " << 1000 * seconds / std::max(1, plain.cases) << " ms\n";
    for (const auto& [name, t] : byFormat)
        std::cerr << name << ": whole layout top-1 " << percent(t.all1, t.cases) << ", width " << percent(t.width1, t.cases)
                  << ", format " << percent(t.format1, t.cases) << ", offset " << percent(t.offset1, t.cases) << "\n";
    for (const std::string& f : failures) std::cerr << "miss: " << f << '\n';
}
