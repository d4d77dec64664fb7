/*
 * Holds the fixed tables that installing and uninstalling work through: which shipped file gets
 * which installed name, which shortcuts are made, and which files and shortcuts are deleted again.
 * The destination dialog copies the first table in order, and the options dialog picks its
 * shortcuts by folder. Only equal names tie the tables together, so an entry added to one needs
 * its counterpart added by hand.
 */
#include "setup/FileSet.h"

#include "setup/SetupDialog.h"

// The dictionaries are installed under the lower-case names HovLex opens:
// file names are compared with their case on Linux.
const std::array<InstalledFile, 16> kInstalledFileSet = {{
    {"HovLex.ex_", "HovLex.exe"},
    {"En.di_", "en.dic"},
    {"Ru.di_", "ru.dic"},
    {"Gr.di_", "gr.dic"},
    {"Fr.di_", "fr.dic"},
    {"ReadMe.txt", "ReadMe.txt"},
    {"ReadMeRu.txt", "ReadMeRu.txt"},
    {"license.txt", "license.txt"},
    {"Setup.exe", "Setup.exe"},
    {"Lesson1.avi", "Lesson1.avi"},
    {"Lesson2.avi", "Lesson2.avi"},
    {"Lesson3.avi", "Lesson3.avi"},
    {"ding.wav", "ding.wav"},
    {"base.mem", "base.mem"},
    {"symbols.txt", "symbols.txt"},
    {"prototypes.dat", "prototypes.dat"},
}};

// The same sixteen names as the pszInstalled column above, in another order. A list shorter than
// the declared size would compile and end in null pointers.
const std::array<const char*, 16> kUninstalledFiles = {
    "HovLex.exe",  "en.dic",       "ru.dic",      "gr.dic",      "fr.dic",
    "ReadMe.txt",  "ReadMeRu.txt", "license.txt", "Lesson1.avi", "Lesson2.avi",
    "Lesson3.avi", "ding.wav",     "Setup.exe",   "base.mem",    "symbols.txt",
    "prototypes.dat",
};

// Each target must be a pszInstalled name, because the link is pointed into the installation
// folder.
const std::array<ShortcutEntry, 9> kShortcuts = {{
    {ShortcutFolder::Group, "Hoverlex.lnk", "HovLex.exe", "Hoverlex", IDC_GROUP},
    {ShortcutFolder::Group, "ReadMe.lnk", "ReadMe.txt", "ReadMe", IDC_GROUP},
    {ShortcutFolder::Group, "ReadMeRu.lnk", "ReadMeRu.txt", "ReadMeRu", IDC_GROUP},
    {ShortcutFolder::Group, "License Agreement.lnk", "license.txt", "License Agreement", IDC_GROUP},
    {ShortcutFolder::Lessons, "Lesson 1.lnk", "Lesson1.avi", "Lesson 1", IDC_GROUP},
    {ShortcutFolder::Lessons, "Lesson 2.lnk", "Lesson2.avi", "Lesson 2", IDC_GROUP},
    {ShortcutFolder::Lessons, "Lesson 3.lnk", "Lesson3.avi", "Lesson 3", IDC_GROUP},
    {ShortcutFolder::Startup, "Hoverlex.lnk", "HovLex.exe", "Hoverlex", IDC_STARTUP},
    {ShortcutFolder::Desktop, "Hoverlex.lnk", "HovLex.exe", "Hoverlex", IDC_DESKTOP},
}};

// The same nine pairs as in kShortcuts. Hoverlex.lnk occurs in three folders, so only folder and
// name together identify a shortcut.
const std::array<UninstalledShortcut, 9> kUninstalledShortcuts = {{
    {ShortcutFolder::Desktop, "Hoverlex.lnk"},
    {ShortcutFolder::Startup, "Hoverlex.lnk"},
    {ShortcutFolder::Group, "Hoverlex.lnk"},
    {ShortcutFolder::Group, "ReadMe.lnk"},
    {ShortcutFolder::Group, "ReadMeRu.lnk"},
    {ShortcutFolder::Group, "License Agreement.lnk"},
    {ShortcutFolder::Lessons, "Lesson 1.lnk"},
    {ShortcutFolder::Lessons, "Lesson 2.lnk"},
    {ShortcutFolder::Lessons, "Lesson 3.lnk"},
}};
