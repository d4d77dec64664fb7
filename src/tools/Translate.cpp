// "hoverlex translate FROM TO [WORD...]": the translator of the program, run
// on words given in UTF-8 (as arguments, or one a line on the standard input
// when none is given), one translation per line, for checking a dictionary
// from the shell.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "dictionary/DictionaryLoader.h"
#include "dictionary/Languages.h"
#include "dictionary/Translator.h"
#include "dictionary/Transliteration.h"
#include "platform/Cp1251.h"
#include "platform/hunspell/HunspellStems.h"
#include "tools/Command.h"

namespace {

// The loader's reports go to the terminal instead of a window, in UTF-8.
class CStderrMessageBox : public IMessageBox {
public:
    void MessageBox(const std::string& strText, const std::string& strCaption, MessageStyle,
                    MessageOwner) override {
        std::fprintf(stderr, "%s: %s\n", Cp1251ToUtf8(strCaption).c_str(), Cp1251ToUtf8(strText).c_str());
        // The flag outlives the call, which is how RunTranslate learns of a report made inside the
        // translator's constructor.
        m_bShown = true;
    }
    bool m_bShown = false;
};

// The loader's end of the process becomes the tool's exit status.
class CRecordingProcessControl : public IProcessControl {
public:
    // Unlike a real process exit this returns, so the calling code runs on and the flag has to be
    // checked afterwards.
    void ExitProcess(int) override { m_bExit = true; }
    bool m_bExit = false;
};

void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: hoverlex translate [--dir DIR] [--stems DIR | --no-stems] FROM TO [WORD...]\n"
                 "  FROM, TO    language codes: EN, RU, GR, FR\n"
                 "  WORD        the words to translate; without any, one a line from the standard input\n"
                 "  --dir DIR   the folder of the dictionaries (default: the current directory)\n"
                 "  --stems DIR the folder of the spelling dictionaries (default /usr/share/hunspell)\n"
                 "  --no-stems  no spelling dictionaries: only the morphology's own tables\n");
}

// Returns the exit status: 0 when the words were run or help was asked for, 2 for bad arguments or
// dictionaries that could not be set up. A word without a translation does not change it.
int RunTranslate(const std::vector<std::string>& args) {
    std::string strFolder;
    std::string strStems = "/usr/share/hunspell";
    bool bStems = true;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        // The test for a following argument keeps ++i inside the vector.
        if (args[i] == "--dir" && i + 1 < args.size()) {
            strFolder = args[++i];
        } else if (args[i] == "--stems" && i + 1 < args.size()) {
            strStems = args[++i];
        } else if (args[i] == "--no-stems") {
            bStems = false;
        } else if (args[i] == "--help" || args[i] == "-h") {
            PrintUsage(stdout);
            return 0;
        } else if (args[i] == "--") {
            // Everything after the double dash is taken as it stands, so a word that looks like an
            // option can still be translated.
            positional.insert(positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else {
            positional.push_back(args[i]);
        }
    }
    // Only the two language codes are required; without words the standard input is read.
    if (positional.size() < 2) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string& strFrom = positional[0];
    const std::string& strTo = positional[1];
    for (const std::string& strCode : {strFrom, strTo}) {
        if (!FindLanguage(strCode)) {
            std::fprintf(stderr, "hoverlex translate: unknown language code '%s' (EN, RU, GR or FR)\n",
                         strCode.c_str());
            return 2;
        }
    }

    // These objects are declared before the translator, which is given references to them and a
    // pointer to stems, so they are also destroyed after it.
    CStderrMessageBox messageBox;
    CRecordingProcessControl process;
    CHunspellStemsProvider stems(strStems);
    // With --no-stems the provider still exists, but the translator gets a null pointer instead of
    // it.
    CTranslator translator(strFrom, strTo, messageBox, process, strFolder, bStems ? &stems : nullptr);
    // A constructor returns no status, so failure is read from the two recorders. Any message
    // counts, even one that was not followed by an exit.
    if (messageBox.m_bShown || process.m_bExit) return 2;

    auto translate = [&](const std::string& strUtf8) {
        bool bOk = true;
        // Letters the code page lacks are spelled as the dictionaries spell them.
        std::string strWord = Utf8ToCp1251Transliterated(strUtf8, '?', &bOk);
        std::string strTranslation;
        // A word that could not be converted, or an empty one, skips the translator and prints an
        // empty line. Output lines thus stay in step with the input words.
        if (bOk && !strWord.empty()) translator.Translate(strWord, strTranslation);
        std::printf("%s\n", Cp1251ToUtf8(strTranslation).c_str());
    };
    if (positional.size() > 2) {
        // Positions 0 and 1 hold the language codes, so the words begin at 2.
        for (size_t i = 2; i < positional.size(); ++i) translate(positional[i]);
    } else {
        std::string strLine;
        while (std::getline(std::cin, strLine)) {
            // getline removes only the line feed, so input with CR LF line ends would otherwise
            // carry a carriage return into the lookup.
            if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
            translate(strLine);
        }
    }
    return 0;
}

// Constructing this static object enters the command in the list before main looks it up.
const CommandRegistrar s_translate({"translate", "translate [--dir DIR] [--stems DIR | --no-stems] FROM TO [WORD...]",
                                    "Prints the translation of each word by the dictionaries of the pair, "
                                    "one line per word.",
                                    &RunTranslate});

}  // namespace
