// A museum browser model that counts the index changes it is told of.
#pragma once

#include "Ports/MuseumBrowserPort.h"

namespace TavlenTestSupport {

class FakeMuseumBrowser final : public Tavlen::MuseumBrowserPort {
public:
    int indexChanges = 0;
    void indexDidChange() override { ++indexChanges; }
};

} // namespace TavlenTestSupport
