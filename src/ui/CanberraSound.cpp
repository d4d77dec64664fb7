#include "ui/CanberraSound.h"

#include <canberra.h>
#include <unistd.h>

#include <QApplication>
#include <climits>

CCanberraSound::CCanberraSound() {
    if (ca_context_create(&m_pContext) != CA_SUCCESS) m_pContext = nullptr;
    if (m_pContext) ca_context_change_props(m_pContext, CA_PROP_APPLICATION_NAME, "Hoverlex", nullptr);
}

CCanberraSound::~CCanberraSound() {
    if (m_pContext) ca_context_destroy(m_pContext);
}

void CCanberraSound::MessageBeep() {
    // The desktop's own information sound where a theme has one; the
    // display's bell otherwise.
    if (!m_pContext || ca_context_play(m_pContext, 0, CA_PROP_EVENT_ID, "dialog-information", nullptr) != CA_SUCCESS) {
        QApplication::beep();
    }
}

std::string CCanberraSound::ResolvePath(const std::string& strFile) {
    if (strFile.empty() || strFile[0] == '/') return strFile;
    char szDir[PATH_MAX];
    if (!getcwd(szDir, sizeof szDir)) return strFile;
    return std::string(szDir) + "/" + strFile;
}

void CCanberraSound::PlaySound(const std::string& strFile) {
    if (!m_pContext || strFile.empty()) return;
    const std::string strPath = ResolvePath(strFile);
    // Asynchronous; a missing file or device only makes the call fail.
    ca_context_play(m_pContext, 1, CA_PROP_MEDIA_FILENAME, strPath.c_str(), nullptr);
}
