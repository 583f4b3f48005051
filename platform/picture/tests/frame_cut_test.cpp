// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/picture/frame_cut.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace lunivar::platform::picture {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A frame header: 100 x `height`, one component per sampling byte (h << 4 | v).
Bytes Frame(int height, std::initializer_list<unsigned char> sampling,
            unsigned char marker = 0xC0) {
    const auto length = static_cast<unsigned char>(8 + 3 * sampling.size());
    Bytes frame = {0xFF,
                   marker,
                   0,
                   length,
                   8,
                   static_cast<unsigned char>(height >> 8),
                   static_cast<unsigned char>(height & 0xFF),
                   0,
                   100,
                   static_cast<unsigned char>(sampling.size())};
    unsigned char id = 1;
    for (const unsigned char factors : sampling)
        frame.insert(frame.end(), {id++, factors, 0});
    return frame;
}

const Bytes kStart = {0xFF, 0xD8};

// The walk finds the frame header libjpeg reads: past segments by their length (whatever
// their payload holds), junk bytes and fill bytes between markers, and markers without a
// length; and finds none where libjpeg stops first.
TEST(FrameHeader, IsTheOneLibjpegsMarkerReaderReaches) {
    const Bytes decoyFrame = Frame(5000, {0x11});
    const Bytes app1WithDecoy =
        Join({{0xFF, 0xE1, 0, static_cast<unsigned char>(2 + decoyFrame.size())}, decoyFrame});
    const Bytes frame = Frame(400, {0x22, 0x11, 0x11});
    const struct {
        const char* what;
        Bytes file;
        std::ptrdiff_t heightAt; // 5 bytes after the frame's marker; -1: none found
    } cases[] = {
        {"right after SOI", Join({kStart, frame}), 7},
        {"after a segment holding a frame header", Join({kStart, app1WithDecoy, frame}),
         static_cast<std::ptrdiff_t>(2 + app1WithDecoy.size() + 5)},
        {"after junk, stuffed zeros and fill bytes",
         Join({kStart, {0x12, 0x34, 0xFF, 0x00, 0xFF, 0xFF}, frame}), 13},
        {"after a restart marker and TEM", Join({kStart, {0xFF, 0xD3, 0xFF, 0x01}, frame}), 11},
        {"a comment whose length is below 2 skips nothing",
         Join({kStart, {0xFF, 0xFE, 0x00, 0x01}, frame}), 11},
        {"no SOI first", Join({{0x00}, kStart, frame}), -1},
        {"a scan before any frame", Join({kStart, {0xFF, 0xDA, 0x00, 0x02}, frame}), -1},
        {"a marker libjpeg refuses", Join({kStart, {0xFF, 0x05}, frame}), -1},
        {"a second SOI", Join({kStart, kStart, frame}), -1},
        {"a frame header cut short", Join({kStart, Bytes(frame.begin(), frame.end() - 1)}), -1},
        {"sampling libjpeg refuses", Join({kStart, Frame(400, {0x15})}), -1},
        {"more components than libjpeg takes",
         Join({kStart,
               Frame(400, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11})}),
         -1},
        {"a segment longer than the file", Join({kStart, {0xFF, 0xE0, 0x10, 0x00}, frame}), -1},
    };
    for (const auto& c : cases) {
        const auto found = FindFrameHeader(c.file);
        if (c.heightAt < 0) {
            EXPECT_FALSE(found) << c.what;
            continue;
        }
        ASSERT_TRUE(found) << c.what;
        EXPECT_EQ(static_cast<std::ptrdiff_t>(found->heightAt), c.heightAt) << c.what;
        EXPECT_EQ(found->height, c.file[found->heightAt] << 8 | c.file[found->heightAt + 1])
            << c.what;
    }
}

// The rows a 100-row box needs for each vertical sampling: through the iMCU row holding block
// row (row 99's component row, plus the upsampler's next one) / 8 + 2, in every component.
TEST(FrameCut, RowsFollowTheSamplingAndTheHeightsLibjpegRefusesStay) {
    const struct {
        const char* what;
        Bytes frame;
        int rows;
    } cases[] = {
        {"grey", Frame(400, {0x11}), 120},
        {"4:4:4", Frame(400, {0x11, 0x11, 0x11}), 120},
        {"4:2:2, v = 1", Frame(400, {0x21, 0x11, 0x11}), 120},
        {"4:2:0, v = 2", Frame(400, {0x22, 0x11, 0x11}), 144},
        {"v = 3", Frame(400, {0x13, 0x11, 0x11}), 168},
        {"v = 4", Frame(400, {0x14, 0x11, 0x11}), 192},
        {"grey declared v = 2", Frame(400, {0x12}), 128},
    };
    for (const auto& c : cases) {
        const auto frame = FindFrameHeader(Join({kStart, c.frame}));
        ASSERT_TRUE(frame) << c.what;
        EXPECT_EQ(RowsToDecode(*frame, 100), c.rows) << c.what;
        EXPECT_EQ(CutHeight(*frame, 100), c.rows) << c.what;
    }
    const auto cutOf = [](int height) {
        return CutHeight(*FindFrameHeader(Join({kStart, Frame(height, {0x22, 0x11, 0x11})})), 100);
    };
    EXPECT_EQ(cutOf(145), 144);
    EXPECT_FALSE(cutOf(144)); // no taller than the rows needed
    EXPECT_EQ(cutOf(65500), 144);
    EXPECT_FALSE(cutOf(65501)); // libjpeg refuses it: its error stays its own
    EXPECT_FALSE(cutOf(0));     // to come from a DNL marker, which libjpeg refuses
}

// After a scan cut short, libjpeg reads on at the marker that can end the scan's data.
TEST(FrameCut, TheDataOfAScanEndsAtAMarkerThatCanEndIt) {
    const struct {
        const char* what;
        Bytes data;
        std::size_t at;
    } cases[] = {
        {"a table segment", {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xC4, 0x00}, 4},
        {"past restart markers", {0xFF, 0xD0, 0x55, 0xFF, 0xD7, 0xFF, 0xDA}, 5},
        {"past reserved codes and TEM", {0xFF, 0x05, 0xFF, 0x01, 0xFF, 0xBF, 0xFF, 0xD9}, 6},
        {"from the last of the fill bytes", {0x01, 0xFF, 0xFF, 0xFF, 0xDA}, 3},
        {"none: the end", {0x01, 0xFF, 0x00, 0xFF, 0xD1}, 5},
        {"a lone FF at the end", {0x01, 0x02, 0xFF}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextMarkerAfterScanData(c.data, 0), c.at) << c.what;
    const Bytes twoScans = {0xFF, 0xDA, 0x00, 0xFF, 0xDA};
    EXPECT_EQ(NextMarkerAfterScanData(twoScans, 1), 3u); // from where libjpeg stands
}

} // namespace
} // namespace lunivar::platform::picture
