#pragma once

#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/Sound.h"

// Records the message boxes shown; each returns at once, as if OK was pressed.
class CFakeMessageBox : public IMessageBox {
public:
    struct Shown {
        std::string strText;
        std::string strCaption;
        MessageStyle style;
        MessageOwner owner;
    };
    void MessageBox(const std::string& strText, const std::string& strCaption, MessageStyle style,
                    MessageOwner owner) override {
        m_shown.push_back({strText, strCaption, style, owner});
    }
    std::vector<Shown> m_shown;
};

class CFakeSound : public ISound {
public:
    void MessageBeep() override { ++m_nBeeps; }
    void PlaySound(const std::string& strFile) override { m_played.push_back(strFile); }
    int m_nBeeps = 0;
    std::vector<std::string> m_played;
};

// Records the exit code instead of ending the test.
class CFakeProcessControl : public IProcessControl {
public:
    void ExitProcess(int nExitCode) override {
        m_bExited = true;
        m_nExitCode = nExitCode;
    }
    bool m_bExited = false;
    int m_nExitCode = -1;
};
