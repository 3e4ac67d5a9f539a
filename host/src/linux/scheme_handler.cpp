/*
 * Serves embedded files to requests on the app scheme. install registers the scheme, marks it
 * secure and CORS-enabled, and passes this object as user data, so each request goes through
 * on_request to serve. serve maps the URI to an embedded path and reads the file. It answers with
 * 200, the file's content type and any extra headers, or else with a plain-text 404.
 */
#include "linux/scheme_handler.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "app/identity.hpp"
#include "app/request_path.hpp"
#include "linux/gobject_ptr.hpp"

namespace driftlantern {
namespace {

// GBytes that keeps the decoded file alive without copying it.
GBytesPtr bytes_sharing(const EmbeddedFiles::Bytes& data) {
    // A heap copy of the Bytes handle keeps the file's buffer alive until GBytes calls the free
    // function.
    auto* keep = new EmbeddedFiles::Bytes(data);
    return GBytesPtr(g_bytes_new_with_free_func(
        data->data(), data->size(),
        [](gpointer held) { delete static_cast<EmbeddedFiles::Bytes*>(held); }, keep));
}

void respond(WebKitURISchemeRequest* request, GBytes* body, int status, const std::string& path,
             const HttpHeaders& extra) {
    auto stream = GObjectPtr<GInputStream>(g_memory_input_stream_new_from_bytes(body));
    auto response = GObjectPtr<WebKitURISchemeResponse>(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(body))));
    webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
    // Only a 200 uses the path's content type; an error body is always plain text.
    const std::string type(status == 200 ? content_type_for(path) : "text/plain");
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    // Without a real Content-Type header, response.headers is empty in the page and
    // WebAssembly.instantiateStreaming refuses the module.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    const std::string header_type =
        status == 200 ? content_type_header_for(path) : "text/plain; charset=utf-8";
    soup_message_headers_replace(headers, "Content-Type", header_type.c_str());
    // Extra headers are written after Content-Type, so one named Content-Type replaces it.
    for (const auto& header : extra)
        soup_message_headers_replace(headers, header.name.c_str(), header.value.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

SchemeHandler::SchemeHandler(const EmbeddedFiles& files, HeadersFor extra_headers)
    : files_(files), extra_headers_(std::move(extra_headers)) {}

void SchemeHandler::install(WebKitWebContext* context) {
    const std::string scheme(app_scheme);
    // No destroy notify is given, so this handler must outlive the context.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), &SchemeHandler::on_request,
                                           this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void SchemeHandler::on_request(WebKitURISchemeRequest* request, gpointer self) {
    static_cast<const SchemeHandler*>(self)->serve(request);
}

void SchemeHandler::serve(WebKitURISchemeRequest* request) const {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const auto path = embedded_path_for_uri(uri ? uri : "");
    // An unmappable URI and an unreadable file both end in the same 404.
    auto data = path ? files_.read(*path) : Result<EmbeddedFiles::Bytes>(Error{"not found"});
    if (!data) {
        static constexpr char not_found[] = "Not found";
        // sizeof counts the terminating NUL, hence the minus one. The text is static, so GBytes
        // wraps it without copying.
        GBytesPtr body(g_bytes_new_static(not_found, sizeof not_found - 1));
        respond(request, body.get(), 404, {}, {});
        return;
    }
    const auto body = bytes_sharing(data.value());
    // Extra headers apply only to files actually served.
    respond(request, body.get(), 200, *path,
            extra_headers_ ? extra_headers_(*path) : HttpHeaders{});
}

}  // namespace driftlantern
