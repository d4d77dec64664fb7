/*
 * Holds the contents of Setup's six dialogs as a constant table and finds one by its number. A
 * CSetupDialog carries only the number and asks for its template through GetTemplate. The button
 * numbers tie the table to the handlers: IDOK and IDCANCEL lead to OnOK and OnCancel, other
 * buttons to OnCommand.
 */
#include "setup/SetupDialog.h"

namespace {

using K = DialogControl;

// The last number of a control is the place of its group box counted from 1. In the destination
// dialog the box is third, after the icon and the text, so the label and Browse carry 3; a control
// inserted before the box means changing both. The vectors are filled at program start, so static
// objects in other source files must not look up templates while they are being constructed.
const DialogTemplate kTemplates[] = {
    {IDD_WELCOME,
     257,
     61,
     "Setup Hoverlex: Welcome",
     true,
     {
         {K::Icon, 0, nullptr, IDI_SETUP},
         {K::Text, 0,
          "Welcome to Hoverlex Setup program. This program will install Hoverlex on your computer.\n\n"
          "      You want to install Hoverlex?"},
         {K::DefaultButton, IDOK, "Yes"},
         {K::Button, IDCANCEL, "No"},
     }},
    {IDD_DESTINATION,
     232,
     130,
     "Setup Hoverlex: Choose Destination Location",
     false,
     {
         {K::Icon, 0, nullptr, IDI_SETUP},
         {K::Text, 0,
          "Setup will install Hoverlex in the following folder.\n\n"
          "To install into different folder, click Browse, and select another folder.\n\n"
          "You can choose not to install Hoverlex by clicking Cancel to exit Setup."},
         {K::GroupBox, 0, "Destination Folder"},
         {K::Text, IDC_DEST_LABEL, "", 0, 3},
         {K::Button, IDC_BROWSE, "B&rowse...", 0, 3},
         {K::DefaultButton, IDOK, "&Next >"},
         {K::Button, IDCANCEL, "Cancel"},
     }},
    {IDD_SELECT_OPTIONS,
     232,
     130,
     "Setup Hoverlex: Select Options",
     false,
     {
         {K::Icon, 0, nullptr, IDI_SETUP},
         {K::Text, 0, "Select how you want to add icons for Hoverlex to the Windows Start button menu."},
         {K::CheckBox, IDC_STARTUP, "Start Hoverlex when Windows starts."},
         {K::CheckBox, IDC_GROUP, "Add group into the Programs item in the Start menu."},
         {K::CheckBox, IDC_DESKTOP, "Add shortcut on the Desktop."},
         {K::DefaultButton, IDOK, "&Next >"},
         {K::Button, IDCANCEL, "Cancel"},
     }},
    {IDD_NOT_COMPLETE,
     202,
     101,
     "Setup Hoverlex",
     false,
     {
         {K::Icon, 0, nullptr, IDI_QUESTION},
         {K::Text, 0,
          "Setup is not complete. If you quit the setup program now, the program will not be installed.\n\n"
          "You may run the setup program at a later time to complete the installation.\n\n"
          "To continue installing , click Resume. To quit the Setup program, click Exit Setup."},
         {K::DefaultButton, IDOK, "&Resume"},
         {K::Button, IDCANCEL, "E&xit Setup"},
     }},
    {IDD_SUCCESS,
     257,
     61,
     "Setup Hoverlex: Success!",
     true,
     {
         {K::Icon, 0, nullptr, IDI_SETUP},
         {K::Text, 0, "Hoverlex was installed successfully!"},
         {K::DefaultButton, IDOK, "&Finish"},
     }},
    {IDD_UNINSTALL,
     257,
     61,
     "Hoverlex: Uninstall",
     true,
     {
         {K::Icon, 0, nullptr, IDI_QUESTION},
         {K::Text, 0, "You want to uninstall Hoverlex?"},
         {K::DefaultButton, IDOK, "Yes"},
         {K::Button, IDCANCEL, "No"},
     }},
};

}  // namespace

const DialogTemplate* FindSetupTemplate(int nID) {
    // The loop variable has to be a reference: the address returned then points into the table and
    // stays valid while the program runs, where a copy's would dangle.
    for (const DialogTemplate& t : kTemplates)
        if (t.nID == nID) return &t;
    // GetTemplate dereferences the result without a test, so a new dialog number needs its entry
    // in the table first.
    return nullptr;
}
