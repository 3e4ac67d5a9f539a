// The application's identity and window configuration, fixed at build time.
#pragma once

#include <array>
#include <string_view>

namespace driftlantern {

struct Identity {
    static constexpr std::string_view product_name = "Driftlantern";
    static constexpr std::string_view display_name = "Driftlantern Desktop";
    static constexpr std::string_view version = "0.2.5";
    static constexpr std::string_view identifier = "com.tallowen.driftlantern";
    static constexpr std::string_view description = "Driftlantern Desktop for Windows and Linux";
    static constexpr std::string_view package_name = "driftlantern-desktop";
};

struct WindowConfig {
    static constexpr std::string_view label = "main";
    static constexpr std::string_view title = "Driftlantern";
    static constexpr std::string_view entry = "index.html";
    static constexpr int width = 1280;
    static constexpr int height = 820;
    static constexpr int min_width = 760;
    static constexpr int min_height = 560;
};

// Schemes accepted as deep links on the command line.
inline constexpr std::array<std::string_view, 1> deep_link_schemes{"driftlantern"};

// The private scheme the embedded interface is served from; the page's origin is
// "driftlantern-app://localhost".
inline constexpr std::string_view app_scheme = "driftlantern-app";
inline constexpr std::string_view app_origin = "driftlantern-app://localhost";

}  // namespace driftlantern
