#include "SecretWords.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CCommand.h"
#include "CCommandList.h"
#include "CExpected.h"

namespace SecretWords {

namespace {

bool SecretWordsIsSecret(std::uint8_t secret, std::size_t word)
{
    return (secret & Word(word < 7 ? static_cast<unsigned>(word) : 7U)) != 0;
}

}  // namespace

std::string Masked(const CCommandList* list, std::string_view line)
{
    const std::size_t keyword_begin = std::min(line.find_first_not_of(' '), line.size());
    const std::size_t keyword_end = std::min(line.find(' ', keyword_begin), line.size());
    if (list == nullptr || keyword_end == keyword_begin) {
        return std::string(line);
    }
    const CExpected<CCommand*> command =
        list->FindCommand(std::string(line.substr(keyword_begin, keyword_end - keyword_begin)));
    const std::uint8_t secret =
        command.HasValue() && command.Value() != nullptr ? command.Value()->GetSecretWords() : 0;
    if (secret == 0) {
        return std::string(line);
    }
    // The words after the keyword: [begin, end) of each.
    std::vector<std::pair<std::size_t, std::size_t>> words;
    for (std::size_t pos = line.find_first_not_of(' ', keyword_end); pos != std::string_view::npos;
         pos = line.find_first_not_of(' ', pos)) {
        const std::size_t end = std::min(line.find(' ', pos), line.size());
        words.emplace_back(pos, end);
        pos = end;
    }
    std::string shown(line.substr(0, keyword_end));
    std::size_t shown_up_to = keyword_end;
    bool in_run = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto [begin, end] = words[i];
        const bool hidden = SecretWordsIsSecret(secret, i);
        if (hidden && !in_run) {
            shown.append(line.substr(shown_up_to, begin - shown_up_to));
            shown += MASK;
        } else if (!hidden) {
            shown.append(line.substr(shown_up_to, end - shown_up_to));
        }
        shown_up_to = end;
        in_run = hidden;
    }
    const std::string_view tail = line.substr(shown_up_to);
    if (in_run || tail.empty()) {
        return shown;
    }
    if (SecretWordsIsSecret(secret, words.size())) {
        shown += tail.front();
        shown += MASK;
        return shown;
    }
    shown.append(tail);
    return shown;
}

}  // namespace SecretWords
