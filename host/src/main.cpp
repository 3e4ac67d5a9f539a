// Process entry: assemble the shell, build the embedded configuration on a thread with an
// 8 MiB stack, then run the shell until the window closes.
#include <pthread.h>

#include <cstddef>
#include <cstdio>
#include <optional>
#include <span>

#include "app/configuration.hpp"
#include "linux/application.hpp"

extern "C" {
// Each begin/end pair bounds one embedded blob: the user interface, the host scripts and the
// icons, in the order build_configuration receives them.
extern const std::byte driftlantern_ui_begin[];
extern const std::byte driftlantern_ui_end[];
extern const std::byte driftlantern_host_scripts_begin[];
extern const std::byte driftlantern_host_scripts_end[];
extern const std::byte driftlantern_icons_begin[];
extern const std::byte driftlantern_icons_end[];
}

namespace {

constexpr int fatal_exit_status = 101;
constexpr size_t configuration_stack_size = 8 * 1024 * 1024;

// The size is the pointer distance, so equal begin and end give an empty span.
std::span<const std::byte> blob(const std::byte* begin, const std::byte* end) {
    return {begin, static_cast<size_t>(end - begin)};
}

struct ConfigurationJob {
    // Stays empty if the thread never ran the build, which main reports as "no result".
    std::optional<driftlantern::Result<driftlantern::Configuration>> result;
};

void* build_configuration_job(void* data) {
    auto* job = static_cast<ConfigurationJob*>(data);
    job->result = driftlantern::build_configuration(
        {blob(driftlantern_ui_begin, driftlantern_ui_end),
         blob(driftlantern_host_scripts_begin, driftlantern_host_scripts_end),
         blob(driftlantern_icons_begin, driftlantern_icons_end)});
    return nullptr;
}

// Runs the configuration build on its own 8 MiB-stack thread and waits for it.
bool build_on_large_stack(ConfigurationJob& job) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_t thread;
    // The && stops at the first failure, so pthread_create runs only after the 8388608-byte stack
    // size was accepted.
    const bool started = pthread_attr_setstacksize(&attributes, configuration_stack_size) == 0 &&
                         pthread_create(&thread, &attributes, build_configuration_job, &job) == 0;
    // The attributes are released on every path once set-up was attempted, and the join happens
    // only when the thread started.
    pthread_attr_destroy(&attributes);
    return started && pthread_join(thread, nullptr) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    driftlantern::Application shell;

    ConfigurationJob job;
    if (!build_on_large_stack(job)) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
        return fatal_exit_status;
    }
    // Two failures are told apart: no result at all, or a result holding an error whose message is
    // printed.
    if (!job.result || !*job.result) {
        std::fprintf(stderr, "could not build the embedded configuration: %s\n",
                     job.result ? job.result->error().message.c_str() : "no result");
        return fatal_exit_status;
    }
    // The shell runs only with a successfully built configuration.
    return shell.run(job.result->value(), argc, argv);
}
