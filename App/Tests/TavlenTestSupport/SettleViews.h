// Lets the views of a test catch up: five rounds of the tasks that are ready, the posted events
// and, where asked, the deferred deletions, so that a chain of queued reactions has run out.
#pragma once

#include "TestSupport/RunTask.h"

#include <QCoreApplication>
#include <QEvent>

namespace TavlenTestSupport {

enum class DeferredDeletes { keep, run };

inline void settleViews(DeferredDeletes deletes = DeferredDeletes::run)
{
    for (int round = 0; round < 5; ++round) {
        TestSupport::runPending();
        QCoreApplication::processEvents();
        if (deletes == DeferredDeletes::run)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace TavlenTestSupport
