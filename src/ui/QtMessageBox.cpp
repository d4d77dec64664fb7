#include "ui/QtMessageBox.h"

#include <QMessageBox>

#include "ui/QtText.h"

void CQtMessageBox::MessageBox(const std::string& strText, const std::string& strCaption) {
    QMessageBox box(QMessageBox::Warning, ToQString(strCaption), ToQString(strText), QMessageBox::Ok);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
}
