#include "support/messages.h"

namespace {

#define ZAVRO_MESSAGE_ENTRY(name, stream, text) \
    MessageEntry{#name, std::string_view(msg::name, sizeof msg::name - 1), MessageStream::stream},
constexpr MessageEntry kCatalogue[] = {ZAVRO_MESSAGES(ZAVRO_MESSAGE_ENTRY)};
#undef ZAVRO_MESSAGE_ENTRY

}  // namespace

std::span<const MessageEntry> messageCatalogue()
{
    return kCatalogue;
}
