// Lists of irregular forms and of adjectives of any bytes, and words of
// any bytes: loading the lists and asking for the lemmas of the words they
// hold never crashes, and no lemma is empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "dictionary/Morphology.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Our own tables are loaded once per language; the lists of the input
    // go into a morphology of their own each time.
    static const char* const kLanguages[] = {"EN", "RU", "GR", "FR"};
    static std::unique_ptr<CMorphology> s_pLanguages[4];
    const size_t nLanguage = size % 4;
    if (!s_pLanguages[nLanguage]) s_pLanguages[nLanguage] = std::make_unique<CMorphology>(kLanguages[nLanguage], nullptr);
    CMorphology lists("XX", nullptr);
    lists.AddIrregularForms(text);
    lists.AddAdjectives(text);
    size_t nStart = 0;
    for (int nWords = 0; nStart < text.size() && nWords < 64; ++nWords) {
        size_t nEnd = text.find_first_of(" \n", nStart);
        if (nEnd == std::string_view::npos) nEnd = text.size();
        std::string_view word = text.substr(nStart, nEnd - nStart);
        for (const CMorphology* pMorphology : {&lists, s_pLanguages[nLanguage].get()}) {
            for (const std::string& strLemma : pMorphology->Lemmas(word))
                if (strLemma.empty()) std::abort();
            pMorphology->Knows(word);
            pMorphology->IsNoAdjective(word);
        }
        nStart = nEnd + 1;
    }
    return 0;
}
