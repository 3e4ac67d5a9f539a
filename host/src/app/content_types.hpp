// Content type of an embedded file, from its extension.
#pragma once

#include <string>
#include <string_view>

namespace driftlantern {

// A MIME type such as "text/javascript"; "application/octet-stream" when unknown.
std::string_view content_type_for(std::string_view path);

// The Content-Type header value: text types carry "; charset=utf-8".
std::string content_type_header_for(std::string_view path);

}  // namespace driftlantern

#include <string>
#include <vector>

namespace driftlantern {

struct HttpHeader {
    std::string name;
    std::string value;
};
using HttpHeaders = std::vector<HttpHeader>;

}  // namespace driftlantern
