// Help requests from another program: any bytes are refused or read into a
// request that is valid and, written out again, reads back as itself.
#include "platform/help/help_request.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::HelpRequest request;
    std::string why;
    if (!platform::HelpRequest::fromText(text, request, why)) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (!request.valid(why)) std::abort();
    platform::HelpRequest reread;
    if (!platform::HelpRequest::fromText(request.text(), reread, why) || !(reread == request)) std::abort();
    platform::HelpRequest again;
    if (!platform::HelpRequest::fromArguments(request.arguments(), again, why)) std::abort();
    if (!(again == request)) std::abort();
    return 0;
}
