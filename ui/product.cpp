// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/product.h"

#include "ui/version.h"

namespace lunivar::ui {

QString ProductName() {
    return QString::fromLatin1(version::kName);
}

QString VersionNumber() {
    return QString::fromLatin1(version::kFull);
}

// The window and the about box name the major and minor version only.
QString VersionText() {
    return QStringLiteral("Version ") + QString::fromLatin1(version::kMajorMinor);
}

QString ProgramTitle() {
    return QString::fromLatin1(version::kTitle);
}

} // namespace lunivar::ui
