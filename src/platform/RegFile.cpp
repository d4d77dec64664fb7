/*
 * Turns REGEDIT4 text into a map of keys and values, and that map back into text. Parse first
 * joins folded hex lists into whole lines, then takes each line as a key, which becomes the
 * current one, or as a value that goes into the current key. Lookups and changes fold the path and
 * the value name to lower case first, while the spelling first given is kept for output. Format
 * writes the map in the order of the folded paths. What the formatting helpers write, the parsing
 * helpers read back, so a change to one side needs its match on the other.
 */
#include "platform/RegFile.h"

#include <cstdio>
#include <sstream>

namespace {

const char kHeader[] = "REGEDIT4";

// Decides whether a string can stand in quotes on one line: a line break or other control byte
// would split or garble the line, and bytes above 0x7E depend on a code page. An empty string
// passes and is written as "".
bool IsPlainString(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        // The backslash and the quote are the two characters ReadQuoted treats specially, so a\b
        // goes out as a\\b and comes back unchanged.
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// nPrefix is the width already taken on the line by the name and the type. With a prefix of 10, 22
// bytes reach column 76 and the 23rd reaches 79, so the first fold comes after 23 bytes; later
// lines start at column 2 and hold 25.
std::string HexList(const std::string& bytes, size_t nPrefix) {
    // Long lists are folded with a trailing backslash, as REGEDIT4 files are.
    std::string out;
    size_t nColumn = nPrefix;
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(bytes[i]));
        out += buf;
        nColumn += 2;
        // No comma or fold follows the last byte, because ParseHexBytes wants another byte after a
        // comma.
        if (i + 1 < bytes.size()) {
            out += ',';
            ++nColumn;
            if (nColumn > 76) {
                out += "\\\n  ";
                nColumn = 2;
            }
        }
    }
    return out;
}

// Picks the most readable form that loses nothing: quotes for plain strings, dword: for four-byte
// numbers, hex for the rest. An empty name is the key's default value and is written as @.
std::string FormatValue(const std::string& strName, const RegValue& v) {
    std::string line = strName.empty() ? "@" : Quote(strName);
    line += '=';
    if (v.nType == REG_SZ && IsPlainString(v.data)) return line + Quote(v.data);
    // A REG_DWORD of another length falls through to hex(4):, which keeps its exact bytes; dword:
    // would pad or cut it to four.
    if (v.nType == REG_DWORD && v.data.size() == 4) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", v.AsDWord());
        return line + buf;
    }
    std::string bytes = v.data;
    std::string prefix;
    if (v.nType == REG_BINARY) {
        prefix = "hex:";
    } else {
        // The zero is added to the written bytes alone, and ParseData takes it off again. A string
        // of the single byte E9 is written as hex(1):e9,00.
        if (v.nType == REG_SZ) bytes += '\0';
        char buf[24];
        std::snprintf(buf, sizeof buf, "hex(%x):", v.nType);
        prefix = buf;
    }
    return line + prefix + HexList(bytes, line.size() + prefix.size());
}

// Reads a quoted string starting at s[i] == '"'; leaves i after the closing
// quote. False when it does not close.
bool ReadQuoted(const std::string& s, size_t& i, std::string& out) {
    out.clear();
    ++i;
    while (i < s.size()) {
        char c = s[i++];
        if (c == '"') return true;
        // A backslash makes the next character literal, even a quote. One at the very end of the
        // text has nothing to escape and is kept as it is.
        if (c == '\\' && i < s.size()) c = s[i++];
        out += c;
    }
    return false;
}

// Reads pairs of hex digits parted by commas, with blanks allowed around each pair. An empty list
// is valid and gives no bytes, but a trailing comma or a single digit makes the whole list fail.
bool ParseHexBytes(const std::string& s, std::string& out) {
    out.clear();
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    };
    skipSpace();
    if (i == s.size()) return true;
    while (true) {
        skipSpace();
        if (i + 2 > s.size()) return false;
        auto hexDigit = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        skipSpace();
        if (i == s.size()) return true;
        if (s[i] != ',') return false;
        ++i;
    }
}

// Tells the form of the data by how it begins. On false v is left as it was, since it is assigned
// only once all of the text has been read.
bool ParseData(const std::string& s, RegValue& v) {
    if (!s.empty() && s[0] == '"') {
        size_t i = 0;
        std::string str;
        if (!ReadQuoted(s, i, str)) return false;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        // Anything but blanks after the closing quote makes the value unreadable, so the extra
        // text is reported and not silently dropped.
        if (i != s.size()) return false;
        v = RegValue::String(str);
        return true;
    }
    if (s.rfind("dword:", 0) == 0) {
        std::string digits = s.substr(6);
        // Eight hex digits fill 32 bits exactly, so n cannot overflow below. Fewer are accepted:
        // ff gives 15 * 16 + 15 = 255.
        if (digits.empty() || digits.size() > 8) return false;
        std::uint32_t n = 0;
        for (char c : digits) {
            int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
            if (d < 0) return false;
            n = n * 16 + static_cast<std::uint32_t>(d);
        }
        v = RegValue::DWord(n);
        return true;
    }
    std::uint32_t nType = REG_BINARY;
    size_t colon = std::string::npos;
    if (s.rfind("hex:", 0) == 0) {
        colon = 3;
    } else if (s.rfind("hex(", 0) == 0) {
        size_t close = s.find("):", 4);
        // The type needs one to eight digits, which puts the bracket at index 5 to 12. In
        // hex(1):00 close is 5, colon becomes 6 and the bytes start at 7.
        if (close == std::string::npos || close == 4 || close > 12) return false;
        nType = 0;
        for (size_t k = 4; k < close; ++k) {
            char c = s[k];
            int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
            if (d < 0) return false;
            nType = nType * 16 + static_cast<std::uint32_t>(d);
        }
        colon = close + 1;
    } else {
        return false;
    }
    std::string bytes;
    if (!ParseHexBytes(s.substr(colon + 1), bytes)) return false;
    // One zero goes, the one FormatValue adds; zeros before it belong to the string and stay.
    if (nType == REG_SZ && !bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    v = RegValue{nType, bytes};
    return true;
}

// The system's own limits on key paths, which also bound what one line of a
// file can cost: every level of a key is a key of its own.
constexpr size_t kMaxKeyDepth = 512;
constexpr size_t kMaxKeyNameLength = 255;

// Expects a normalised path, in which each backslash parts two names: a\b has depth 2. The length
// count starts again with each name.
bool WithinLimits(const std::string& strKey) {
    size_t nDepth = 1, nName = 0;
    for (char c : strKey) {
        if (c == '\\') {
            ++nDepth;
            nName = 0;
        } else if (++nName > kMaxKeyNameLength) {
            return false;
        }
    }
    return nDepth <= kMaxKeyDepth;
}

}  // namespace

// Changes ASCII letters alone, byte for byte, so the folded text is as long as the original;
// SubKeys relies on that. Letters of code page 1251 keep their case and stay distinct.
std::string CRegFile::Fold(const std::string& str) {
    std::string out = str;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string CRegFile::NormaliseKey(const std::string& strKey) {
    std::string out;
    std::string piece;
    auto flush = [&] {
        if (piece.empty()) return;
        if (!out.empty()) out += '\\';
        out += piece;
        piece.clear();
    };
    for (char c : strKey) {
        if (c == '\\') flush();
        else piece += c;
    }
    flush();
    return out;
}

CRegFile::Key* CRegFile::Find(const std::string& strKey) {
    auto it = m_keys.find(Fold(NormaliseKey(strKey)));
    return it == m_keys.end() ? nullptr : &it->second;
}

const CRegFile::Key* CRegFile::Find(const std::string& strKey) const {
    auto it = m_keys.find(Fold(NormaliseKey(strKey)));
    return it == m_keys.end() ? nullptr : &it->second;
}

bool CRegFile::KeyExists(const std::string& strKey) const {
    return Find(strKey) != nullptr;
}

void CRegFile::CreateKey(const std::string& strKey) {
    std::string norm = NormaliseKey(strKey);
    // The root has no entry in the map, so there is nothing to create, and a later Find of it
    // gives null.
    if (norm.empty()) return;
    // The keys above it exist too.
    size_t pos = 0;
    while (true) {
        size_t next = norm.find('\\', pos);
        std::string prefix = norm.substr(0, next);
        // For a\b this enters a, then a\b. A key already there keeps its values and its first
        // spelling, because try_emplace leaves it alone.
        auto [it, inserted] = m_keys.try_emplace(Fold(prefix));
        if (inserted) it->second.strName = prefix;
        if (next == std::string::npos) break;
        pos = next + 1;
    }
}

// The pointer leads into the key's vector, so it holds only until the key's values change or the
// key goes.
const RegValue* CRegFile::FindValue(const std::string& strKey, const std::string& strName) const {
    const Key* key = Find(strKey);
    if (!key) return nullptr;
    auto it = key->index.find(Fold(strName));
    return it == key->index.end() ? nullptr : &key->values[it->second].second;
}

void CRegFile::SetValueIn(Key& key, const std::string& strName, const RegValue& value) {
    // The size before the append is the position the new value will get. A known name keeps its
    // position and spelling, and only its data is replaced.
    auto [it, inserted] = key.index.try_emplace(Fold(strName), key.values.size());
    if (inserted)
        key.values.emplace_back(strName, value);
    else
        key.values[it->second].second = value;
}

void CRegFile::SetValue(const std::string& strKey, const std::string& strName, const RegValue& value) {
    CreateKey(strKey);
    if (Key* key = Find(strKey)) SetValueIn(*key, strName, value);
}

bool CRegFile::DeleteValue(const std::string& strKey, const std::string& strName) {
    Key* key = Find(strKey);
    if (!key) return false;
    auto it = key->index.find(Fold(strName));
    if (it == key->index.end()) return false;
    const size_t pos = it->second;
    key->index.erase(it);
    // The values behind the erased one move down a place, so their index entries must follow: with
    // positions 0, 1 and 2, deleting 1 turns 2 into 1.
    key->values.erase(key->values.begin() + static_cast<std::ptrdiff_t>(pos));
    for (auto& [folded, n] : key->index)
        if (n > pos) --n;
    return true;
}

bool CRegFile::DeleteKey(const std::string& strKey) {
    std::string folded = Fold(NormaliseKey(strKey));
    auto it = m_keys.find(folded);
    if (it == m_keys.end()) return false;
    // The map is sorted, so if the key has any subkey, the first entry at or after its path plus a
    // backslash is one. The backslash keeps ab from passing for a child of a.
    auto child = m_keys.lower_bound(folded + "\\");
    if (child != m_keys.end() && child->first.rfind(folded + "\\", 0) == 0) return false;
    m_keys.erase(it);
    return true;
}

std::vector<std::string> CRegFile::SubKeys(const std::string& strKey) const {
    std::string folded = Fold(NormaliseKey(strKey));
    std::string prefix = folded.empty() ? "" : folded + "\\";
    std::vector<std::string> out;
    // All paths that share the prefix lie next to each other in the sorted map, so the walk can
    // stop at the first that lacks it. An empty prefix walks the whole map for the root's keys.
    for (auto it = m_keys.lower_bound(prefix); it != m_keys.end() && it->first.rfind(prefix, 0) == 0; ++it) {
        // The prefix is folded but has the same length in the kept spelling, so cutting by its
        // size is right. A backslash left in the rest marks a deeper key, which is passed over.
        std::string rest = it->second.strName.substr(prefix.size());
        if (!rest.empty() && rest.find('\\') == std::string::npos) out.push_back(rest);
    }
    return out;
}

void CRegFile::Parse(const std::string& strText) {
    m_keys.clear();
    m_errors.clear();
    std::vector<std::string> lines;
    {
        std::string line;
        std::istringstream in(strText);
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // A hex list folded over lines ends each but the last in "\".
            const bool bHex = line.find("=hex") != std::string::npos;
            while (bHex && !line.empty() && line.back() == '\\') {
                std::string next;
                if (!std::getline(in, next)) break;
                if (!next.empty() && next.back() == '\r') next.pop_back();
                line.pop_back();
                size_t start = next.find_first_not_of(" \t");
                line += start == std::string::npos ? "" : next.substr(start);
            }
            lines.push_back(line);
        }
    }
    bool bHeader = false;
    // The key the values below a key line go to (the map's nodes stay put
    // while keys are added).
    Key* pCurrent = nullptr;
    const std::string rootPrefix = m_strRootName + "\\";
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == ';') continue;
        std::string text = line.substr(start);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
        auto error = [&](const std::string& why) {
            m_errors.push_back("line " + std::to_string(n + 1) + ": " + why);
        };
        if (!bHeader) {
            // The header is looked for once, on the first line that is neither blank nor a
            // comment. If that line is something else, the error is noted and the line is still
            // read as a key or a value.
            bHeader = true;
            if (text == kHeader) continue;
            error("the file does not begin with REGEDIT4");
        }
        if (text[0] == '[') {
            // Cleared before the checks, so that values under a rejected key are reported as
            // outside any key and do not land in the key before it.
            pCurrent = nullptr;
            if (text.back() != ']') {
                error("a key line without its closing bracket");
                continue;
            }
            std::string path = text.substr(1, text.size() - 2);
            // The root's own line is accepted but opens no key, since the root holds no values
            // here.
            if (Fold(path) == Fold(m_strRootName)) continue;
            if (Fold(path.substr(0, rootPrefix.size())) != Fold(rootPrefix)) {
                error("a key outside " + m_strRootName);
                continue;
            }
            const std::string strKey = NormaliseKey(path.substr(rootPrefix.size()));
            if (strKey.empty()) continue;
            // Checked before CreateKey, which stores each level of the path with its full name and
            // would make a very deep line costly.
            if (!WithinLimits(strKey)) {
                error("a key deeper than " + std::to_string(kMaxKeyDepth) + " levels or with a name longer than " +
                      std::to_string(kMaxKeyNameLength) + " bytes");
                continue;
            }
            CreateKey(strKey);
            pCurrent = Find(strKey);
            continue;
        }
        if (!pCurrent) {
            error("a value outside any key");
            continue;
        }
        std::string name;
        size_t i = 0;
        if (text[0] == '@') {
            i = 1;
        } else if (text[0] == '"') {
            if (!ReadQuoted(text, i, name)) {
                error("a value name without its closing quote");
                continue;
            }
        } else {
            error("not a key, a value or a comment");
            continue;
        }
        if (i >= text.size() || text[i] != '=') {
            error("a value without '='");
            continue;
        }
        RegValue value;
        if (!ParseData(text.substr(i + 1), value)) {
            error("a value whose data cannot be read");
            continue;
        }
        // A name that comes twice under a key ends up with the later data.
        SetValueIn(*pCurrent, name, value);
    }
}

std::string CRegFile::Format() const {
    std::string out = std::string(kHeader) + "\n";
    // A parent's path is the beginning of its children's paths and so sorts before them. Keys
    // without values are written too, or they would be lost at the next read.
    for (const auto& [folded, key] : m_keys) {
        out += "\n[" + m_strRootName + "\\" + key.strName + "]\n";
        for (const auto& [name, value] : key.values) out += FormatValue(name, value) + "\n";
    }
    return out;
}
