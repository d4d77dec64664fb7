#include "app/ReadTrace.h"

#include "platform/Cp1251.h"

namespace {

// Quotes a text so that a line stays one line whatever the word holds.
std::string Quote(const std::string& str1251) {
    std::string strOut = "\"";
    for (char ch : Cp1251ToUtf8(str1251)) {
        switch (ch) {
        case '"': strOut += "\\\""; break;
        case '\\': strOut += "\\\\"; break;
        case '\n': strOut += "\\n"; break;
        case '\r': strOut += "\\r"; break;
        case '\t': strOut += "\\t"; break;
        default: strOut += ch;
        }
    }
    return strOut + "\"";
}

}  // namespace

CReadTrace::~CReadTrace() {
    if (m_pFile) std::fclose(m_pFile);
}

bool CReadTrace::Open(const std::string& strPath) {
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = std::fopen(strPath.c_str(), "a");
    return m_pFile != nullptr;
}

std::string CReadTrace::FormatRead(POINT ptCursor, const std::string& strWord,
                                   const std::string& strTranslation, const RECT* pRect) {
    std::string strLine = "read at=" + std::to_string(ptCursor.x) + "," + std::to_string(ptCursor.y) +
                          " word=" + Quote(strWord) + " translation=" + Quote(strTranslation) + " popup=";
    if (pRect) {
        strLine += std::to_string(pRect->left) + "," + std::to_string(pRect->top) + "," +
                   std::to_string(pRect->right - pRect->left) + "x" + std::to_string(pRect->bottom - pRect->top);
    } else {
        strLine += "none";
    }
    return strLine;
}

void CReadTrace::WriteRead(POINT ptCursor, const std::string& strWord, const std::string& strTranslation,
                           const RECT* pRect) {
    if (!m_pFile) return;
    const std::string strLine = FormatRead(ptCursor, strWord, strTranslation, pRect) + "\n";
    std::fwrite(strLine.data(), 1, strLine.size(), m_pFile);
    // Each line reaches the file at once, so that a trace survives a crash
    // and can be watched while the program runs.
    std::fflush(m_pFile);
}
