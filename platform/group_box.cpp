#include "platform/group_box.h"

#include <QMouseEvent>

namespace lunivar::platform {

GroupBox::GroupBox(const QString& title, QWidget* parent)
    : QGroupBox(title, parent) {}

void GroupBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QGroupBox::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

} // namespace lunivar::platform
