// Runs against a real secret service on a private D-Bus session (see run_with_bus.sh):
// DRIFTLANTERN_TEST_KEYRING=available with an unlocked gnome-keyring, =absent with a bus
// that offers no secret service at all.
#include "linux/secret_store.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

using namespace driftlantern;

namespace {

// Every entry these tests touch lives under this one service name, so the account string is the
// only part of the key that varies between cases.
const char* const kService = "driftlantern.desktop.settings.v1";

// True only when the variable is set and equals mode exactly; with it unset, both tests skip.
bool keyring_mode_is(const char* mode) {
    const char* value = std::getenv("DRIFTLANTERN_TEST_KEYRING");
    return value && std::string(value) == mode;
}

// Spins the default main context until the asynchronous call has answered.
template <typename T>
T wait_for(std::optional<T>& slot) {
    // The 20-second deadline turns a silent service into a thrown error instead of a hung test;
    // the iteration does not block, so when nothing was dispatched the loop sleeps 1 ms rather
    // than spinning.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!slot && std::chrono::steady_clock::now() < deadline) {
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    }
    if (!slot) throw std::runtime_error("the secret service never answered");
    return *slot;
}

// Each helper turns the callback API into a plain call: the callback writes into a local optional
// captured by reference, so it must fire before the helper returns, which wait_for enforces or
// throws.
Result<std::optional<std::string>> read(SecretServiceStore& store, const std::string& account) {
    std::optional<Result<std::optional<std::string>>> answer;
    store.read(kService, account, [&](auto result) { answer.emplace(std::move(result)); });
    return wait_for(answer);
}

Status write(SecretServiceStore& store, const std::string& account, const std::string& secret) {
    std::optional<Status> answer;
    store.write(kService, account, secret, [&](Status status) { answer.emplace(status); });
    return wait_for(answer);
}

Status remove(SecretServiceStore& store, const std::string& account) {
    std::optional<Status> answer;
    store.remove(kService, account, [&](Status status) { answer.emplace(status); });
    return wait_for(answer);
}

TEST(SecretServiceStore, StoresReplacesAndDeletesEntries) {
    if (!keyring_mode_is("available")) GTEST_SKIP() << "needs run_with_bus.sh available";
    SecretServiceStore store;

    auto missing = read(store, "never-written");
    ASSERT_TRUE(missing.ok()) << missing.error().message;
    EXPECT_EQ(missing.value(), std::nullopt);
    // Deleting an entry that was never written must report success, not an error.
    EXPECT_TRUE(remove(store, "never-written").ok()) << "deleting a missing entry succeeds";

    ASSERT_TRUE(write(store, "openai", "sk-first").ok());
    // A second write to the same account replaces the stored secret; the later read must see only
    // the second value.
    ASSERT_TRUE(write(store, "openai", "sk-second").ok());
    ASSERT_TRUE(write(store, "anthropic", "sk-other").ok());
    EXPECT_EQ(read(store, "openai").value(), "sk-second");
    EXPECT_EQ(read(store, "anthropic").value(), "sk-other");

    // A cloud session reaches several kilobytes.
    std::string session(6 * 1024, 'x');
    // The first 12 characters become a JSON-like prefix ending in a non-ASCII character, so the
    // stored secret is not plain ASCII.
    session.replace(0, 12, "{\"token\":\"\u00e9");
    // An embedded NUL at index 100 checks that the store keeps the full byte length instead of
    // stopping at the first zero.
    session[100] = '\0';
    ASSERT_TRUE(write(store, "session", session).ok());
    EXPECT_EQ(read(store, "session").value(), session);

    ASSERT_TRUE(remove(store, "openai").ok());
    EXPECT_EQ(read(store, "openai").value(), std::nullopt);
    // Removing one account leaves the other account's secret in place.
    EXPECT_EQ(read(store, "anthropic").value(), "sk-other");
}

TEST(SecretServiceStore, UnreachableServiceFailsWithItsOwnMessage) {
    if (!keyring_mode_is("absent")) GTEST_SKIP() << "needs run_with_bus.sh absent";
    SecretServiceStore store;
    // The service's own D-Bus error text is expected unchanged, and all three operations must fail
    // with that same message.
    const std::string expected =
        "The name org.freedesktop.secrets was not provided by any .service files";
    auto read_result = read(store, "openai");
    ASSERT_FALSE(read_result.ok());
    EXPECT_EQ(read_result.error().message, expected);
    EXPECT_EQ(write(store, "openai", "sk").error().message, expected);
    EXPECT_EQ(remove(store, "openai").error().message, expected);
}

}  // namespace
