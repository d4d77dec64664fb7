#pragma once

#include <string>
#include <string_view>

// Our own lists of irregular forms of a language, for what the system's
// spelling dictionaries do not derive: lines of a form and its dictionary
// forms, UTF-8, in the shape CMorphology::AddIrregularForms reads. Empty for
// a language without a list.
std::string OwnIrregularForms(std::string_view strLanguage);

// Words of a language that are forms of exactly the words that follow them
// on their line, and of none where none follow, though the spelling
// dictionary leads them elsewhere: function words spelled as a rare form of
// another word (French "mais" as the plural of "mai", "cela" as a past of
// "celer"; German "seinen" of the possessive, not of the verb "sein").
// UTF-8, one word and its dictionary forms a line.
std::string OwnExactForms(std::string_view strLanguage);
