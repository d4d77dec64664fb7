#pragma once

#include <vector>

// A row that "hoverlex mkdic" takes as it stands instead of choosing it from
// the sources: English, Russian, German, French in UTF-8; an empty text
// leaves that language out of the row. The letter case is the dictionary's:
// mkdic capitalises the first letter of every entry.
struct MkdicOverride {
    const char* pszEnglish;
    const char* pszRussian;
    const char* pszGerman;
    const char* pszFrench;
};

// The rows of the most common English words, whose first sense in the
// sources is often a rare or a grammatical one.
const std::vector<MkdicOverride>& MkdicOverrides();

// The function words of the four languages (articles, pronouns,
// prepositions, conjunctions, auxiliaries, common adverbs) that the sources
// lack or translate badly, each with its translations. Their English cell
// may repeat an English row: they are there for the other languages.
const std::vector<MkdicOverride>& MkdicFunctionWords();

// Words of programs and their documentation that the sources lack in one
// language or give no translation for, with the translations the sources
// lack. They go after the rows of the English headwords, so that they
// answer only where those rows have nothing: an empty text leaves a
// language out. Their English cell may repeat an English row.
const std::vector<MkdicOverride>& MkdicGapWords();

// Russian perfective verbs that the sources give no row and that no regular
// change of a suffix leads from their imperfective partner (написать,
// прийти, произойти), with the English verb. They go after every other row,
// so that they answer only the lookup of their Russian word: the English
// verb's forms keep the imperfective of its earlier rows.
const std::vector<MkdicOverride>& MkdicLateWords();
