#pragma once

#include <memory>
#include <string>

#include "app/DictionaryWindow.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Sound.h"

class CDictionaryDlg;
class CDictionaryView;

// The dictionary window as the main window drives it: the controller and
// its Qt view, made by Create and thrown away by Destroy, so that every
// opening loads the pair that is current then.
class CQtDictionaryWindow : public IDictionaryWindow {
public:
    // The settings store, the sounds and the way to end the process are the
    // program's. pMessageBox reports a dictionary that cannot be loaded;
    // nullptr gives the window's own box (owned by it where the report says
    // so).
    // The dictionaries and "ding.wav" are looked for in strFolder (empty:
    // the current directory).
    CQtDictionaryWindow(IRegistry& registry, ISound& sound, IProcessControl& process,
                      IMessageBox* pMessageBox = nullptr, std::string strFolder = std::string());
    // A window that still exists at the end is destroyed, and so saves its
    // settings.
    ~CQtDictionaryWindow() override;
    CQtDictionaryWindow(const CQtDictionaryWindow&) = delete;
    CQtDictionaryWindow& operator=(const CQtDictionaryWindow&) = delete;

    bool Exists() const override;
    void Create(const std::string& strLangFirst, const std::string& strLangSecond) override;
    void Destroy() override;
    bool IsActive() const override;
    void Minimise() override;
    void BringForward() override;

    // The open window's parts (nullptr while there is none), for the tests.
    CDictionaryView* GetView() const { return m_pView.get(); }
    CDictionaryDlg* GetDialog() const { return m_pDlg.get(); }

private:
    IRegistry& m_registry;
    ISound& m_sound;
    IProcessControl& m_process;
    IMessageBox* m_pMessageBox;
    std::string m_strFolder;
    std::unique_ptr<CDictionaryView> m_pView;
    std::unique_ptr<CDictionaryDlg> m_pDlg;
};
