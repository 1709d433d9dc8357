// The player model's ServerSelectionPort over the Music Assistant selection controller, which
// the wiring keeps (WiredCollaborators) for the model's life. Holds it weakly: a call after it
// went does nothing. Main thread.
#pragma once

#include "Ports/ServerSelectionPort.h"

#include <QPointer>

namespace MusicAssistantKit {
class MusicAssistantSelectionController;
}

namespace Tavlen {

class ServerSelectionAdapter final : public ServerSelectionPort {
public:
    explicit ServerSelectionAdapter(MusicAssistantKit::MusicAssistantSelectionController* controller);

    // ServerSelectionPort
    void activeServerDropped() override;
    void serversEdited() override;
    void setOnChange(OnChange callback) override;
    void start() override;
    QCoro::Task<void> resolveNow() override;

private:
    QPointer<MusicAssistantKit::MusicAssistantSelectionController> controller_;
};

} // namespace Tavlen
