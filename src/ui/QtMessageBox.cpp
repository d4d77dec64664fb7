/*
 * Shows a text in a blocking Qt box, with the style mapped to an icon and both strings converted
 * from code page 1251.
 */
#include "ui/QtMessageBox.h"

#include <QMessageBox>

#include "ui/QtText.h"

QMessageBox::Icon ToQtIcon(MessageStyle style) {
    switch (style) {
        case MessageStyle::Information:
            return QMessageBox::Information;
        case MessageStyle::Warning:
            return QMessageBox::Warning;
        case MessageStyle::Error:
            return QMessageBox::Critical;
        case MessageStyle::Plain:
            break;
    }
    return QMessageBox::NoIcon;
}

void CQtMessageBox::MessageBox(const std::string& strText, const std::string& strCaption, MessageStyle style,
                               MessageOwner /*owner*/) {
    QMessageBox box(ToQtIcon(style), ToQString(strCaption), ToQString(strText), QMessageBox::Ok);
    // The flag is added to those the box already has, so its frame and buttons stay.
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
}
