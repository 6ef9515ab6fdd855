// The text the error box shows for an error: its message, with a full stop
// added when the message is not empty and its last byte sorts after '.' (so
// nothing is added after a full stop, a space or a closing parenthesis).
// Free of the framework, so every front end words its errors the same way.
#pragma once

#include <string>

inline std::string WithFullStop(std::string message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        message += '.';
    return message;
}
