// The embedded configuration: identity lives in identity.hpp; this holds the file tables
// compiled into the executable.
#pragma once

#include <cstddef>
#include <span>

#include "app/embedded_files.hpp"
#include "app/result.hpp"

namespace driftlantern {

struct EmbeddedBlobs {
    std::span<const std::byte> interface_files;  // the web interface (index.html, assets/)
    std::span<const std::byte> host_scripts;     // scripts the host injects at document start
    std::span<const std::byte> icons;            // application icons, "icon-<size>.png"
};

struct Configuration {
    EmbeddedFiles interface_files;
    EmbeddedFiles host_scripts;
    EmbeddedFiles icons;
};

// Reads the tables; fails when one is damaged or the interface has no entry document.
Result<Configuration> build_configuration(const EmbeddedBlobs& blobs);

}  // namespace driftlantern
