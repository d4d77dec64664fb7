#include "ui/QtDictionaryWindow.h"

#include "dictionary/DictionaryDlg.h"
#include "ui/DictionaryView.h"

CQtDictionaryWindow::CQtDictionaryWindow(IRegistry& registry, ISound& sound, IProcessControl& process,
                                     IMessageBox* pMessageBox, std::string strFolder)
    : m_registry(registry),
      m_sound(sound),
      m_process(process),
      m_pMessageBox(pMessageBox),
      m_strFolder(std::move(strFolder)) {}

CQtDictionaryWindow::~CQtDictionaryWindow() {
    Destroy();
}

bool CQtDictionaryWindow::Exists() const {
    return m_pDlg != nullptr;
}

void CQtDictionaryWindow::Create(const std::string& strLangFirst, const std::string& strLangSecond) {
    if (Exists()) return;
    auto pView = std::make_unique<CDictionaryView>();
    IMessageBox& messageBox = m_pMessageBox ? *m_pMessageBox : static_cast<IMessageBox&>(*pView);
    auto pDlg =
        std::make_unique<CDictionaryDlg>(*pView, m_registry, m_sound, messageBox, m_process, m_strFolder);
    pDlg->m_strLangFirst = strLangFirst;
    pDlg->m_strLangSecond = strLangSecond;
    pView->Attach(pDlg.get());
    pView->CenterOnScreen();
    if (!pDlg->OnInitDialog()) {
        // The process has been asked to end; where it goes on (a test), there
        // is no window, and nothing is saved.
        pDlg->OnDestroy();
        pView->Attach(nullptr);
        return;
    }
    m_pView = std::move(pView);
    m_pDlg = std::move(pDlg);
    m_pView->show();
}

void CQtDictionaryWindow::Destroy() {
    if (!Exists()) return;
    // The controls still hold the histories and the window its place while
    // the settings are saved.
    m_pDlg->OnDestroy();
    m_pView->Attach(nullptr);
    m_pView.reset();
    m_pDlg.reset();
}

bool CQtDictionaryWindow::IsActive() const {
    return m_pView && m_pView->isVisible() && m_pView->isActiveWindow();
}

void CQtDictionaryWindow::Minimise() {
    if (m_pDlg) m_pDlg->WindowProc(WM_SYSCOMMAND, SC_MINIMIZE);
}

void CQtDictionaryWindow::BringForward() {
    if (m_pView) m_pView->BringForward();
}
