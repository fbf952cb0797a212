#pragma once

// Internal to platform/ui.

// The web view and the remote-image loader need libcurl (through platform_net), Duktape and
// libxml2 linked into platform_ui; libxml2's include folder on the path is the sign that the
// build links them. Without them those pieces are left out of the library (and their tests
// out of test_ui), so that the rest still builds.
#if __has_include(<libxml/HTMLparser.h>) && __has_include(<duktape.h>)
#define JC_UI_LINKS_OUTSIDE_LIBRARIES 1
#else
#define JC_UI_LINKS_OUTSIDE_LIBRARIES 0
#endif
