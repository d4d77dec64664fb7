#pragma once

#include "platform/MessageBox.h"

// Message boxes with an OK button, shown modally (timers go on firing).
class CQtMessageBox : public IMessageBox {
public:
    void MessageBox(const std::string& strText, const std::string& strCaption) override;
};
