// The raw import on a file of any length and content, at a depth chosen by
// any list text: the depth, the size check, some Autosize clicks, Refresh,
// and a raw save at another depth. Errors are the import's own messages.
//
// Input: byte 0 picks the depth text, byte 1 the number of Autosize clicks
// and the save depth; the rest is the raw file.
#include "common/error.h"
#include "app/raw_import.h"
#include "files/raw.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    if (size < 2) return 0;
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder && *folder ? folder : "/tmp") + "/quorvel-raw-fuzz-" + std::to_string(getpid()) + ".raw";
    }();
    // The file lives only while one input runs: nothing is left after the run.
    struct RemovedAfterwards {
        ~RemovedAfterwards() { std::remove(path.c_str()); }
    } removed;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size > 2 && std::fwrite(data + 2, 1, size - 2, f) != size - 2) std::abort();
    std::fclose(f);

    static const char* const kTexts[] = {"8", "16", "24", "32", "0", " 8", "$10", "abc", "-8", "08"};
    const std::string text = kTexts[data[0] % (sizeof kTexts / sizeof *kTexts)];
    const int clicks = data[1] & 7;
    const int saveBytes = 1 + (data[1] >> 3) % 3;

    // One working state for the run, reset each time as a fresh one starts:
    // allocating its buffers anew would cost more than the import itself.
    static WorkingState fresh;
    static WorkingState working;
    working.settings = fresh.settings;
    // memset, not a loop: the fuzzer would trace every step of a loop.
    std::memset(working.RawBuffer.data(), 0, working.RawBuffer.size());
    std::memset(working.ColorGrid.data(), 0, working.ColorGrid.size() * sizeof(Colour));
    working.RawFileSize = 0;
    working.AutoRoot = 0;
    working.AutoWidth = 0;
    working.AutoHeight = 0;
    MainWindowState state = startState();
    openConfirmed(state, path);
    rawFileChosen(state);
    try {
        if (rawInputDepthChosen(working, state, text, path) == DepthChoice::Invalid) return 0;
        for (int i = 0; i < clicks; ++i) Autosize(working, state);
        if (!CheckRawSize(working, state)) return 0;
        Picture shown;
        refreshClicked(working, state, shown);
        const Bitmap* picture = shown.shownBitmap();
        if (!picture) std::abort();
        const std::vector<std::uint8_t> saved = encodeRaw(*picture, saveBytes);
        if (saved.size() != static_cast<std::size_t>(picture->width()) * picture->height() * saveBytes) std::abort();
    } catch (const Error&) {
    }
    return 0;
}
