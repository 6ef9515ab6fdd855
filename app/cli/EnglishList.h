// Texts listed as a sentence lists them: "a", "a and b", "a, b and c".
#pragma once

#include <string>
#include <vector>

inline std::string EnglishList(const std::vector<std::string>& texts)
{
    std::string list;
    for (std::size_t i = 0; i < texts.size(); ++i)
        list += (i == 0 ? "" : i + 1 == texts.size() ? " and " : ", ") + texts[i];
    return list;
}
