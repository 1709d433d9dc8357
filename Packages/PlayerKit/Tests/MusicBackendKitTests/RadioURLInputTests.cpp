/*
 * Checks RadioURLInput::parse, which accepts a station address and name only when the trimmed
 * address is an http or https URL with a host.
 */
#include "MusicBackendKit/RadioURLInput.h"

#include <gtest/gtest.h>

using namespace MusicBackendKit;

TEST(RadioURLInputTest, AcceptsOnlyHttpAddressesWithAHost)
{
    struct Case {
        const char* address;
        const char* name;
        std::optional<RadioURLInput::Accepted> expected;
    };
    using A = RadioURLInput::Accepted;
    // Whitespace around both inputs is trimmed. The scheme match ignores case, but the address
    // keeps its spelling. An empty or blank name falls back to the host without its port. Other
    // schemes, a missing scheme or host, and a space in the host are refused.
    const Case cases[] = {
        {"  http://example.com/live \n", "Jazz", A{"http://example.com/live", "Jazz"}},
        {"https://radio.example.org/s", "  Late  \t", A{"https://radio.example.org/s", "Late"}},
        {"HTTP://example.com/a", "", A{"HTTP://example.com/a", "example.com"}},
        {"http://example.com:8000/live", "", A{"http://example.com:8000/live", "example.com"}},
        {"http://example.com:8000/live", " \n ", A{"http://example.com:8000/live", "example.com"}},
        {"http://192.168.1.5:8000/stream", "", A{"http://192.168.1.5:8000/stream", "192.168.1.5"}},
        {"ftp://example.com/live", "", std::nullopt},
        {"file:///tmp/live.mp3", "", std::nullopt},
        {"example.com/live", "", std::nullopt},
        {"radio", "", std::nullopt},
        {"http:/path", "", std::nullopt},
        {"http://", "", std::nullopt},
        {"", "", std::nullopt},
        {"   \n", "name", std::nullopt},
        {"http://exa mple.com/", "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RadioURLInput::parse(c.address, c.name), c.expected) << c.address;
}
