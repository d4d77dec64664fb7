#pragma once

#include <string>
#include <string_view>

// Our own lists of irregular forms of a language, for what the system's
// spelling dictionaries do not derive: lines of a form and its dictionary
// forms, UTF-8, in the shape CMorphology::AddIrregularForms reads. Empty for
// a language without a list.
std::string OwnIrregularForms(std::string_view strLanguage);

// Words of a language that are forms of no other headword, though the
// spelling dictionary leads them to one: function words that are spelled as
// a rare form of another word (French "mais" as the plural of "mai", "cela"
// as a past of "celer"). UTF-8, one a line. Empty for a language without
// such words.
std::string OwnHeadwordsOnly(std::string_view strLanguage);
