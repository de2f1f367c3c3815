#pragma once

namespace orvel {

// What a message is: services name the kind of what they report, screens show it.
enum class MessageKind { Information, Warning, Error, Question };

} // namespace orvel
