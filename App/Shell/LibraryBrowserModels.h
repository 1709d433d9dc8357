// The browser models the library source controller makes: LibraryBrowserModel::create over the
// source's backend, its failure report and its disappeared(). Main thread.
#pragma once

#include "LibraryBrowser/LibrarySourceController.h"

namespace Tavlen {

LibraryBrowser::LibrarySourceController::BrowserModels libraryBrowserModels();

} // namespace Tavlen
