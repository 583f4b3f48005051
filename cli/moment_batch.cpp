// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/moment_batch.h"

#include "cli/fd_output.h"
#include "cli/moment_report.h"
#include "cli/moment_text.h"
#include "cli/report_format.h"
#include "platform/picker_range.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <poll.h>
#include <unistd.h>

namespace lunivar::cli {

namespace {

// Large reads, so that a large input is answered in few blocks, each shared by two
// threads: handing a block over and writing its answers cost little beside the answers.
constexpr std::size_t kReadSize = 1 << 18;
// Of a line split between two reads this much is kept: more than any moment, and more
// than a message quotes, so that the answer does not depend on where a read ended.
constexpr std::size_t kMaxKept = 256;
// Below this many bytes of whole lines a read is answered here alone: a second thread
// costs more than it saves, and input that comes slowly comes a line at a time.
constexpr std::size_t kSplitAt = 1 << 13;

bool InputReady(int in) {
    pollfd ready{in, POLLIN, 0};
    return ::poll(&ready, 1, 0) != 0;
}

// The LFs in `text`, found by memchr, which reads many bytes at a step.
std::uint64_t LineCount(std::string_view text) {
    std::uint64_t count = 0;
    for (const char* at = text.data();
         const void* end =
             std::memchr(at, '\n', static_cast<std::size_t>(text.data() + text.size() - at));
         at = static_cast<const char*>(end) + 1)
        ++count;
    return count;
}

// Where a run of lines stands in the input: the number of the line before it is the lines
// before its read and the lines of the read before it, counted only when a message needs
// it, since most runs have none.
class Numbering {
public:
    Numbering(std::uint64_t beforeRead, std::string_view readBefore)
        : before_(beforeRead)
        , readBefore_(readBefore) {}

    std::uint64_t before() {
        if (!counted_) {
            before_ += LineCount(readBefore_);
            counted_ = true;
        }
        return before_;
    }

private:
    std::uint64_t before_;
    std::string_view readBefore_;
    bool counted_ = false;
};

// What answering a run of lines gave.
struct Answered {
    std::uint64_t Lines = 0;
    int Status = 0;
};

// Answers lines, each as a single call with that moment; the answers and messages go to
// the texts given, so that two threads can answer lines of one read at once.
class Answerer {
public:
    Answerer(const StartUp& startUp, PickerRole changed, bool json, std::string program)
        : startUp_(startUp)
        , changed_(changed)
        , json_(json)
        , program_(std::move(program)) {}

    // Answers the line numbered `number`, without its LF; gives its status.
    int answer(std::string_view line, std::uint64_t number, std::string& out,
               std::string& err) const {
        return answer(
            line, [number] { return number; }, out, err);
    }

    // Answers each line of `lines`, every one ended by LF.
    Answered answerAll(std::string_view lines, Numbering numbering, std::string& out,
                       std::string& err) const {
        Answered answered;
        while (!lines.empty()) {
            const std::size_t end = lines.find('\n');
            const std::uint64_t inRun = ++answered.Lines;
            const int status = answer(
                lines.substr(0, end), [&numbering, inRun] { return numbering.before() + inRun; },
                out, err);
            answered.Status = std::max(answered.Status, status);
            lines.remove_prefix(end + 1);
        }
        return answered;
    }

private:
    // Every line is answered here, whichever way it came: a CR before its end is dropped,
    // as CRLF ends a line too. `number` gives the line's number, asked for only when the
    // line has no answer.
    template <typename Number>
    int answer(std::string_view line, Number number, std::string& out, std::string& err) const {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        try {
            const MomentReport report = ReportMoment(startUp_, changed_, ParseMomentText(line));
            if (json_)
                AppendJsonLine(out, report);
            else
                AppendRow(out, report);
            return 0;
        } catch (const EMomentText& error) {
            return fail(number(), error.what(), kBadTextStatus, out, err);
        } catch (const platform::EDateTimeError& error) {
            return fail(number(), BeyondRangeMessage(error), kBeyondRangeStatus, out, err);
        }
    }

    int fail(std::uint64_t number, const std::string& message, int status, std::string& out,
             std::string& err) const {
        if (json_)
            AppendJsonFailure(out, number, message);
        else
            AppendRowFailure(out, message);
        err += program_ + ": line " + std::to_string(number) + ": " + message + "\n";
        return status;
    }

    const StartUp& startUp_;
    PickerRole changed_;
    bool json_;
    std::string program_;
};

// A run of a read's lines, answered by whichever thread takes it.
struct Piece {
    std::string_view Lines;
    std::size_t Offset = 0; // of Lines in the read's whole lines
    std::string Out;
    std::string Err;
    Answered Result;
    std::exception_ptr Failure;
};

// Answers a large read's lines on two threads: the read is cut into pieces, which both
// threads take in turn until none is left. A thread that starts late or is held up leaves
// more pieces to the other, so neither waits long for the other. The second thread is
// kept from read to read. Each thread, waiting for the other, spins a moment before it
// sleeps, since waking a sleeping thread can cost more than a piece.
// Measured on a million moments (`--print --utc - --json`, whole process, median wall time
// of 7 runs, each against this code in turn): on one thread 0.338 s against 0.196 s.
class TwoThreads {
public:
    // 2 pieces (halves): 0.211 s against 0.196 s; 16 pieces: 0.202 s against 0.197 s.
    static constexpr std::size_t kPieces = 64;

    explicit TwoThreads(const Answerer& answerer)
        : answerer_(answerer)
        , helper_([this] { help(); }) {}

    TwoThreads(const TwoThreads&) = delete;
    TwoThreads& operator=(const TwoThreads&) = delete;

    ~TwoThreads() {
        stop_.store(true, std::memory_order_relaxed);
        claim_.fetch_add(kRoundStep, std::memory_order_release);
        claim_.notify_one();
        helper_.join();
    }

    // Answers `lines`, every one ended by LF, of which `beforeRead` lines came before;
    // gives the pieces, whose answers stand in the input's order.
    std::array<Piece, kPieces>& answer(std::string_view lines, std::uint64_t beforeRead) {
        lines_ = lines;
        beforeRead_ = beforeRead;
        std::size_t from = 0;
        for (std::size_t i = 0; i < kPieces; ++i) {
            const std::size_t wanted = lines.size() * (i + 1) / kPieces;
            std::size_t to = from;
            if (wanted > from)
                to = std::min(lines.find('\n', wanted - 1), lines.size() - 1) + 1;
            Piece& piece = pieces_[i];
            piece.Lines = lines.substr(from, to - from);
            piece.Offset = from;
            piece.Out.clear();
            piece.Err.clear();
            piece.Result = {};
            piece.Failure = nullptr;
            from = to;
        }
        finished_.store(0, std::memory_order_relaxed);
        // A new round, with no piece taken: the helper may start.
        const std::uint64_t round = (claim_.load(std::memory_order_relaxed) | kIndexMask) + 1;
        claim_.store(round, std::memory_order_release);
        claim_.notify_one();
        takePieces(round);
        Await(finished_, [](std::size_t done) { return done == kPieces; });
        for (Piece& piece : pieces_)
            if (piece.Failure)
                std::rethrow_exception(piece.Failure);
        return pieces_;
    }

private:
    // claim_ holds the round in its high bits and the next piece to take in its low bits.
    static constexpr std::uint64_t kIndexMask = 0xff;
    static constexpr std::uint64_t kRoundStep = kIndexMask + 1;
    static_assert(kPieces <= kIndexMask);
    // How long a thread looks for what it waits for before it sleeps: longer than a read
    // and a write of the answers take, and than the other thread's last piece. (Sleeping at
    // once: 0.211 s against 0.202 s for a million moments.)
    static constexpr std::chrono::microseconds kSpinFor{500};

    // Waits until `ready` holds for the value of `atomic`, and gives that value.
    template <typename T, typename Ready>
    static T Await(std::atomic<T>& atomic, Ready ready) {
        T value = atomic.load(std::memory_order_acquire);
        const auto until = std::chrono::steady_clock::now() + kSpinFor;
        for (int spin = 1; !ready(value); ++spin) {
            // The clock is read now and then: a load is far shorter.
            if (spin % 64 == 0 && std::chrono::steady_clock::now() > until)
                break;
            value = atomic.load(std::memory_order_acquire);
        }
        while (!ready(value)) {
            atomic.wait(value, std::memory_order_acquire);
            value = atomic.load(std::memory_order_acquire);
        }
        return value;
    }

    // Takes pieces of `round` until none is left.
    void takePieces(std::uint64_t round) {
        const std::uint64_t roundBits = round & ~kIndexMask;
        for (std::uint64_t word = claim_.load(std::memory_order_acquire);
             (word & ~kIndexMask) == roundBits && (word & kIndexMask) < kPieces;) {
            if (!claim_.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel,
                                              std::memory_order_acquire))
                continue;
            answerPiece(pieces_[word & kIndexMask]);
            if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == kPieces)
                finished_.notify_one();
            word = claim_.load(std::memory_order_acquire);
        }
    }

    void answerPiece(Piece& piece) {
        try {
            piece.Result = answerer_.answerAll(
                piece.Lines, Numbering(beforeRead_, lines_.substr(0, piece.Offset)), piece.Out,
                piece.Err);
        } catch (...) {
            piece.Failure = std::current_exception();
        }
    }

    void help() {
        std::uint64_t seen = claim_.load(std::memory_order_acquire) & ~kIndexMask;
        for (;;) {
            const std::uint64_t word =
                Await(claim_, [seen](std::uint64_t word) { return (word & ~kIndexMask) != seen; });
            if (stop_.load(std::memory_order_relaxed))
                return;
            seen = word & ~kIndexMask;
            takePieces(word);
        }
    }

    const Answerer& answerer_;
    std::array<Piece, kPieces> pieces_;
    std::string_view lines_;
    std::uint64_t beforeRead_ = 0;
    std::atomic<std::uint64_t> claim_{0};
    std::atomic<std::size_t> finished_{0};
    std::atomic<bool> stop_{false};
    std::thread helper_;
};

// Answers whole lines, each ended by LF, in their order: a large block on two threads.
Answered AnswerBlock(const Answerer& answerer, std::unique_ptr<TwoThreads>& threads,
                     std::string_view lines, std::uint64_t before, FdOutput& out, FdOutput& err) {
    if (lines.size() < kSplitAt)
        return answerer.answerAll(lines, Numbering(before, lines.substr(0, 0)), out.text(),
                                  err.text());
    if (!threads)
        threads = std::make_unique<TwoThreads>(answerer);
    Answered answered;
    std::array<std::string_view, TwoThreads::kPieces> answers;
    const auto& pieces = threads->answer(lines, before);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        answers[i] = pieces[i].Out;
        err.text() += pieces[i].Err;
        answered.Lines += pieces[i].Result.Lines;
        answered.Status = std::max(answered.Status, pieces[i].Result.Status);
    }
    out.write(answers);
    return answered;
}

} // namespace

int PrintMoments(const StartUp& startUp, model::PickerRole changed, bool json, int in,
                 FdOutput& out, FdOutput& err) {
    const Answerer answerer(startUp, changed, json, ProgramName());
    std::unique_ptr<TwoThreads> threads; // made for the first large read
    if (!json)
        AppendRowHeader(out.text());
    const auto chunk = std::make_unique<char[]>(kReadSize);
    std::string begun; // a line that an earlier read began, cut at kMaxKept
    bool pending = false;
    std::uint64_t lines = 0; // answered so far
    int status = 0;
    const auto count = [&lines, &status](Answered answered) {
        lines += answered.Lines;
        status = std::max(status, answered.Status);
    };
    while (out.failure() == 0) {
        const ssize_t read = ::read(in, chunk.get(), kReadSize);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            err.text() += ProgramName() + ": cannot read the input: " + std::strerror(errno) + "\n";
            status = std::max(status, kIoErrorStatus);
            pending = false;
            break;
        }
        if (read == 0)
            break;
        std::string_view rest(chunk.get(), static_cast<std::size_t>(read));
        const std::size_t firstEnd = rest.find('\n');
        if (pending && firstEnd != std::string_view::npos) {
            // The line an earlier read began ends here.
            begun.append(
                rest.substr(0, std::min(firstEnd, kMaxKept - std::min(kMaxKept, begun.size()))));
            count({1, answerer.answer(begun, lines + 1, out.text(), err.text())});
            begun.clear();
            pending = false;
            rest.remove_prefix(firstEnd + 1);
        }
        const std::size_t lastEnd = rest.rfind('\n');
        if (lastEnd != std::string_view::npos) {
            count(AnswerBlock(answerer, threads, rest.substr(0, lastEnd + 1), lines, out, err));
            rest.remove_prefix(lastEnd + 1);
        }
        if (!rest.empty()) {
            // A line that a later read ends.
            begun.append(rest.substr(0, kMaxKept - std::min(kMaxKept, begun.size())));
            pending = true;
        }
        out.flushIfFull();
        err.flushIfFull();
        if (!InputReady(in)) {
            err.flush();
            out.flush();
        }
    }
    if (pending && out.failure() == 0)
        count({1, answerer.answer(begun, lines + 1, out.text(), err.text())});
    err.flush();
    return status;
}

} // namespace lunivar::cli
