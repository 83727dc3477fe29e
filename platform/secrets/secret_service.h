// The Secret Service backend's library (secret_service_lib.cpp), loaded by
// SecretServiceStore when first asked for. The service and account are C
// strings, neither empty (the caller checks); no function throws.
#pragma once

#include <cstddef>

extern "C" {

// True when a session bus is reachable and a Secret Service answers on it.
bool plx_secret_service_available();
bool plx_secret_service_store(const char* service, const char* account, const char* secret,
                              std::size_t size);
// Hands the secret to take and answers true; false when none is stored.
bool plx_secret_service_lookup(const char* service, const char* account,
                               void (*take)(void* to, const char* secret, std::size_t size),
                               void* to);
bool plx_secret_service_erase(const char* service, const char* account);

}  // extern "C"
