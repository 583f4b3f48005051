#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the legitimate pictures that the picture tests compare with djpeg's decode: every
# one written by libjpeg's tools (cjpeg, jpegtran), ImageMagick or libjpeg's API
# (jpeg_api_writer), from content with detail up to the box's right and bottom edges and
# from the costliest legitimate content (noise and fine stripes at quality 95 and 100).
# Each must draw: libjpeg decodes its box in a few milliseconds.
# Usage: testing/make_pictures.sh <folder> <jpeg_api_writer>
set -euo pipefail
out=$(realpath -m "$1")
writer=$(realpath "$2")
root=$(realpath "$(dirname "$0")/..")
mkdir -p "$out/src"
cd "$out"

# Content, as binary PPM: noise (every coefficient nonzero), stripes one pixel wide in
# colours that differ in every channel, and smooth gradients (for the long strips, where
# noise would pass the file size cap).
python3 - <<'PY'
import random
def write(name, w, h, pixel_row):
    with open(f"src/{name}_{w}x{h}.ppm", "wb") as f:
        f.write(b"P6 %d %d 255\n" % (w, h))
        for y in range(h):
            f.write(pixel_row(y, w))
rng = random.Random(23)
sizes = [(101, 103), (104, 103), (108, 103), (116, 103), (200, 120), (100, 100), (103, 101)]
for w, h in sizes:
    write("noise", w, h, lambda y, w: rng.randbytes(3 * w))
    write("stripes", w, h, lambda y, w: bytes(
        v for x in range(w)
        for v in ((x % 2) * 255, ((x // 2) % 2) * 255, (x * 37 + y * 11) & 255)))
# Noise taller than the rows a progressive decode keeps: the rows below share one buffer row.
write("noise", 104, 400, lambda y, w: rng.randbytes(3 * w))
for w, h in [(16000, 200), (200, 16000)]:
    write("smooth", w, h, lambda y, w: bytes(
        v for x in range(w)
        for v in ((x * 255) // w, (y * 255) // h, ((x + y) * 255) // (w + h))))
PY
djpeg -ppm "$root/images/moonphase29.jpg" >src/moon_100x100.ppm

count=0
# emit <name> <command writing the picture to stdout>
emit() {
    sh -ec "$2" >"$1.jpg"
    count=$((count + 1))
}

# Every sampling cjpeg takes for YCbCr (at most 10 blocks an MCU), mixed ones included.
samplings=(1x1 2x1 1x2 2x2 4x1 1x4 3x1 1x3 4x2 2x4 3x2 2x3 "4x1,2x1,1x1" "2x2,1x2,2x1"
           "2x2,2x1,1x1" "4x1,1x1,2x1" "2x1,1x1,2x1" "1x2,1x1,1x2" "4x1,2x1,2x1"
           "2x2,1x1,2x2")
# Baseline: each sampling, content, quality and width.
for content in noise stripes; do
    for q in 95 100; do
        for size in 101x103 104x103 108x103 116x103 200x120 103x101; do
            for s in "${samplings[@]}"; do
                emit "${content}_${size}_q${q}_${s//,/-}" \
                    "cjpeg -quality $q -sample $s src/${content}_${size}.ppm"
            done
        done
    done
done
# The other codings, each sampling, on noise and stripes at quality 100.
for content in noise stripes; do
    for size in 101x103 116x103 200x120; do
        for s in "${samplings[@]}"; do
            base="cjpeg -quality 100 -sample $s src/${content}_${size}.ppm"
            name="${content}_${size}_q100_${s//,/-}"
            emit "${name}_progressive" "$base | jpegtran -progressive"
            emit "${name}_arith" "$base | jpegtran -arithmetic"
            emit "${name}_arith_progressive" "$base | jpegtran -arithmetic -progressive"
            emit "${name}_arith_progressive_restart" \
                "$base | jpegtran -arithmetic -progressive -restart 1"
            emit "${name}_restart_every_block" "cjpeg -quality 100 -sample $s -restart 1B \
                src/${content}_${size}.ppm"
        done
    done
done
# Grey and RGB, each coding.
for content in noise stripes; do
    for size in 101x103 200x120; do
        for model in grayscale rgb; do
            for q in 95 100; do
                base="cjpeg -quality $q -$model src/${content}_${size}.ppm"
                name="${content}_${size}_q${q}_${model}"
                emit "$name" "$base"
                emit "${name}_progressive" "$base | jpegtran -progressive"
                emit "${name}_arith" "$base | jpegtran -arithmetic"
                emit "${name}_arith_progressive" "$base | jpegtran -arithmetic -progressive"
            done
        done
    done
done
# CMYK as ImageMagick writes it (Adobe's inverted CMYK), then recoded by jpegtran.
for content in noise stripes moon; do
    for size in 100x100 101x103 116x103; do
        [[ -f src/${content}_${size}.ppm ]] || continue
        for q in 95 100; do
            name="${content}_${size}_q${q}_cmyk_magick"
            convert "src/${content}_${size}.ppm" -colorspace CMYK -quality $q "src/$name.jpg"
            emit "$name" "cat src/$name.jpg"
            emit "${name}_progressive" "jpegtran -progressive src/$name.jpg"
            emit "${name}_arith_progressive" "jpegtran -arithmetic -progressive src/$name.jpg"
            emit "${name}_arith_progressive_restart" \
                "jpegtran -arithmetic -progressive -restart 1 src/$name.jpg"
        done
    done
done
# CMYK and YCCK through libjpeg's API, sampled, progressive (jpeg_simple_progression),
# arithmetic-coded.
for content in noise stripes; do
    for size in 100x100 101x103 116x103; do
        for model in cmyk ycck; do
            for s in 1x1 "2x2,1x1,1x1,2x2" "2x1,1x1,1x1,2x1" "1x1,2x1,2x1,1x1"; do
                for coding in "" --progressive --arithmetic "--progressive --arithmetic"; do
                    c=${coding//--/}
                    name="${content}_${size}_q100_${model}_${s//,/-}${c:+_${c// /_}}"
                    emit "$name" "'$writer' src/${content}_${size}.ppm /dev/stdout \
                        --colour $model --quality 100 --sample $s $coding"
                done
            done
        done
    done
done
# Arithmetic-coded progressive with restart markers, every MCU row and every block.
for s in 1x1 2x2 "4x1,2x1,1x1"; do
    base="cjpeg -quality 100 -sample $s src/noise_200x120.ppm"
    emit "noise_200x120_q100_${s//,/-}_arith_progressive_restart_row" \
        "$base | jpegtran -arithmetic -progressive -restart 1"
    emit "noise_200x120_q100_${s//,/-}_arith_progressive_restart_block" \
        "$base | jpegtran -arithmetic -progressive -restart 1B"
done
# Long strips of smooth content: 16,000 x 200 and 200 x 16,000, baseline and arithmetic, and
# progressive at 4:2:0 (where the rows below the box are decoded into a shared one).
for size in 16000x200 200x16000; do
    for s in 1x1 2x2; do
        emit "smooth_${size}_q95_$s" "cjpeg -quality 95 -sample $s src/smooth_$size.ppm"
        emit "smooth_${size}_q95_${s}_arith" \
            "cjpeg -quality 95 -sample $s src/smooth_$size.ppm | jpegtran -arithmetic"
    done
done
for s in 1x1 2x2; do
    emit "noise_104x400_q95_${s}_progressive" \
        "cjpeg -quality 95 -sample $s -progressive src/noise_104x400.ppm"
    emit "noise_104x400_q95_${s}_arith_progressive" \
        "cjpeg -quality 95 -sample $s src/noise_104x400.ppm | jpegtran -arithmetic -progressive"
done
for size in 16000x200 200x16000; do
    emit "smooth_${size}_q95_2x2_progressive" \
        "cjpeg -quality 95 -sample 2x2 -progressive src/smooth_$size.ppm"
done
# A 600 KiB ICC profile (libjpeg carries it without reading it), on YCbCr and on CMYK
# arithmetic.
python3 -c 'import random, sys; sys.stdout.buffer.write(random.Random(6).randbytes(614400))' \
    >src/profile.icc
emit noise_100x100_q95_icc600k "cjpeg -quality 95 -icc src/profile.icc src/noise_100x100.ppm"
emit noise_100x100_q100_cmyk_arith_icc600k \
    "jpegtran -arithmetic -icc src/profile.icc src/noise_100x100_q100_cmyk_magick.jpg"
emit noise_100x100_q100_cmyk_arith_progressive_icc600k \
    "jpegtran -arithmetic -progressive -icc src/profile.icc src/noise_100x100_q100_cmyk_magick.jpg"
# 3.9 MB of XMP before 4:4:4 arithmetic progressive at quality 100.
emit noise_100x100_q100_444_arith_progressive_xmp "'$writer' src/noise_100x100.ppm /dev/stdout \
    --quality 100 --sample 1x1 --progressive --arithmetic --xmp 3900000"
emit moon_100x100_q95_xmp "'$writer' src/moon_100x100.ppm /dev/stdout --xmp 3900000"
# The project's own picture, recoded.
for coding in -progressive -arithmetic "-arithmetic -progressive" "-restart 1B"; do
    emit "moon${coding//[- ]/_}" "jpegtran $coding '$root/images/moonphase29.jpg'"
done
echo "$count pictures in $out"
