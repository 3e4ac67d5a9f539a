// Hands a URL to the desktop's default handler (the browser for http and https, the mail
// program for mailto) without waiting for it to start.
#pragma once

#include "app/shell_services.hpp"

namespace driftlantern {

class SystemUrlOpener : public UrlOpener {
  public:
    void open(const std::string& url, std::function<void(Status)> done) override;
};

}  // namespace driftlantern
