#pragma once

#include <memory>
#include <string>

#include "dictionary/WordTranslator.h"
#include "reader/WordReader.h"

// Makes the reader and the translators of the main window.
class IHovLexFactory {
public:
    virtual ~IHovLexFactory() = default;
    virtual std::unique_ptr<IWordReader> CreateReader(const std::string& strMemFile) = 0;
    virtual std::unique_ptr<IWordTranslator> CreateTranslator(const std::string& strLangIn,
                                                              const std::string& strLangOut) = 0;
};
