// The text the error box shows for an error: its message, with a full stop
// added when the message is not empty and its last byte sorts after '.' (so
// nothing is added after a full stop, a space or a closing parenthesis).
// Free of the framework, so every front end words its errors the same way;
// in the database layer, which also joins the sentences of a message (the
// engine's and its own).
#pragma once

#include <string>

inline std::string WithFullStop(std::string message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        message += '.';
    return message;
}

// `first` ended as a sentence, then `next` after a blank; `next` alone when
// `first` is empty. Within a message every sentence ends with a full stop, a
// question mark or an exclamation mark ("Connection refused (0x0000274D/10061)."
// too, which the rule above would leave as it is), so that the rule is needed
// only once, after the last sentence.
inline std::string WithNextSentence(const std::string& first, const std::string& next)
{
    if (first.empty()) return next;
    const bool ended = first.back() == '.' || first.back() == '?' || first.back() == '!';
    return first + (ended ? " " : ". ") + next;
}
