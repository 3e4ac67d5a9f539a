/*
 * Implements the credential store on libsecret, keying each item by a service and an account
 * string under one fixed schema. Every operation builds the attribute table for its pair and
 * starts an asynchronous libsecret call. The completion is moved onto the heap with hand_over, and
 * the C callback reclaims it with take_back, so it runs once and is freed when the callback
 * returns. A read reports an absent item as an empty optional, a write stores into the default
 * collection under a readable label, and removing a missing item still succeeds.
 */
#include "linux/secret_store.hpp"

#include <libsecret/secret.h>

#include <memory>

#include "linux/gobject_ptr.hpp"

namespace driftlantern {
namespace {

// Built once on first use and returned by address, so every call shares the same schema object;
// the attribute list ends at the entry with a null name.
const SecretSchema* credential_schema() {
    static const SecretSchema schema = {
        "com.tallowen.driftlantern.Credential",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;

// The attributes that identify one entry. libsecret keeps a reference to the table for the
// whole asynchronous call, so the table owns copies of the strings.
AttributesPtr attributes_for(const std::string& service, const std::string& account) {
    // Keys and values are g_strdup copies and the table frees both with g_free, so it releases
    // them itself when its last reference goes.
    AttributesPtr table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    g_hash_table_insert(table.get(), g_strdup("service"), g_strdup(service.c_str()));
    g_hash_table_insert(table.get(), g_strdup("account"), g_strdup(account.c_str()));
    return table;
}

// Carries a completion through libsecret's C callback; owned by the call until it finishes.
template <typename Callback>
gpointer hand_over(Callback done) {
    // Each pointer produced here must reach take_back exactly once; otherwise the completion leaks
    // or is freed twice.
    return new Callback(std::move(done));
}
template <typename Callback>
std::unique_ptr<Callback> take_back(gpointer data) {
    // Ownership returns to a unique_ptr, so the completion is destroyed when the callback's scope
    // ends, including after its early returns.
    return std::unique_ptr<Callback>(static_cast<Callback*>(data));
}

// Secrets travel as length-counted values, so text holding a NUL character is kept whole.
struct SecretValueUnref {
    void operator()(SecretValue* value) const {
        if (value) secret_value_unref(value);
    }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

using ReadDone = std::function<void(Result<std::optional<std::string>>)>;
using StatusDone = std::function<void(Status)>;

}  // namespace

void SecretServiceStore::read(const std::string& service, const std::string& account,
                              ReadDone done) {
    auto attributes = attributes_for(service, account);
    secret_password_lookupv(
        credential_schema(), attributes.get(), nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            // Reclaimed before anything else so the completion is freed on every path below.
            auto done = take_back<ReadDone>(data);
            GErrorOut error;
            SecretValuePtr secret(secret_password_lookup_binary_finish(result, error.out()));
            if (error) return (*done)(Error{error.message()});
            // No error and no value means no item matches the pair, which is reported as an empty
            // optional rather than as an error.
            if (!secret) return (*done)(std::optional<std::string>{});
            gsize length = 0;
            // The length comes from the value, so the string is built at its exact size and
            // embedded NUL bytes survive.
            const gchar* bytes = secret_value_get(secret.get(), &length);
            (*done)(std::optional<std::string>{std::string(bytes, length)});
        },
        hand_over(std::move(done)));
}

void SecretServiceStore::write(const std::string& service, const std::string& account,
                               const std::string& secret, StatusDone done) {
    auto attributes = attributes_for(service, account);
    // For service "api" and account "me" the label is "Driftlantern: api / me".
    const std::string label = "Driftlantern: " + service + " / " + account;
    SecretValuePtr value(
        secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    secret_password_storev_binary(
        credential_schema(), attributes.get(), SECRET_COLLECTION_DEFAULT, label.c_str(),
        value.get(), nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto done = take_back<StatusDone>(data);
            GErrorOut error;
            const bool stored = secret_password_store_finish(result, error.out());
            if (error) return (*done)(Error{error.message()});
            // A FALSE result without a GError is still turned into a failure, so the page never
            // sees a silent success.
            if (!stored) return (*done)(Error{"The secret service did not store the secret."});
            (*done)(ok_status());
        },
        hand_over(std::move(done)));
}

void SecretServiceStore::remove(const std::string& service, const std::string& account,
                                StatusDone done) {
    auto attributes = attributes_for(service, account);
    secret_password_clearv(
        credential_schema(), attributes.get(), nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto done = take_back<StatusDone>(data);
            GErrorOut error;
            // FALSE without an error means there was nothing to delete: that is success.
            secret_password_clear_finish(result, error.out());
            if (error) return (*done)(Error{error.message()});
            (*done)(ok_status());
        },
        hand_over(std::move(done)));
}

}  // namespace driftlantern
