#pragma once

#include <QMessageBox>

#include "platform/MessageBox.h"

// Message boxes with an OK button, shown modally (timers go on firing),
// above every window. They have no window of their own to belong to.
class CQtMessageBox : public IMessageBox {
public:
    void MessageBox(const std::string& strText, const std::string& strCaption, MessageStyle style,
                    MessageOwner owner) override;
};

// The Qt icon of a style.
QMessageBox::Icon ToQtIcon(MessageStyle style);
