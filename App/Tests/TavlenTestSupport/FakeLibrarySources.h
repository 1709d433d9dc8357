// The library sources as a test sets them: the active backend and library.
#pragma once

#include "Ports/LibrarySourcesPort.h"

namespace TavlenTestSupport {

class FakeLibrarySources final : public Tavlen::LibrarySourcesPort {
public:
    std::shared_ptr<MusicBackendKit::MusicBackend> activeBackend;
    std::shared_ptr<Tavlen::LibraryPort> activeLibrary;

    std::shared_ptr<MusicBackendKit::MusicBackend> backend() const override { return activeBackend; }
    std::shared_ptr<Tavlen::LibraryPort> library() const override { return activeLibrary; }
};

} // namespace TavlenTestSupport
