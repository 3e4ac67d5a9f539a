// Registration point of the host's own commands; filled in by the host-commands work
// (file commands, credential store, dialogs, URL opener, content policy, CORS allowlist).
#include "linux/host_commands.hpp"

namespace driftlantern {

HostIntegration register_host_commands(CommandRouter& /*router*/, const ShellContext& /*shell*/) {
    return {};
}

}  // namespace driftlantern
