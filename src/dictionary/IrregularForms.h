#pragma once

#include <string>
#include <string_view>

// Our own lists of irregular forms of a language, for what the system's
// spelling dictionaries do not derive: lines of a form and its dictionary
// forms, UTF-8, in the shape CMorphology::AddIrregularForms reads. Empty for
// a language without a list.
std::string OwnIrregularForms(std::string_view strLanguage);
