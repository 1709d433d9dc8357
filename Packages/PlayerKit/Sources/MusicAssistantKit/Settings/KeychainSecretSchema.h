// The project's one Secret Service schema, "co.quorbel.tavlen.GenericPassword": string attributes
// "service" and "account", with SECRET_SCHEMA_DONT_MATCH_NAME so an item is found by service and
// account alone. This header brings in libsecret: include it from .cpp files only (the public
// headers stay free of it); a target that includes it links libsecret-1 itself.
#pragma once

#include <libsecret/secret.h>

namespace MusicAssistantKit {

// Built once; never freed.
const SecretSchema* keychainSecretSchema();

} // namespace MusicAssistantKit
