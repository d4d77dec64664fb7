#pragma once

#include <map>
#include <string>

// The in-memory dictionary of one language pair: a line of the source file
// mapped to the line with the same number in the target file, both in code
// page 1251. std::string compares through char_traits<char>, which orders
// bytes as unsigned values, and a prefix sorts before the longer key: the
// row order of the dictionary window and of its nearest-match search.
using WordMap = std::map<std::string, std::string>;
