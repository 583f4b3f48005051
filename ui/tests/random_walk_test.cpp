// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A seeded random walk through the real window: arrow clicks and keys on both step bars,
// the buttons, user edits of all four pickers near and away from the pickers' range
// edges, the two dialogs, with the pictures missing or damaged for stretches of it.
// A model of the change cycle says after every action what the window must show and
// which error box, if any, must have appeared.
//
// LUNIVAR_WALK_SEED and LUNIVAR_WALK_STEPS replay or lengthen a walk. "Today / Now"
// reads the clock, so a replay is exact only up to the first such action.
#include "form_fixture.h"
#include "window_checks.h"

#include "calendar/julian_date_text.h"
#include "calendar/moon.h"
#include "calendar/timezone.h"
#include "platform/datetime_picker.h"
#include "platform/group_box.h"
#include "platform/label.h"
#include "platform/picker_range.h"
#include "platform/picture/picture.h"
#include "platform/picture_box.h"
#include "platform/regional_settings.h"
#include "platform/step_bar.h"

#include <QDate>
#include <QFile>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTime>

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include <jerror.h>
#include <jpeglib.h>
#include <sys/stat.h>

namespace lunivar::ui::testing {
namespace {

// The seed when the environment gives none, so plain runs make the same draws each time.
constexpr std::uint64_t kDefaultSeed = 20100314;
constexpr int kDefaultSteps = 8000;
constexpr std::size_t kLogShown = 60;
const QString kRangeError = QStringLiteral("Failed to set calendar date or time.");

// An unset variable reads as empty text, which fails to parse as a number just like "abc", "-5" or
// a value too big for 64 bits; all of these give the fallback.
std::uint64_t FromEnvironment(const char* name, std::uint64_t fallback) {
    const QByteArray text = qgetenv(name);
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    return ok ? value : fallback;
}

// Where a JPEG file's first start-of-scan segment begins and where it ends, the end of the
// header.
struct ScanHeader {
    qsizetype start = -1, end = -1;
};

// Walks the header segment by segment from just after the two-byte start-of-image marker. A
// segment is FF, the marker byte and a big-endian length that counts its own two bytes but not the
// marker. So FF E0 00 10 at offset 2 has length 16, and the next marker is looked for at 2 + 2 +
// 16 = 20. A byte that is not FF where a marker belongs, or running out of bytes, gives -1 for
// both ends, which SetUp rejects.
ScanHeader FindScanHeader(const QByteArray& bytes) {
    const auto at = [&](qsizetype i) {
        return static_cast<unsigned char>(bytes[i]);
    };
    qsizetype i = 2;
    while (i + 3 < bytes.size()) {
        if (at(i) != 0xFF)
            return {};
        const unsigned marker = at(i + 1);
        // FF may be repeated as filler ahead of a marker, so move on by one byte and look again.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        const qsizetype length = (at(i + 2) << 8) | at(i + 3);
        if (marker == 0xDA)
            return {i, i + 2 + length};
        i += 2 + length;
    }
    return {};
}

// Reference images come from the program's own decoder, so comparing them with the window checks
// which picture is shown, not how well it is decoded. The result is dereferenced at once: pass
// only bytes that are expected to decode.
QImage Decoded(const QByteArray& bytes) {
    return platform::JpegPicture::LoadFromMemory(bytes, QSize(100, 100))->visiblePart();
}

// A file whose reads give fewer bytes than its size (sysfs reports a page for a few
// bytes of text), for "Stream read error"; empty when this machine offers none.
QString ShortReadFile() {
    for (const char* path : {"/sys/kernel/mm/transparent_hugepage/enabled",
                             "/sys/devices/system/cpu/online", "/sys/kernel/profiling"}) {
        QFile file(QString::fromLatin1(path));
        struct stat status {};
        // A candidate must be a regular file that opens, and the loop below then compares its real
        // content with the size stat reports. The first one that falls short is used.
        if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode) ||
            !file.open(QIODevice::ReadOnly))
            continue;
        if (file.readAll().size() < status.st_size)
            return file.fileName();
    }
    return {};
}

std::string Str(const QString& text) {
    return text.toStdString();
}

// The order is fixed: the values index the arrays of pickers and of model fields in synchronise
// and act, and act draws one by casting a number from 0 to 3.
enum class Picker { LocalDate, LocalTime, UtcDate, UtcTime };

// How one picture file is spoilt.
enum class Damage { None, Text, CutInHeader, CutInData, Empty, Folder, Fifo, Missing, ShortRead };

const char* NameOf(Damage damage) {
    switch (damage) {
    case Damage::None:
        return "intact";
    case Damage::Text:
        return "text";
    case Damage::CutInHeader:
        return "cut in its header";
    case Damage::CutInData:
        return "cut in its data";
    case Damage::Empty:
        return "empty";
    case Damage::Folder:
        return "a folder";
    case Damage::Fifo:
        return "a FIFO";
    case Damage::Missing:
        return "missing";
    case Damage::ShortRead:
        return "a short read";
    }
    return "?";
}

// What loading one picture file gives.
struct Load {
    // The defaults describe an intact file: it loads, and loading it opens it once.
    bool ok = true;
    QImage image;             // when ok
    QRegularExpression error; // when not
    int opens = 1;            // opens inside the images folder
};

// What the window must show: the model of the change cycle's results.
struct Shown {
    // Each picker holds a whole date-time, not just the half it shows, so after a completed cycle
    // both pickers of a pair hold the same value.
    TDateTime localDate = 0, localTime = 0, utcDate = 0, utcTime = 0;
    double offset = 0; // DSTOffsetDays
    QString dstLabel;
    // Set before the picture is loaded, so a picture that fails to load still leaves new numbers
    // in the labels, while the picture and the phase name below stay those of the last good load.
    double fraction = 0;                        // LunationFraction of the last display update
    TDateTime numbersLocal = 0, numbersUtc = 0; // what the labels were computed from
    QImage picture;
    QString phase;
    // Which pair the last accepted change came from; check hands it to InAgreement.
    Source source = Source::Local;
};

// What one action must have caused besides the window's state.
struct Effects {
    std::optional<QRegularExpression> error; // at most one error box
    int opens = 0;
    int dialogs = 0;
};

// Escaping makes the dots and any special characters of a path literal, and anchoring rejects a
// box that merely contains the expected text.
QRegularExpression Exactly(const QString& text) {
    return QRegularExpression(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(text)));
}

// The box's text for a picture that cannot be opened: the path as the program builds it.
QString CannotOpen(int index) {
    return QString::fromStdString("Cannot open file " + MoonImageFileName(index) + ".");
}

// Each turn, act sends real input to the window and moves the model in shown_ the same way through
// expectStep or expectCycle, which also say what error, file opens and dialogs must follow. Then
// check compares window and model. Differences are gathered in problem_ and end the walk, since
// the model no longer describes the window after one.
class RandomWalk : public FormFixture {
protected:
    // The order matters: the originals are read and decoded first, then the window is shown, and
    // only then does the counting of opens begin, so neither our reads nor the first activation's
    // load is counted.
    void SetUp() override {
        FormFixture::SetUp();
        if (HasFatalFailure())
            return;
        seed_ = FromEnvironment("LUNIVAR_WALK_SEED", kDefaultSeed);
        steps_ = static_cast<int>(FromEnvironment("LUNIVAR_WALK_STEPS", kDefaultSteps));
        // The generator's sequence is fixed by the C++ standard, and the dice below take a plain
        // remainder instead of a library distribution, whose results may differ between standard
        // libraries.
        random_.seed(seed_);
        decimal_ = platform::RegionalSettings::FromSystem().Decimal;
        shortRead_ = ShortReadFile();

        const QDir images(workDir_.filePath(QStringLiteral("images")));
        for (int i = 0; i < kPhaseCount; ++i) {
            QFile file(images.filePath(QStringLiteral("moonphase%1.jpg").arg(i)));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << Str(file.fileName());
            original_[i] = file.readAll();
            header_[i] = FindScanHeader(original_[i]);
            // spoilFile relies on both bounds: there must be bytes to cut ahead of the scan
            // header, and picture data after it.
            ASSERT_GT(header_[i].start, 2) << i;
            ASSERT_LT(header_[i].end, original_[i].size()) << i;
            intact_[i] = Decoded(original_[i]);
            ASSERT_FALSE(intact_[i].isNull()) << i;
            load_[i] = Load{true, intact_[i], {}, 1};
        }
        showAndActivate();
        opens_ = std::make_unique<FileOpens>(images.path());
        watcher_ = std::make_unique<ModalWatcher>([this](QWidget* modal) { closeDialog(modal); });
    }

    void TearDown() override {
        // The watcher's callback uses this object, so it goes first, before the base class takes
        // the window down.
        watcher_.reset();
        opens_.reset();
        FormFixture::TearDown();
    }

    // --- dice ---------------------------------------------------------------------------
    int below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
    // Each call uses up one draw, so adding, removing or moving a call changes everything that
    // follows for a given seed.
    bool oneIn(int n) { return below(n) == 0; }

    // Out of ten draws on average, three fall on the first four days of the year 100, three on the
    // last four days of 9999, two anywhere between and two in months where clocks change. The
    // weight on the edges is what makes refused changes common enough to test.
    QDate randomDate() {
        switch (below(10)) {
        case 0:
        case 1:
        case 2:
            return QDate(100, 1, 1).addDays(below(4));
        case 3:
        case 4:
        case 5:
            return QDate(9999, 12, 31).addDays(-below(4));
        case 6:
        case 7: {
            const qint64 first = QDate(100, 1, 1).toJulianDay();
            const qint64 last = QDate(9999, 12, 31).toJulianDay();
            // The added 1 lets the last day itself be drawn.
            return QDate::fromJulianDay(first + below(static_cast<int>(last - first + 1)));
        }
        default: { // around the changes of the clocks, both rules
            static constexpr int kMonths[] = {3, 4, 10, 11};
            // Days stop at 28, so the date is valid in any month; the years run from 1950 to 2049.
            return QDate(1950 + below(100), kMonths[below(4)], 1 + below(28));
        }
        }
    }

    // A quarter of the draws fall in the hour before or after midnight, where a shift between
    // local time and UTC easily changes the date, and a quarter between 1:00 and 2:59. The rest
    // are spread over the day.
    QTime randomTime() {
        switch (below(4)) {
        case 0: // either side of midnight
            return oneIn(2) ? QTime(23, below(60), below(60)) : QTime(0, below(60), below(60));
        case 1: // the hours a change of the clocks moves
            return QTime(1 + below(2), below(60), below(60));
        default:
            return QTime(below(24), below(60), below(60));
        }
    }

    // --- the model ------------------------------------------------------------------------
    static void Classify(Shown& s, TDateTime local) {
        // Label and offset are set together from the same local time, so the model cannot hold one
        // without the other.
        if (InDaylightSaving(local)) {
            s.dstLabel = QStringLiteral("Daylight Saving");
            s.offset = DisplayState.DaylightBiasDays;
        } else {
            s.dstLabel = QStringLiteral("Standard Time");
            s.offset = 0.0;
        }
    }

    // The assignments of the change handler, all or none: false where one would leave the
    // pickers' range, and then the picker that changed goes back to `previous`. The range is
    // the pickers' own rule, PickerCanShow, whose edges the picker's tests fix.
    bool synchronise(Picker sender, TDateTime previous) {
        // All work is done on a copy, so a refusal halfway leaves no partial result in shown_. The
        // caller has already written the new value into the sender's field, which is why refuse
        // has to put that one field back.
        Shown s = shown_;
        const double bias = DisplayState.BiasDays;
        const auto assign = [](TDateTime& picker, TDateTime value) {
            if (!platform::PickerCanShow(value))
                return false;
            picker = value;
            return true;
        };
        const auto refuse = [&] {
            TDateTime* const held[] = {&shown_.localDate, &shown_.localTime, &shown_.utcDate,
                                       &shown_.utcTime};
            *held[static_cast<int>(sender)] = previous;
            return false;
        };
        // A local change passes the whole date-time to its partner first, then decides on daylight
        // saving from it, and only then converts to UTC with the offset just found.
        if (sender == Picker::LocalDate || sender == Picker::LocalTime) {
            if (sender == Picker::LocalDate ? !assign(s.localTime, s.localDate)
                                            : !assign(s.localDate, s.localTime))
                return refuse();
            Classify(s, s.localDate);
            if (!assign(s.utcDate, LocalToUTC(s.localDate, bias, s.offset)) ||
                !assign(s.utcTime, s.utcDate))
                return refuse();
            s.source = Source::Local;
        } else {
            if (sender == Picker::UtcDate ? !assign(s.utcTime, s.utcDate)
                                          : !assign(s.utcDate, s.utcTime))
                return refuse();
            // A UTC change has a circle to break: the offset depends on the local time, which
            // depends on the offset. So a first local time is made with the offset of the last
            // cycle, daylight saving is decided from it, and the local time is made again with the
            // new offset. The first value also has to fit the pickers' range, even if only the
            // second would be kept.
            if (!assign(s.localDate, UTCToLocal(s.utcDate, bias, s.offset)))
                return refuse();
            Classify(s, s.localDate);
            if (!assign(s.localDate, UTCToLocal(s.utcDate, bias, s.offset)) ||
                !assign(s.localTime, s.localDate))
                return refuse();
            s.source = Source::Utc;
        }
        // The only place where a whole new state is taken over, reached once every assignment has
        // fitted.
        shown_ = s;
        return true;
    }

    // The display update, `loads` times (a step runs two cycles); the first failure ends
    // the action.
    void display(Effects& effects, int loads) {
        Shown& s = shown_;
        // The phase is computed from the UTC moment.
        s.fraction = LunationFractionAt(s.utcDate, MoonEpoch).LunationFraction;
        s.numbersLocal = s.localDate;
        s.numbersUtc = s.utcDate;
        const int index = PhaseIndexOf(s.fraction);
        const Load load = loadOf(index);
        // With an intact picture and two loads, two opens are expected. With one cut in its header
        // the first load fails, so only one is, and with a missing one none. One error box is
        // expected either way, because the second cycle does not run.
        for (int i = 0; i < loads; ++i) {
            effects.opens += load.opens;
            if (!load.ok) {
                effects.error = load.error;
                ++pictureErrors_;
                return;
            }
        }
        // Reached only when every load succeeded; after a failure the old picture and phase name
        // must still be showing.
        s.picture = load.image;
        const std::string_view name = PhaseNameOf(index);
        s.phase = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    }

    // A folder renamed away overrides what is known about the single files. Their entries in load_
    // are left alone and hold again once the folder is back.
    Load loadOf(int index) const {
        if (folderAway_)
            return Load{false, {}, Exactly(CannotOpen(index)), 0};
        return load_[index];
    }

    Effects expectCycle(Picker sender, int loads, TDateTime previous) {
        Effects effects;
        // The new value must already be in the sender's field of shown_, with `previous` being
        // what it replaced. A refused change ends here: no picture is opened and the labels keep
        // their numbers.
        if (!synchronise(sender, previous)) {
            effects.error = Exactly(kRangeError);
            ++rangeErrors_;
            return effects;
        }
        display(effects, loads);
        return effects;
    }

    // A step or jump: the amount added to the local date-time, then the cycle.
    Effects expectStep(long double amount, int loads) {
        // The sum is made in long double and rounded to double once. The pickers are compared for
        // exact equality, so another precision here could show up as a false difference in the
        // last bit.
        const TDateTime stepped =
            static_cast<double>(static_cast<long double>(shown_.localDate) + amount);
        // A target outside the range is refused before anything is stored, so there is no earlier
        // value to put back.
        if (!platform::PickerCanShow(stepped)) {
            ++rangeErrors_;
            return Effects{Exactly(kRangeError), 0, 0};
        }
        const TDateTime previous = std::exchange(shown_.localDate, stepped);
        return expectCycle(Picker::LocalDate, loads, previous);
    }

    // --- the pictures ---------------------------------------------------------------------
    QString imagePath(int index) const {
        return workDir_.filePath(QStringLiteral("images/moonphase%1.jpg").arg(index));
    }

    void restoreFile(int index) {
        // Intact files are skipped, so restoring all pictures rewrites only the spoilt ones.
        if (damage_[index] == Damage::None)
            return;
        const QString path = imagePath(index);
        // Whatever stands at the path is removed before writing. A write through the link of a
        // short read would go to the system file it points to, and opening a FIFO could block.
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << Str(path);
        file.write(original_[index]);
        damage_[index] = Damage::None;
        load_[index] = Load{true, intact_[index], {}, 1};
    }

    void spoilFile(int index, Damage damage) {
        // Starts from the intact file, so damage never piles up and the expected result depends
        // only on the last kind chosen.
        restoreFile(index);
        const QString path = imagePath(index);
        const QString cannotOpen = CannotOpen(index);
        const auto write = [&](const QByteArray& bytes) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << Str(path);
            file.write(bytes);
        };
        // Most kinds of damage fail after one open, so that is the default, and the cases below
        // change only what differs.
        Load load{false, {}, {}, 1};
        switch (damage) {
        case Damage::None:
            return;
        case Damage::Text:
            write("Not a picture at all.\n");
            load.error = Exactly(QStringLiteral("JPEG error #%1.").arg(JERR_NO_SOI));
            break;
        case Damage::CutInHeader:
            // Ahead of the scan header: libjpeg pads a short file with an end-of-image
            // marker, which it takes for the last fields of a start-of-scan segment.
            write(original_[index].left(1 + below(static_cast<int>(header_[index].start))));
            // The number depends on where the cut falls, so any JPEG error will do.
            load.error = QRegularExpression(QStringLiteral("^JPEG error #\\d+\\.$"));
            break;
        // Such a file still loads, as libjpeg fills in for the missing data, so no error is
        // expected, only the picture the same cut bytes decode to. If the header ends at 620 and
        // the file has 2000 bytes, room is 1379 and the cut keeps 621 to 1999 bytes.
        case Damage::CutInData: {
            const qsizetype end = header_[index].end;
            const int room = static_cast<int>(original_[index].size() - end - 1);
            const QByteArray cut = original_[index].left(end + 1 + below(std::max(room, 1)));
            write(cut);
            load = Load{true, Decoded(cut), {}, 1};
            break;
        }
        case Damage::Empty:
            write({});
            load.error = Exactly(QStringLiteral("JPEG error #%1.").arg(JERR_INPUT_EMPTY));
            break;
        // A folder, like the FIFO below, must count as one open although the box says that the
        // file cannot be opened; a missing file gives the same text with no open.
        case Damage::Folder:
            QFile::remove(path);
            ASSERT_TRUE(QDir().mkdir(path));
            load.error = Exactly(cannotOpen);
            break;
        case Damage::Fifo:
            QFile::remove(path);
            // An ordinary open for reading would wait here for a writer that never comes, so this
            // also tests that the window does not hang.
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
            load.error = Exactly(cannotOpen);
            break;
        case Damage::Missing:
            QFile::remove(path);
            load.error = Exactly(cannotOpen);
            load.opens = 0;
            break;
        case Damage::ShortRead:
            QFile::remove(path);
            ASSERT_TRUE(QFile::link(shortRead_, path));
            load.error = Exactly(QStringLiteral("Stream read error."));
            load.opens = 0; // the open happens in the linked file's folder
            break;
        }
        // Both arrays change together: load_ tells the model what to expect, and damage_ tells
        // restoreFile that there is something to undo.
        damage_[index] = damage;
        load_[index] = load;
    }

    // Between actions: the pictures go away, get damaged, or come back.
    std::string changePictures(bool restoreOnly) {
        const QString images = workDir_.filePath(QStringLiteral("images"));
        const QString away = workDir_.filePath(QStringLiteral("images.away"));
        // New damage is done only when everything is intact, so a missing folder and spoilt files
        // never occur together. Bringing the folder back is therefore a full restore.
        if (folderAway_) {
            // A function that returns a value cannot use the ASSERT macros, so a failed rename is
            // recorded without stopping here.
            EXPECT_TRUE(QDir().rename(away, images));
            folderAway_ = false;
            return "images folder back";
        }
        if (restoreOnly || spoilt_ > 0) {
            for (int i = 0; i < kPhaseCount; ++i)
                restoreFile(i);
            spoilt_ = 0;
            opens_->take(); // our own writes
            return "pictures restored";
        }
        if (oneIn(3)) {
            EXPECT_TRUE(QDir().rename(images, away));
            folderAway_ = true;
            return "images folder renamed away";
        }
        // Some pictures, or all of them, each spoilt its own way.
        const bool all = oneIn(3);
        std::ostringstream out;
        out << "pictures spoilt:";
        static constexpr Damage kDamages[] = {
            Damage::Text,   Damage::CutInHeader, Damage::CutInData, Damage::Empty,
            Damage::Folder, Damage::Fifo,        Damage::Missing,   Damage::ShortRead};
        for (int i = 0; i < kPhaseCount; ++i) {
            // Unless all are chosen, each picture has a one in three chance, so it can happen that
            // none is spoilt and spoilt_ stays 0.
            if (!all && !oneIn(3))
                continue;
            Damage damage = kDamages[below(static_cast<int>(std::size(kDamages)))];
            if (damage == Damage::ShortRead && shortRead_.isEmpty())
                damage = Damage::Missing;
            spoilFile(i, damage);
            ++spoilt_;
            out << ' ' << i << '=' << NameOf(damage);
        }
        // Throws away the opens made by our own writing, so that the next check counts only the
        // window's.
        opens_->take();
        return out.str();
    }

    // --- actions --------------------------------------------------------------------------
    void clickArrow(platform::StepBar* bar, QStyle::SubControl arrow) {
        const QPoint at = ArrowCentre(bar, arrow);
        // The arrow must be what the window shows there, not a button over the bar.
        QWidget* window = bar->window();
        // A failed assertion leaves only this function; the walk itself stops at the test's
        // HasFatalFailure check after act returns.
        ASSERT_EQ(window->childAt(bar->mapTo(window, at)), bar);
        ClickAt(bar, at);
    }

    void pressKey(platform::StepBar* bar, Qt::Key key) {
        // A closed dialog can take the activation with it a little later (offscreen, no
        // window manager gives it back): keys go to the active window, so make it so.
        QCoreApplication::processEvents();
        if (!form_->isActiveWindow()) {
            form_->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        }
        // The key is sent to the window, and the focus decides which of the two bars receives it.
        bar->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(bar->hasFocus()) << "the bar takes no focus";
        TypeKey(form_.get(), key);
    }

    // Runs while act is still in the click that opened the dialog, so expectedDialog_ must be set
    // before that click. It draws from the same dice as the rest of the walk, and what it finds
    // wrong goes into problem_ for the test to report.
    void closeDialog(QWidget* modal) {
        ++dialogsSeen_;
        if (expectedDialog_ == nullptr) {
            problem_ << "an unexpected modal window \"" << Str(modal->windowTitle()) << "\"; ";
        } else if (std::string(expectedDialog_) == "about") {
            if (modal != AboutBox)
                problem_ << "not the about box: " << Str(modal->windowTitle()) << "; ";
            else if (oneIn(2))
                ClickAt(AboutBox->OKButton, AboutBox->OKButton->rect().center());
            else
                TypeKey(AboutBox, Qt::Key_Return);
        } else {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr ||
                !box->text().startsWith(QStringLiteral("Time Zone Standard Name = "))) {
                problem_ << "not the names message: " << Str(modal->windowTitle()) << "; ";
            } else if (oneIn(2)) {
                // Both keys must close the box: Escape works on a message box with a single
                // button.
                TypeKey(box, oneIn(2) ? Qt::Key_Return : Qt::Key_Escape);
            } else {
                QAbstractButton* ok = box->buttons().front();
                ClickAt(ok, ok->rect().center());
            }
        }
    }

    // Runs one random action; gives its description and what it must have caused.
    std::string act(Effects& effects) {
        TForm1& form = *form_;
        std::ostringstream what;
        // Of a hundred rolls on average, 24 are arrow clicks, 16 bar keys, 7 New Moon, 7 Full
        // Moon, 3 Today / Now, 39 picker edits, 2 About and 2 double clicks. The limits below are
        // running totals, so a new action has to shift those after it.
        const int roll = below(100);
        if (roll < 24) {
            const bool lunation = oneIn(2);
            const bool forward = oneIn(2);
            what << (lunation ? "lunation" : "day") << (forward ? " right" : " left") << " arrow";
            clickArrow(lunation ? form.MoonScrollBar : form.DayScrollBar,
                       forward ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine);
            const long double sign = forward ? 1.0L : -1.0L;
            // The two loads stand for the two change cycles of a step; the buttons and picker
            // edits run one.
            effects = expectStep(sign * (lunation ? SynodicStep : 1.0L), 2);
        } else if (roll < 40) {
            static constexpr Qt::Key kKeys[] = {Qt::Key_Left, Qt::Key_Right,  Qt::Key_Up,
                                                Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown,
                                                Qt::Key_Home, Qt::Key_End};
            // Signs in the order of the keys above. Every key moves by exactly one step, Home and
            // End included.
            static constexpr int kSigns[] = {-1, 1, -1, 1, -1, 1, -1, 1};
            const bool lunation = oneIn(2);
            const int k = below(8);
            what << (lunation ? "lunation" : "day") << " bar key "
                 << Str(QKeySequence(kKeys[k]).toString());
            pressKey(lunation ? form.MoonScrollBar : form.DayScrollBar, kKeys[k]);
            effects = expectStep(kSigns[k] * (lunation ? SynodicStep : 1.0L), 2);
        } else if (roll < 47) {
            what << "New Moon (fraction " << shown_.fraction << ")";
            // Taken before the model moves on, since expectStep replaces the fraction with that of
            // the new moment.
            const double offset = NewMoonOffset(shown_.fraction);
            ClickAt(form.NewMoonButton, form.NewMoonButton->rect().center());
            effects = expectStep(offset, 1);
        } else if (roll < 54) {
            what << "Full Moon (fraction " << shown_.fraction << ")";
            const double offset = FullMoonOffset(shown_.fraction);
            ClickAt(form.FullMoonButton, form.FullMoonButton->rect().center());
            effects = expectStep(offset, 1);
        } else if (roll < 57) {
            what << "Today / Now";
            // The clock cannot be foretold, so the reading is bracketed: the picker must hold a
            // moment between the two readings around the click. That value is then taken into the
            // model, and the rest of the cycle is checked as usual.
            const TDateTime before = CurrentLocalTime();
            ClickAt(form.NowButton, form.NowButton->rect().center());
            const TDateTime after = CurrentLocalTime();
            const TDateTime now = form.LocalDatePicker->dateTime();
            if (now < before || now > after)
                problem_ << "Today / Now gave " << Text(now) << ", not between " << Text(before)
                         << " and " << Text(after) << "; ";
            const TDateTime previous = std::exchange(shown_.localDate, now);
            effects = expectCycle(Picker::LocalDate, 1, previous);
        } else if (roll < 96) {
            const auto picker = static_cast<Picker>(below(4));
            platform::DateTimePicker* const pickers[] = {form.LocalDatePicker, form.LocalTimePicker,
                                                         form.UTCDatePicker, form.UTCTimePicker};
            static constexpr const char* kNames[] = {"local date", "local time", "UTC date",
                                                     "UTC time"};
            TDateTime* const held[] = {&shown_.localDate, &shown_.localTime, &shown_.utcDate,
                                       &shown_.utcTime};
            platform::DateTimePicker* edited = pickers[static_cast<int>(picker)];
            // A reference into shown_: writing the edited value here is the step expectCycle needs
            // done beforehand.
            TDateTime& value = *held[static_cast<int>(picker)];
            // Starts from the fields the model already holds, so the half that is not edited,
            // milliseconds included, is carried over.
            TMomentFields want = DecodeMoment(value);
            if (edited->kind() == platform::DateTimePicker::Kind::Date) {
                const QDate date = randomDate();
                what << kNames[static_cast<int>(picker)]
                     << " := " << Str(date.toString(Qt::ISODate));
                want.Year = static_cast<std::uint16_t>(date.year());
                want.Month = static_cast<std::uint16_t>(date.month());
                want.Day = static_cast<std::uint16_t>(date.day());
                edited->userEdit(date);
            } else {
                const QTime time = randomTime();
                what << kNames[static_cast<int>(picker)]
                     << " := " << Str(time.toString(Qt::ISODate));
                want.Hour = static_cast<std::uint16_t>(time.hour());
                want.Minute = static_cast<std::uint16_t>(time.minute());
                want.Second = static_cast<std::uint16_t>(time.second());
                edited->userEdit(time);
            }
            // The edit replaces the date or the time of day and keeps the rest as shown: both
            // kinds encode the fields again, so the day picked is the day kept. The checks
            // compare every picker with this.
            const TDateTime before =
                std::exchange(value, EncodeMoment(want.Year, want.Month, want.Day, want.Hour,
                                                  want.Minute, want.Second, want.MilliSecond));
            effects = expectCycle(picker, 1, before);
        } else if (roll < 98) {
            what << "About";
            expectedDialog_ = "about";
            ClickAt(form.AboutLabel, form.AboutLabel->rect().center());
            // The model stays as it was, so check also proves that a dialog changes nothing in the
            // window and opens no picture.
            effects.dialogs = 1;
        } else {
            what << "double click on the local group box";
            expectedDialog_ = "names";
            // Two different spots are tried, and both must bring up the names message.
            DoubleClickAt(form.LocalDateTimeGroupBox, oneIn(2) ? QPoint(30, 5) : QPoint(102, 26));
            effects.dialogs = 1;
        }
        if (expectedDialog_ != nullptr) {
            // From here on any modal window is unexpected again.
            expectedDialog_ = nullptr;
            // As a window manager does once a modal window has closed (offscreen does not).
            form.activateWindow();
            if (!QTest::qWaitForWindowActive(&form))
                problem_ << "the window did not become active again; ";
        }
        return what.str();
    }

    // --- the checks -----------------------------------------------------------------------
    void compare(const char* what, TDateTime got, TDateTime want) {
        // Exact equality on purpose: the model does the same arithmetic, so no tolerance is
        // needed.
        if (got != want)
            problem_ << what << " holds " << Text(got) << ", not " << Text(want) << "; ";
    }

    // Adds every difference to problem_ instead of stopping at the first, so one report shows all
    // that went wrong in an action. The two counts taken before the action separate its error
    // boxes and dialogs from earlier ones.
    void check(const Effects& effects, int errorsBefore, int dialogsBefore) {
        TForm1& form = *form_;
        const Shown& s = shown_;
        const QStringList errors = errors_.mid(errorsBefore);
        // The branches are ordered so that the last one can read the first box: the two before it
        // have dealt with the cases where it is missing.
        if (errors.size() > 1)
            problem_ << errors.size() << " error boxes: " << Str(errors.join('|')) << "; ";
        else if (effects.error && errors.isEmpty())
            problem_ << "no error box, expected one matching " << Str(effects.error->pattern())
                     << "; ";
        else if (!effects.error && !errors.isEmpty())
            problem_ << "an error box where none belongs: " << Str(errors.front()) << "; ";
        else if (effects.error && !effects.error->match(errors.front()).hasMatch())
            problem_ << "the error box says \"" << Str(errors.front()) << "\", expected "
                     << Str(effects.error->pattern()) << "; ";

        compare("the local date picker", form.LocalDatePicker->dateTime(), s.localDate);
        compare("the local time picker", form.LocalTimePicker->dateTime(), s.localTime);
        compare("the UTC date picker", form.UTCDatePicker->dateTime(), s.utcDate);
        compare("the UTC time picker", form.UTCTimePicker->dateTime(), s.utcTime);
        // The stored offset is checked along with the label because the next UTC change starts
        // from it; a stale one would otherwise surface only an action later.
        if (form.DSTLabel->text() != s.dstLabel || DisplayState.DSTOffsetDays != s.offset)
            problem_ << "the daylight label \"" << Str(form.DSTLabel->text()) << "\" and offset "
                     << DisplayState.DSTOffsetDays << ", expected \"" << Str(s.dstLabel)
                     << "\" and " << s.offset << "; ";
        // All or nothing: the pairs agree also after a refused change.
        if (const ::testing::AssertionResult agreement = InAgreement(form, s.source); !agreement)
            problem_ << agreement.message() << "; ";
        // The bars serve as buttons for single steps and must be back at 0 after every action.
        if (form.DayScrollBar->value() != 0 || form.MoonScrollBar->value() != 0)
            problem_ << "the bars rest at " << form.DayScrollBar->value() << " and "
                     << form.MoonScrollBar->value() << "; ";

        // Made from the UTC moment with the system's own decimal sign: noon UTC on 1 January 2000
        // reads 2451545,0000 where that is a comma. The day of year below uses local time, so near
        // midnight the two can belong to different dates.
        const std::string julianDate = JulianDateText(JulianDateOf(s.numbersUtc), decimal_);
        if (Str(form.JDValueLabel->text()) != julianDate)
            problem_ << "Julian Date " << Str(form.JDValueLabel->text()) << ", expected "
                     << julianDate << "; ";
        if (form.DOYValueLabel->text() != QString::number(DayOfYearOf(s.numbersLocal)))
            problem_ << "day of year " << Str(form.DOYValueLabel->text()) << ", expected "
                     << DayOfYearOf(s.numbersLocal) << "; ";
        if (form.PhaseLabel->text() != s.phase)
            problem_ << "phase \"" << Str(form.PhaseLabel->text()) << "\", expected \""
                     << Str(s.phase) << "\"; ";
        const platform::JpegPicture* picture = form.MoonImage->picture();
        // Images are compared by content, so a picture loaded again from the same bytes counts as
        // equal.
        if (picture == nullptr || picture->visiblePart() != s.picture)
            problem_ << "the picture is not the one last loaded; ";

        const int opens = opens_->take();
        if (opens != effects.opens)
            problem_ << opens << " picture opens, expected " << effects.opens << "; ";
        if (dialogsSeen_ - dialogsBefore != effects.dialogs)
            problem_ << dialogsSeen_ - dialogsBefore << " dialogs, expected " << effects.dialogs
                     << "; ";
    }

    // The model's start: the first activation's cycle, read back from the window.
    void startModel() {
        // Only the local date is taken from the window. Running the cycle on it works out all the
        // rest, so the check below tests the first activation too.
        shown_.localDate = form_->LocalDatePicker->dateTime();
        Effects effects = expectCycle(Picker::LocalDate, 1, shown_.localDate);
        ASSERT_FALSE(effects.error.has_value());
        effects.opens = 0; // read before the count began
        check(effects, 0, 0);
    }

    std::string replayHint() const {
        std::ostringstream out;
        // The time zone is included because the same seed gives other UTC values, and other
        // refusals, in another zone.
        out << "replay: LUNIVAR_WALK_SEED=" << seed_ << " LUNIVAR_WALK_STEPS=" << steps_
            << " TZ=" << qgetenv("TZ").constData();
        return out.str();
    }

    std::string lastActions() const {
        std::ostringstream out;
        out << "the last " << log_.size() << " actions:\n";
        for (const std::string& line : log_)
            out << "  " << line << '\n';
        return out.str();
    }

    void remember(std::string line) {
        // Keeps only the newest kLogShown lines, so a failure late in a long walk still prints a
        // readable history.
        log_.push_back(std::move(line));
        if (log_.size() > kLogShown)
            log_.pop_front();
    }

    std::uint64_t seed_ = kDefaultSeed;
    int steps_ = kDefaultSteps;
    std::mt19937_64 random_;
    std::string decimal_;
    QString shortRead_;

    std::array<QByteArray, kPhaseCount> original_;
    std::array<ScanHeader, kPhaseCount> header_{};
    std::array<QImage, kPhaseCount> intact_;
    std::array<Load, kPhaseCount> load_;
    // Like the four arrays above, indexed by the number in the picture's file name.
    std::array<Damage, kPhaseCount> damage_{};
    bool folderAway_ = false;
    // How many pictures are spoilt now; above 0, the next change of the files is a restore.
    int spoilt_ = 0;

    Shown shown_;
    std::unique_ptr<FileOpens> opens_;
    std::unique_ptr<ModalWatcher> watcher_;
    const char* expectedDialog_ = nullptr;
    int dialogsSeen_ = 0;
    // Empty as long as all is well. It is never cleared, because the first entry ends the walk.
    std::ostringstream problem_;
    std::deque<std::string> log_;
    int rangeErrors_ = 0;
    int pictureErrors_ = 0;
};

TEST_F(RandomWalk, EveryActionLeavesTheWindowAsTheCycleSays) {
    startModel();
    ASSERT_TRUE(problem_.str().empty()) << "at the start: " << problem_.str();
    int dialogs = 0;
    int spoiltSteps = 0;
    // Of 8000 steps the last 1000 run with intact pictures, which shows that the window recovers
    // from earlier failures.
    const int restoreAt = steps_ - steps_ / 8; // the walk ends with the pictures back
    for (int step = 1; step <= steps_; ++step) {
        const bool spoilt = folderAway_ || spoilt_ > 0;
        // Before that point the files change about once in 90 steps, some 78 times in a default
        // walk. At it they are restored if need be, and after it they are left alone.
        if ((step == restoreAt && spoilt) || (step < restoreAt && oneIn(90)))
            remember("#" + std::to_string(step) + " (files) " + changePictures(step >= restoreAt));
        if (folderAway_ || spoilt_ > 0)
            ++spoiltSteps;

        const int errorsBefore = static_cast<int>(errors_.size());
        const int dialogsBefore = dialogsSeen_;
        Effects effects;
        const std::string what = act(effects);
        dialogs += effects.dialogs;
        std::ostringstream line;
        line << '#' << step << ' ' << what << " -> local " << Text(shown_.localDate) << ", UTC "
             << Text(shown_.utcDate);
        if (effects.error)
            line << ", error " << Str(effects.error->pattern());
        remember(line.str());
        // If the input itself could not be delivered, the model has moved but the window has not,
        // and comparing them would only add noise.
        if (!HasFatalFailure())
            check(effects, errorsBefore, dialogsBefore);
        if (HasFatalFailure() || !problem_.str().empty()) {
            FAIL() << "seed " << seed_ << ", step " << step << " of " << steps_ << ": "
                   << problem_.str() << "\n"
                   << replayHint() << "\n"
                   << lastActions();
        }
    }
    std::cout << "walk: seed " << seed_ << ", " << steps_ << " actions, " << spoiltSteps
              << " with pictures spoilt, " << rangeErrors_ << " range errors, " << pictureErrors_
              << " picture errors, " << dialogs << " dialogs" << std::endl;
    // A walk that never reached a range edge or a spoilt picture would prove little.
    if (steps_ >= kDefaultSteps / 2) {
        // Asked only of walks of at least 4000 steps, since a short replay may well meet none of
        // these.
        EXPECT_GT(rangeErrors_, 0);
        EXPECT_GT(pictureErrors_, 0);
        EXPECT_GT(dialogs, 0);
    }
}

} // namespace
} // namespace lunivar::ui::testing
