/*
 * Registers the running executable as the handler for the deep-link schemes. It writes a desktop
 * entry pointing at this executable into the user's applications folder, then makes that entry the
 * default for each scheme's handler type. Each step returns the first error it meets.
 */
#include "linux/scheme_registration.hpp"

#include <gio/gdesktopappinfo.h>

#include <string>

#include "app/desktop_entry.hpp"
#include "app/identity.hpp"
#include "linux/gobject_ptr.hpp"

namespace driftlantern {

Status register_url_schemes() {
    GErrorOut error;
    // /proc/self/exe gives the path of the running binary, so the entry points wherever the
    // program runs from.
    GCharPtr executable(g_file_read_link("/proc/self/exe", error.out()));
    if (!executable) return Error{error.message()};

    GCharPtr folder(g_build_filename(g_get_user_data_dir(), "applications", nullptr));
    if (g_mkdir_with_parents(folder.get(), 0755) != 0)
        return Error{std::string("cannot create ") + folder.get() + ": " + g_strerror(errno)};
    const std::string file_name = std::string(Identity::identifier) + ".desktop";
    GCharPtr path(g_build_filename(folder.get(), file_name.c_str(), nullptr));
    const std::string entry = scheme_handler_desktop_entry(executable.get());
    // This overwrites any earlier entry of the same name.
    if (!g_file_set_contents(path.get(), entry.c_str(), static_cast<gssize>(entry.size()),
                             error.out()))
        return Error{error.message()};

    GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(path.get()));
    if (!info) return Error{std::string("the desktop entry ") + path.get() + " is not valid"};
    // A failure stops the loop; schemes handled before it keep the new default.
    for (const auto scheme : deep_link_schemes) {
        const std::string type = scheme_handler_mime_type(scheme);
        if (!g_app_info_set_as_default_for_type(G_APP_INFO(info.get()), type.c_str(), error.out()))
            return Error{error.message()};
    }
    return ok_status();
}

}  // namespace driftlantern
