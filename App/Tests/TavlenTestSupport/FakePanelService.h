// Panels a test answers: each request is recorded and waits, in order, until the test answers it.
#pragma once

#include "System/PanelService.h"
#include "Support/Completion.h"

namespace TavlenTestSupport {

class FakePanelService final : public Tavlen::PanelService {
public:
    QList<Tavlen::PanelRequest> openRequests;
    QList<Tavlen::PanelRequest> saveRequests;

    // Panels asked for and not answered yet.
    qsizetype pending() const { return pending_.size(); }
    // Answers the oldest pending panel: the paths, or a cancel with nothing.
    void answer(std::optional<QStringList> paths);

    QCoro::Task<std::optional<QStringList>> open(Tavlen::PanelRequest request) override;
    QCoro::Task<std::optional<QString>> save(Tavlen::PanelRequest request) override;

    // Playlist names: the default names asked with, in order; each prompt waits until answered.
    QStringList nameRequests;
    qsizetype pendingNames() const { return pendingNames_.size(); }
    void answerName(std::optional<QString> name);
    QCoro::Task<std::optional<QString>> askPlaylistName(QString defaultName) override;

private:
    QList<Support::Completion<std::optional<QStringList>>> pending_;
    QList<Support::Completion<std::optional<QString>>> pendingNames_;
};

} // namespace TavlenTestSupport
