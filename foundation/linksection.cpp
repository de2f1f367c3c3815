#include "foundation/linksection.h"

#include "platform/texts.h"

namespace orvel {

TLinkSection MainLink;
TLinkSection ModuleLink;

namespace {
// The program's texts follow the session's language.
const bool textsFollowTheSession = [] {
    setTextLanguageSource([] { return MainLink.language; });
    return true;
}();
} // namespace

} // namespace orvel
