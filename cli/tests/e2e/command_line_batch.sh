#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's --print for programs: numbers that do not follow the locale, many
# moments from standard input answered line for line and bit-equal to single calls, the
# exit statuses of bad lines, failed writes and a reader that goes away, answers that follow
# slow input, and memory that does not grow with the input.
# Usage: command_line_batch.sh <lunivar binary>
set -euo pipefail
binary=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# --- JSON whatever the locale: a number for programs, the window's text beside it -----------
for case in "en_US.UTF-8|." "de_DE.UTF-8|," "fa_IR.UTF-8|٫"; do
    locale=${case%|*}
    separator=${case#*|}
    LC_ALL=$locale TZ=America/New_York "$binary" --print --json --utc "2000-01-01 12:00" \
        >"$work/one.json" || fail "$locale: status $?"
    python3 - "$work/one.json" "$separator" <<'PY' || fail "$locale: $(cat "$work/one.json")"
import json, sys
text = open(sys.argv[1], encoding="utf-8").read()
report = json.loads(text)
assert text.count("\n") == 1 and text.endswith("\n"), text
assert type(report["julianDate"]) is float or type(report["julianDate"]) is int, report
assert report["julianDate"] == 2451545, report
assert report["julianDateText"] == "2451545" + sys.argv[2] + "0000", report
assert report["picture"] == "images/moonphase%d.jpg" % report["phaseIndex"], report
assert list(report) == ["local", "utc", "daylightSaving", "julianDate", "julianDateText",
                        "dayOfYear", "phaseIndex", "picture", "phase"], list(report)
PY
done

# --- the batch against single calls, in three zones ------------------------------------------
# Both daylight-saving edges of New York and Berlin (the window applies the US rules in every
# zone), the first and last moments the pickers take, milliseconds, CRLF.
cat >"$work/moments.txt" <<'TXT'
2000-01-01 12:00
2010-03-14 01:59:59.999
2010-03-14 02:00
2010-03-14 02:30
2010-03-14 06:30
2010-03-14 07:30
2010-11-07 00:59:59.999
2010-11-07 01:00
2010-11-07 01:30:15.250
2010-11-07 02:00
2010-11-07 05:30
2010-11-07 06:30
2006-04-02 02:30
2006-10-29 01:30
2010-03-28 01:30
2010-10-31 02:30
0100-01-01 00:00
0100-01-01 12:00
9999-12-31 23:59:59.999
9999-12-31 12:00:00.001
2000-12-31T23:59:59.999
2024-02-29 23:59:59.9995
TXT
printf '2001-01-01 00:00:00.000\r\n1999-12-31T23:59:59.999' >>"$work/moments.txt"

python3 - "$binary" "$work/moments.txt" <<'PY' || fail "the batch differs from single calls"
import json, os, re, subprocess, sys
binary, path = sys.argv[1], sys.argv[2]
raw = open(path, "rb").read()
lines = raw.split(b"\n")
if lines[-1] == b"":
    lines.pop()
lines = [l[:-1] if l.endswith(b"\r") else l for l in lines]
for zone, locale in [("America/New_York", "en_US.UTF-8"), ("Europe/Berlin", "de_DE.UTF-8"),
                     ("Australia/Sydney", "fa_IR.UTF-8")]:
    env = dict(os.environ, TZ=zone, LC_ALL=locale)
    for picker in ("--local", "--utc"):
        batch = subprocess.run([binary, "--print", picker, "-", "--json"], input=raw,
                               capture_output=True, env=env)
        rows = subprocess.run([binary, "--print", picker, "-"], input=raw,
                              capture_output=True, env=env)
        out = batch.stdout.decode().split("\n")
        assert out.pop() == "", "the output ends with a line end"
        assert len(out) == len(lines), (zone, picker, len(out), len(lines))
        table = rows.stdout.decode().split("\n")
        assert table.pop() == ""
        header = table.pop(0).split("\t")
        assert header == ["local", "utc", "daylightSaving", "julianDate", "julianDateText",
                          "dayOfYear", "phaseIndex", "picture", "phase", "error"], header
        assert len(table) == len(lines)
        worst = 0
        for number, (line, answer, row) in enumerate(zip(lines, out, table), 1):
            single = subprocess.run([binary, "--print", picker, line.decode(), "--json"],
                                    capture_output=True, env=env)
            worst = max(worst, single.returncode)
            cells = row.split("\t")
            assert len(cells) == len(header), (zone, line, row)
            got = json.loads(answer)
            if single.returncode == 0:
                # Bit-equal: the very same bytes, and the number reads back as the same double.
                assert single.stdout.decode() == answer + "\n", (zone, picker, line, answer)
                number_text = re.search(r'"julianDate":([^,]*),', answer).group(1)
                assert cells[3] == number_text and cells[9] == "", (row, answer)
                assert cells[:3] == [got["local"], got["utc"], got["daylightSaving"] or ""], row
                assert cells[4:9] == [got["julianDateText"], str(got["dayOfYear"]),
                                      str(got["phaseIndex"]), got["picture"], got["phase"]], row
            else:
                message = single.stderr.decode().split(": ", 2)[-1].rstrip("\n")
                assert got == {"line": number, "error": message}, (got, message)
                assert cells == [""] * 9 + [message], row
        assert batch.returncode == worst and rows.returncode == worst, \
            (zone, picker, batch.returncode, rows.returncode, worst)
PY

# --- bad lines: one answer each, the run goes on, the worst status ---------------------------
printf '2010-03-14 02:30\n\nyesterday\n0099-12-31 23:00\n2010-02-30 12:00\r\n2010-03-14 02:30 \n2010-03-14 03:30' \
    >"$work/bad.txt"
status=0
TZ=America/New_York "$binary" --print --local - --json <"$work/bad.txt" >"$work/out" \
    2>"$work/err" || status=$?
[[ $status == 2 ]] || fail "bad lines: status $status"
python3 - "$work/out" "$work/err" <<'PY' || fail "bad lines: $(cat "$work/out" "$work/err")"
import json, sys
out = [json.loads(l) for l in open(sys.argv[1])]
err = open(sys.argv[2]).read().splitlines()
form = "is not a date and time of the form YYYY-MM-DD hh:mm[:ss[.zzz]]"
assert len(out) == 7, out
assert out[0]["local"] == "2010-03-14T02:30:00.000" and out[6]["utc"] == "2010-03-14T07:30:00.000Z"
expected = {2: '"" ' + form, 3: '"yesterday" ' + form,
            4: "Failed to set calendar date or time.",
            5: "2010-02-30 is not a date of the calendar", 6: '"2010-03-14 02:30 " ' + form}
for number, message in expected.items():
    assert out[number - 1] == {"line": number, "error": message}, out[number - 1]
assert err == ["lunivar: line %d: %s" % item for item in expected.items()], err
PY
status=0
printf '2010-03-14 02:30\n9999-12-31 23:00\n' | TZ=America/New_York "$binary" --print --local - \
    >/dev/null 2>"$work/err" || status=$?
[[ $status == 1 && $(cat "$work/err") == "lunivar: line 2: Failed to set calendar date or time." ]] \
    || fail "beyond the range as the worst: status $status, $(cat "$work/err")"
status=0
"$binary" --print --utc - </dev/null >"$work/out" || status=$?
[[ $status == 0 && $(cat "$work/out") == $'local\tutc\tdaylightSaving\tjulianDate\tjulianDateText\tdayOfYear\tphaseIndex\tpicture\tphase\terror' ]] \
    || fail "no input: status $status, $(cat "$work/out")"

# --- writes that fail, and a reader that goes away --------------------------------------------
check_write_failure() {
    local what=$1
    shift
    status=0
    "$@" 2>"$work/err" || status=$?
    [[ $status == 74 ]] || fail "$what: status $status"
    [[ $(tail -1 "$work/err") == "lunivar: cannot write the output: "* ]] \
        || fail "$what: $(cat "$work/err")"
}
check_write_failure "--print to a full disk" sh -c '"$0" --print --json >/dev/full' "$binary"
check_write_failure "--print, output closed" sh -c '"$0" --print >&-' "$binary"
check_write_failure "--help to a full disk" sh -c '"$0" --help >/dev/full' "$binary"
check_write_failure "--version, output closed" sh -c '"$0" --version >&-' "$binary"
check_write_failure "the batch to a full disk" \
    sh -c '"$0" --print --utc - <"$1" >/dev/full' "$binary" "$work/moments.txt"

python3 -c '
import sys
for i in range(200000):
    print("2000-01-01 12:%02d:%02d.%03d" % (i // 60000 % 60, i // 1000 % 60, i % 1000))
' >"$work/many.txt"
set +o pipefail
statuses=$("$binary" --print --utc - --json <"$work/many.txt" 2>"$work/err" | head -1 >/dev/null;
           echo "${PIPESTATUS[0]}")
set -o pipefail
# As other tools end when their reader has gone: by SIGPIPE (128 + 13), saying nothing.
[[ $statuses == 141 && ! -s $work/err ]] || fail "a reader that goes away: status $statuses, $(cat "$work/err")"

# --- answers follow input that comes slowly ---------------------------------------------------
python3 - "$binary" <<'PY' || fail "answers wait for more input"
import os, select, subprocess, sys
child = subprocess.Popen([sys.argv[1], "--print", "--utc", "-", "--json"], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, env=dict(os.environ, TZ="UTC"))
for moment in (b"2000-01-01 12:00\n", b"2000-01-02 12:00\n"):
    child.stdin.write(moment)
    child.stdin.flush()
    # The input stays open: the answer must come without more input or its end.
    ready, _, _ = select.select([child.stdout], [], [], 20)
    assert ready, "no answer while the input is open"
    assert moment[:10].decode() in child.stdout.readline().decode()
child.stdin.close()
assert child.wait() == 0
PY

# --- memory does not grow with the input ------------------------------------------------------
python3 - "$binary" "$work" <<'PY' || fail "memory grows with the input"
import os, resource, subprocess, sys
binary, work = sys.argv[1], sys.argv[2]
def peak_kib(count):
    path = os.path.join(work, "m%d.txt" % count)
    with open(path, "w") as f:
        line = "2010-03-14 02:30:00.000\n"
        f.write(line * count)
        f.write("x" * 10000000 + "\n")  # and one very long line
    # Each run in a child of its own, so that ru_maxrss is that run's alone.
    probe = ("import resource, subprocess, sys;"
             "subprocess.run([sys.argv[1], '--print', '--local', '-', '--json'],"
             " stdin=open(sys.argv[2]), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL);"
             "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    # A sanitized build keeps freed memory in quarantine; without it, it measures ours.
    asan = os.environ.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=0"
    return int(subprocess.run([sys.executable, "-c", probe, binary, path], capture_output=True,
                              text=True, env=dict(os.environ, TZ="UTC", ASAN_OPTIONS=asan)).stdout)
small, large = peak_kib(10000), peak_kib(1000000)
# A million lines give 80 MB of output; a program that kept it would be far above.
assert large < small + 4096, (small, large)
print("peak memory: %d KiB for 10^4 lines, %d KiB for 10^6" % (small, large))
PY
echo "1 passed, 0 failed"
