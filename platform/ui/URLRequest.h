#pragma once

#include "platform/foundation/Value.h"

#include <string>
#include <utility>
#include <vector>

namespace ui {

// What a web view is asked to load: an address, and for the few pages that post, a method,
// headers and a body.
struct URLRequest {
    std::string url;
    // "GET" unless a body is given.
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    fnd::Bytes body;
    double timeoutSeconds = 60;
    // The address of the top page the load belongs to: the load's own address for a page,
    // the page around it for a frame. Filled in by the web view before it asks its delegate.
    std::string mainDocumentURL;

    static URLRequest withURL(std::string url)
    {
        URLRequest request;
        request.url = std::move(url);
        return request;
    }
};

} // namespace ui
