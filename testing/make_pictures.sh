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
# Taller than the rows a decode cut to the box keeps (192 at most), one of them wider than
# its columns too.
for w, h in [(120, 260), (232, 260), (116, 260), (116, 200)]:
    write("noise", w, h, lambda y, w: rng.randbytes(3 * w))
# Every size around those edges: top-left crops of one field of noise, so that pictures that
# differ by a row or a column differ in nothing else.
field = [rng.randbytes(3 * 116) for _ in range(201)]
def crop(w, h):
    write("field", w, h, lambda y, w: field[y][:3 * w])
heights = [*range(95, 106), 119, 120, 121, 143, 144, 145, 167, 168, 169, 191, 192, 193,
           199, 200, 201]
for h in heights:
    crop(101, h)
for w in (100, 104, 116):
    for h in (119, 120, 121, 143, 144, 145, 167, 168, 169, 191, 192, 193):
        crop(w, h)
write("stripes", 120, 260, lambda y, w: bytes(
    v for x in range(w)
    for v in ((x % 2) * 255, ((x // 2) % 2) * 255, (x * 37 + y * 11) & 255)))
# The longest strips libjpeg takes, smooth with textures of a few levels, fine and in cells
# that do not line up with blocks, so that they stay far below the file size cap while each
# row, column and block still differs from its neighbours.
for w, h in [(65500, 8), (8, 65496)]:
    write("textured", w, h, lambda y, w: bytes(
        v for x in range(w)
        for v in ((x + y) * 200 // (w + h) + (x // 5 + y // 7) % 4 * 12,
                  (x * 7 + y * 5) % 9 + 100,
                  160 - (x + 2 * y) % 7 - (x // 11 + y // 3) % 3 * 10)))
PY
djpeg -ppm "$root/images/moonphase29.jpg" >src/moon_100x100.ppm

count=0
declare -A made
# emit <name> <command writing the picture to stdout>; a name given twice would replace a picture
emit() {
    [[ -z ${made[$1]:-} ]] || { echo "$0: $1 made twice" >&2; exit 1; }
    made[$1]=1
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
# Progressive files cut short, where the bits never sent make libjpeg smooth each block from
# its neighbours (up to two block rows and columns on each side), which it does while any of a
# component's first five AC coefficients lacks bits: DC only; DC without its lowest bit and a
# band of the first two; DC and a band, each without its lowest bits, then refinements of
# them. Taller than the rows a decode cut to the box keeps, and 232 columns wide too: a cut
# one iMCU row shorter changes the box of every one of them.
printf '%s\n' '0,1,2: 0-0, 0, 0;' >src/dc.scans
printf '%s\n' '0,1,2: 0-0, 0, 1;' '0: 1-2, 0, 0;' '1: 1-2, 0, 0;' '2: 1-2, 0, 0;' \
    >src/dc_band.scans
printf '%s\n' '0,1,2: 0-0, 0, 1;' '0: 1-5, 0, 2;' '0: 1-5, 2, 1;' '1: 1-2, 0, 1;' \
    '2: 1-2, 0, 1;' '0,1,2: 0-0, 1, 0;' >src/dc_band_refine.scans
printf '%s\n' '0: 0-0, 0, 0;' >src/grey_dc.scans
printf '%s\n' '0: 0-0, 0, 1;' '0: 1-2, 0, 0;' >src/grey_dc_band.scans
printf '%s\n' '0: 0-0, 0, 1;' '0: 1-2, 0, 1;' '0: 1-2, 1, 0;' '0: 0-0, 1, 0;' \
    >src/grey_dc_band_refine.scans
scripts=(dc dc_band dc_band_refine)
for picture in noise_120x260 stripes_120x260 noise_232x260; do
    for s in 1x1 2x2 1x2 2x1 1x4 4x1 "2x2,1x2,2x1"; do
        for script in "${scripts[@]}"; do
            emit "${picture}_q95_${s//,/-}_$script" \
                "cjpeg -quality 95 -sample $s -scans src/$script.scans src/$picture.ppm"
        done
    done
done
for picture in noise_120x260 stripes_120x260; do
    for s in 1x1 2x2 "2x2,1x2,2x1"; do
        for script in "${scripts[@]}"; do
            emit "${picture}_q95_${s//,/-}_${script}_arith" "cjpeg -quality 95 -sample $s \
                -arithmetic -scans src/$script.scans src/$picture.ppm"
        done
    done
done
for picture in noise_120x260 stripes_120x260 noise_232x260; do
    for script in "${scripts[@]}"; do
        emit "${picture}_q95_grayscale_$script" \
            "cjpeg -quality 95 -grayscale -scans src/grey_$script.scans src/$picture.ppm"
        emit "${picture}_q95_grayscale_${script}_arith" "cjpeg -quality 95 -grayscale \
            -arithmetic -scans src/grey_$script.scans src/$picture.ppm"
    done
done
# Heights around the box's bottom edge (95 to 105 rows), around the rows a decode cut to the
# box keeps for each largest vertical sampling v (up to two iMCU rows of 8 v rows past the one
# holding row 99: 120, 144, 168 and 192 rows; one less and one more) and around 200, baseline
# and progressive; each of those kept heights at widths around the box's right edge too.
heights=({95..105} 119 120 121 143 144 145 167 168 169 191 192 193 199 200 201)
declare -A kept=([2x1]=120 [2x2]=144 [1x3]=168 [2x4]=192)
for s in 2x1 2x2 1x3 2x4; do
    for coding in "" -progressive; do
        for h in "${heights[@]}"; do
            emit "field_101x${h}_q95_${s}${coding/-/_}" \
                "cjpeg -quality 95 -sample $s $coding src/field_101x$h.ppm"
        done
        for w in 100 104 116; do
            for h in $((kept[$s] - 1)) ${kept[$s]} $((kept[$s] + 1)); do
                emit "field_${w}x${h}_q95_${s}${coding/-/_}" \
                    "cjpeg -quality 95 -sample $s $coding src/field_${w}x$h.ppm"
            done
        done
    done
done
# The longest strips libjpeg takes, each as wide or as tall as a frame may be: baseline at
# 4:2:0 and 4:4:4, progressive (also cut short, DC and one band), greyscale, arithmetic.
for size in 65500x8 8x65496; do
    src="src/textured_$size.ppm"
    emit "textured_${size}_q90_2x2" "cjpeg -quality 90 -sample 2x2 $src"
    emit "textured_${size}_q90_1x1" "cjpeg -quality 90 -sample 1x1 $src"
    emit "textured_${size}_q90_2x2_progressive" "cjpeg -quality 90 -sample 2x2 -progressive $src"
    emit "textured_${size}_q90_1x1_dc_band" \
        "cjpeg -quality 90 -sample 1x1 -scans src/dc_band.scans $src"
    emit "textured_${size}_q90_grayscale" "cjpeg -quality 90 -grayscale $src"
    emit "textured_${size}_q90_grayscale_progressive" \
        "cjpeg -quality 90 -grayscale -progressive $src"
    emit "textured_${size}_q90_2x2_arith" "cjpeg -quality 90 -sample 2x2 -arithmetic $src"
    emit "textured_${size}_q90_1x1_arith_progressive" \
        "cjpeg -quality 90 -sample 1x1 -arithmetic -progressive $src"
done
# CMYK and YCCK taller than the rows a decode cut to the box keeps, so that the cut is tested
# with four components: sampled, progressive, arithmetic-coded, and progressive cut short
# (recoded by jpegtran with a scan script).
printf '%s\n' '0,1,2,3: 0-0, 0, 0;' >src/four_dc.scans
printf '%s\n' '0,1,2,3: 0-0, 0, 1;' '0: 1-2, 0, 0;' '3: 1-2, 0, 0;' >src/four_dc_band.scans
printf '%s\n' '0,1,2,3: 0-0, 0, 1;' '0: 1-5, 0, 2;' '0: 1-5, 2, 1;' '3: 1-2, 0, 0;' \
    '0,1,2,3: 0-0, 1, 0;' >src/four_dc_band_refine.scans
for size in 116x200 116x260; do
    for model in cmyk ycck; do
        for s in 1x1 "2x2,1x1,1x1,2x2" "1x4,1x1,1x1,1x4" "2x1,1x2,1x1,2x2"; do
            base="'$writer' src/noise_$size.ppm /dev/stdout --colour $model --quality 95 \
                --sample $s"
            name="noise_${size}_q95_${model}_${s//,/-}"
            for coding in "" --progressive --arithmetic "--progressive --arithmetic"; do
                c=${coding//--/}
                emit "${name}${c:+_${c// /_}}" "$base $coding"
            done
            [[ $size == 116x260 ]] || continue
            emit "${name}_dc" "$base | jpegtran -scans src/four_dc.scans"
            emit "${name}_dc_band_refine" "$base | jpegtran -scans src/four_dc_band_refine.scans"
            emit "${name}_dc_band_arith" \
                "$base | jpegtran -arithmetic -scans src/four_dc_band.scans"
        done
    done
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
