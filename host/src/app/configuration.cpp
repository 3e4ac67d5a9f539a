/*
 * Parses the three embedded file tables in order and stops at the first that fails, prefixing its
 * error with the table's name. The interface table must also hold the window's entry document.
 */
#include "app/configuration.hpp"

#include "app/identity.hpp"

namespace driftlantern {

Result<Configuration> build_configuration(const EmbeddedBlobs& blobs) {
    auto interface_files = EmbeddedFiles::parse(blobs.interface_files);
    if (!interface_files) return Error{"interface files: " + interface_files.error().message};
    // Checked before the other tables are parsed, so a missing entry document is reported even if
    // a later table is damaged.
    if (!interface_files->contains(WindowConfig::entry))
        return Error{"the embedded interface files hold no " + std::string(WindowConfig::entry)};
    auto host_scripts = EmbeddedFiles::parse(blobs.host_scripts);
    if (!host_scripts) return Error{"host scripts: " + host_scripts.error().message};
    auto icons = EmbeddedFiles::parse(blobs.icons);
    if (!icons) return Error{"icons: " + icons.error().message};
    return Configuration{std::move(interface_files.value()), std::move(host_scripts.value()),
                         std::move(icons.value())};
}

}  // namespace driftlantern
