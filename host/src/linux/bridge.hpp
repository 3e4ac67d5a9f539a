// The script bridge: commands from the page through the "driftlantern" message handler
// (JSON text in, JSON text or an error message back), events from the host to the page.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

#include "app/command_router.hpp"

namespace driftlantern {

class Bridge {
  public:
    using ViewLookup = std::function<WebKitWebView*()>;
    Bridge(const CommandRouter& router, ViewLookup view);

    // Registers the message handler on the view's content manager.
    void install(WebKitUserContentManager* manager);

    // Calls window.__driftlanternEmit(event, payloadJsonText) in the page; dropped when
    // there is no page yet (a cold-start deep link is read through the query instead).
    void emit(std::string_view event, const nlohmann::json& payload) const;

  private:
    static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer self);
    bool from_own_page() const;

    const CommandRouter& router_;
    ViewLookup view_;
};

// Whether `uri` belongs to the embedded interface's origin.
bool is_app_origin_uri(std::string_view uri);

}  // namespace driftlantern
