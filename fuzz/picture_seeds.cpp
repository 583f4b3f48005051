// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Writes seed files for the picture fuzzer into the folder given: small files built to make
// the decoder work as hard as their headers allow, for the fuzzer to vary.
// Usage: picture_seeds <folder>
#include "platform/tests/jpeg_samples.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace samples = lunivar::platform::testing_jpeg;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return EXIT_FAILURE;
    }
    using samples::Entropy;
    using samples::Scan;
    const std::vector<Scan> refinement = {
        {{0}, 0, 0, 0, 0}, {{0}, 1, 63, 0, 1}, {{0}, 1, 63, 1, 0}};
    const QImage corner = samples::Noise({48, 48});
    const std::vector<std::pair<const char*, QByteArray>> seeds = {
        {"refinement-flood-2896-999", samples::RefinementFlood({2896, 2896}, 999)},
        {"refinement-flood-128-60", samples::RefinementFlood({128, 128}, 60)},
        {"refinement-flood-noise-64-40", samples::RefinementFlood({64, 64}, 40, true)},
        {"scan-flood-64-998", samples::ScanFlood({64, 64}, 997)},
        {"scan-flood-8-1000-with-tables",
         samples::WithScanRepeated(
             samples::EncodeScans(samples::Noise({8, 8}), samples::Colour::Grey, refinement, 100),
             2, 997, true)},
        {"maximal-blocks-huffman", samples::MaximalBlocks({64, 64}, Entropy::Huffman)},
        {"maximal-blocks-long-codes", samples::MaximalBlocks({64, 64}, Entropy::LongHuffmanCodes)},
        {"maximal-blocks-arithmetic", samples::MaximalBlocks({128, 104}, Entropy::Arithmetic)},
        {"noise-arithmetic-progressive",
         samples::EncodeScans(samples::Noise({32, 32}), samples::Colour::Grey, refinement, 100,
                              Entropy::Arithmetic)},
        {"header-65000-square", samples::WithClaimedSize(samples::Encode(corner), 65000, 65000)},
        {"progressive-header-65000-square",
         samples::WithClaimedSize(samples::Encode(corner, samples::Coding::Progressive), 65000,
                                  65000)},
    };
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const auto& [name, bytes] : seeds) {
        QFile file(folder.filePath(QString::fromLatin1(name) + QStringLiteral(".jpg")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file.fileName()));
            return EXIT_FAILURE;
        }
    }
    return EXIT_SUCCESS;
}
