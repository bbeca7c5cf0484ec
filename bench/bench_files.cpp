// Writes the benchmark pictures as files for the peer comparison:
// photo-WxH.bmp (24 bits), photo-WxH.jpg (quality 90) and photo-WxH-8.raw.
#include "bench/pictures.h"

#include "files/bmp.h"
#include "files/jpeg.h"
#include "files/save.h"

#include <iostream>

int main(int argc, char** argv) {
    using namespace quorvel;
    if (argc != 2) {
        std::cerr << "usage: quorvel_bench_files DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    for (const auto& [w, h] : {std::pair{1300, 1000}, std::pair{4000, 3000}}) {
        const std::string stem = dir + "/photo-" + std::to_string(w) + "x" + std::to_string(h);
        writeFileReplacing(stem + ".bmp", encodeBmp(bench::photo(w, h)));
        writeFileReplacing(stem + ".jpg", encodeJpeg(bench::photo(w, h)));
    }
    return 0;
}
