// Serves the embedded interface files to the web view through the app scheme.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "app/content_types.hpp"
#include "app/embedded_files.hpp"

namespace driftlantern {

class SchemeHandler {
  public:
    using HeadersFor = std::function<HttpHeaders(std::string_view path)>;
    SchemeHandler(const EmbeddedFiles& files, HeadersFor extra_headers);

    // Registers the scheme on `context` (secure, so the page is a secure context).
    void install(WebKitWebContext* context);

  private:
    static void on_request(WebKitURISchemeRequest* request, gpointer self);
    void serve(WebKitURISchemeRequest* request) const;

    const EmbeddedFiles& files_;
    HeadersFor extra_headers_;
};

}  // namespace driftlantern
