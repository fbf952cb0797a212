#pragma once

#include "platform/foundation/Value.h"
#include "platform/web/engine/WebViewDocument.h"

namespace web {

// What a built page holds and what its layout cost (WebViewDocument::Extent), as a page process
// tells it: for the tests that hold each bound, run where the page runs.
fnd::Value extentValue(const WebViewDocument::Extent& extent);
WebViewDocument::Extent extentFrom(const fnd::Value& value);

} // namespace web
