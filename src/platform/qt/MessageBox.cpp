/*
 * Shows a warning box with an OK button, kept above other windows, and blocks the caller until it
 * is closed.
 */
#include "platform/qt/MessageBox.h"

#include <QMessageBox>

#include "platform/qt/QtText.h"

void CQtMessageBox::MessageBox(const std::string& strText, const std::string& strCaption) {
    QMessageBox box(QMessageBox::Warning, ToQString(strCaption), ToQString(strText), QMessageBox::Ok);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
}
