/*
 * Checks a run-length coding in both directions: fixed inputs against their exact coded bytes,
 * broken streams that must be refused, and pseudo-random data that must survive the round trip. A
 * coded stream is a row of control bytes, each followed by its blocks: with the high bit set, that
 * many literal blocks follow; with it clear, one block follows and is repeated that often. The
 * decoder is given the wanted length because the stream holds whole blocks only.
 */
#include "export/lvgl_rle.h"

#include <gtest/gtest.h>

#include <random>

namespace quorvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(LvglRle, WorkedRuns) {
    struct Case {
        const char* desc;
        Bytes data;
        unsigned block;
        Bytes runs;
    };
    // Counts are in blocks, not bytes: at block size 2, 0x02, 5, 0 stands for the four bytes 5, 0,
    // 5, 0, and 0x81, 9, 9 for one literal block.
    std::vector<Case> cases = {
        {"four alike repeat, the rest as it is", {1, 1, 1, 1, 2, 3}, 1, {0x04, 1, 0x82, 2, 3}},
        {"two alike bytes do not pay for a run", {7, 7, 8}, 1, {0x83, 7, 7, 8}},
        {"two alike pixels do", {5, 0, 5, 0, 9, 9}, 2, {0x02, 5, 0, 0x81, 9, 9}},
        {"a last block the data does not fill is sent padded, never repeated", {5, 0, 5, 0, 5, 0, 5}, 2,
         {0x03, 5, 0, 0x81, 5, 0}},
        {"nothing", {}, 1, {}},
    };
    // The low seven bits hold the count, so 300 zeros split into 127 + 127 + 46, and 46 is 0x2E.
    Case longRun{"runs of at most 127", Bytes(300, 0), 1, {0x7F, 0, 0x7F, 0, 0x2E, 0}};
    cases.push_back(longRun);
    for (const Case& c : cases) {
        EXPECT_EQ(lvglRleCompressed(c.data, c.block), c.runs) << c.desc;
        const std::optional<Bytes> back = lvglRleDecompressed(c.runs, c.data.size(), c.block);
        // Ends the test on failure, since the next check dereferences the optional.
        ASSERT_TRUE(back) << c.desc;
        EXPECT_EQ(*back, c.data) << c.desc;
    }
}

TEST(LvglRle, DecompressionFailsWhereLvglsLoopDoes) {
    struct Case {
        const char* desc;
        Bytes runs;
        std::size_t length;
        unsigned block;
    };
    const Case cases[] = {
        {"a literal cut short", {0x83, 1, 2}, 3, 1},
        {"a repeat without its block", {0x05, 1}, 10, 2},
        {"runs that give too little", {0x02, 9}, 3, 1},
        {"runs that overrun by more than a block", {0x05, 9}, 3, 1},
        // LVGL writes all but the overrunning last repeat and calls the
        // output full: the byte it leaves unwritten makes it wrong.
        {"a repeat ending inside its last block", {0x02, 5, 0}, 3, 2},
    };
    for (const Case& c : cases) EXPECT_FALSE(lvglRleDecompressed(c.runs, c.length, c.block)) << c.desc;
    // A literal ending inside its last block is cut to the output, as LVGL cuts it.
    EXPECT_EQ(lvglRleDecompressed(Bytes{0x82, 1, 2, 3, 4}, 3, 2), (Bytes{1, 2, 3}));
}

TEST(LvglRle, EveryDataReadsBackAtEveryBlockSize) {
    std::mt19937 engine(5);
    const auto random = [&engine] { return static_cast<unsigned>(engine()); };
    for (const unsigned block : {1u, 2u, 3u, 4u})
        for (const std::size_t length : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{127},
                                         std::size_t{128}, std::size_t{1000}, std::size_t{4099}}) {
            // Runs of every length among noise.
            Bytes data;
            while (data.size() < length) {
                const unsigned kind = random() % 3;
                // A length of 0 adds nothing and the loop draws again; lengths above 127 make the
                // coder split a run.
                const std::size_t run = kind == 0 ? random() % 300 : 1 + random() % 4;
                const std::uint8_t value = static_cast<std::uint8_t>(random());
                // Every run starts on a block boundary, and only the wanted length can cut one
                // short, which gives the unfilled last blocks.
                for (std::size_t i = 0; i < run * block && data.size() < length; ++i)
                    data.push_back(kind == 2 ? static_cast<std::uint8_t>(random()) : static_cast<std::uint8_t>(value + i % block));
            }
            const Bytes runs = lvglRleCompressed(data, block);
            const std::optional<Bytes> back = lvglRleDecompressed(runs, data.size(), block);
            ASSERT_TRUE(back) << "block " << block << ", " << length << " bytes";
            ASSERT_EQ(*back, data) << "block " << block << ", " << length << " bytes";
            // Never longer than the data sent as literals of 127 blocks.
            EXPECT_LE(runs.size(), data.size() + block + (data.size() / block + 127) / 127) << block << ", " << length;
        }
}

} // namespace
} // namespace quorvel
