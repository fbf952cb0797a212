// Link strings of the service (banners, activities) routed from the home screen, as a tap on
// them routes them.
#include "core/BaseViewController.h"
#include "fuzz/FuzzEnvironment.h"
#include "fuzz/FuzzFrame.h"
#include "home/AppLinkRouter.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::prepareScreens();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::FuzzFrame frame;
    std::string link(fuzzing::text(data, size));
    auto fields = AppLinkRouter::splitFields(link);
    fuzzing::require(link.find('|') == std::string::npos || fields.size() >= 2, "a link with a bar has fields");
    AppLinkRouter::route(link, frame.home, AppLinkRouter::Origin::Home);
    fuzzing::settle(1);
    return 0;
}
