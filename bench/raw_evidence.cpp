// The evidence the raw layout finder weighs, for fitting its weights
// (scripts/fit_raw_finder.py): reads file names from standard input, one a
// line, and prints for each one JSON line with every reading given the full
// look and its figures.
//
//   quorvel_raw_evidence < files.txt > evidence.jsonl
#include "common/parallel.h"
#include "rawfinder/rawfinder.h"
#include "files/rawlayout.h"

#include <cstdio>
#include <iostream>
#include <string>

using namespace quorvel;

namespace {

std::string numbers(const std::vector<double>& values) {
    std::string out = "[";
    char text[32];
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::snprintf(text, sizeof text, "%s%.6g", i ? "," : "", values[i]);
        out += text;
    }
    return out + "]";
}

std::string names(const std::vector<std::string>& list) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ",\"" : "\"") + list[i] + "\"";
    return out + "]";
}

} // namespace

int main() {
    setThreadCount(1);
    std::cout << "{\"names\":" << names(rawEvidenceNames()) << ",\"red_blue_names\":" << names(rawRedBlueEvidenceNames()) << "}\n";
    for (std::string path; std::getline(std::cin, path);) {
        try {
            const auto file = readRawLayoutFile(path);
            std::cout << "{\"file\":\"" << path << "\",\"readings\":[";
            bool first = true;
            for (const RawReadingEvidence& e : rawFinderEvidence(file->data(), file->size())) {
                std::cout << (first ? "" : ",") << "[\"" << rawFormatName(e.format) << "\"," << e.width << ',' << e.stride << ','
                          << e.phase << ',' << e.cost << ',' << numbers(e.evidence) << ',' << numbers(e.redBlue) << ']';
                first = false;
            }
            std::cout << "]}\n";
        } catch (const std::exception& error) {
            std::cerr << error.what() << '\n';
        }
    }
}
