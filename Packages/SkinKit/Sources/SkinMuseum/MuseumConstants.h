// The outside addresses the museum client is built with, in one place: the service's GraphQL
// endpoint and the product's web page that the User-Agent text names.
#pragma once

#include <QString>

namespace SkinMuseum::MuseumConstants {

// The museum's GraphQL endpoint (https, path "/graphql").
inline constexpr const char* endpoint = "https://api.webamp.org/graphql";

// The product's web page, an https address ending in "/".
inline constexpr const char* productPage = "https://tavlen.quorbel.co/";

} // namespace SkinMuseum::MuseumConstants
