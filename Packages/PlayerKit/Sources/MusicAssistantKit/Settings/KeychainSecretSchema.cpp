/*
 * Builds the schema on the first call. The static initialisation runs once even across threads,
 * and the schema lives for the rest of the process.
 */
#include "MusicAssistantKit/Settings/KeychainSecretSchema.h"

namespace MusicAssistantKit {

const SecretSchema* keychainSecretSchema()
{
    static SecretSchema* const schema = secret_schema_new(
        "co.quorbel.tavlen.GenericPassword", SECRET_SCHEMA_DONT_MATCH_NAME, "service", SECRET_SCHEMA_ATTRIBUTE_STRING,
        "account", SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
    return schema;
}

} // namespace MusicAssistantKit
