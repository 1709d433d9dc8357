// The closures of a museum grid model under test, recording what they were asked: the skins
// folder (`folder`, settable), applySkin, indexAdded (held at its gate while closed), the stored
// NSFW switch (`storedNSFW`, read by showsNSFW) and setShowsNSFW. Each closure holds the recorder
// strongly, so it outlives a test's model.
//
// Threads: the test's thread.
#pragma once

#include "SkinBrowserTestSupport/FakeGate.h"

#include "SkinBrowser/MuseumBrowserModel.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace SkinBrowserTestSupport {

class MuseumBrowserRecorder : public std::enable_shared_from_this<MuseumBrowserRecorder> {
public:
    std::optional<QString> folder = QStringLiteral("/skins");
    bool storedNSFW = false;
    FakeGate indexAddedGate;
    // Runs inside setShowsNSFW, before the value is recorded.
    std::function<void(bool)> onSetShowsNSFW;

    int folderCalls() const { return folderCalls_; }
    int showsNSFWCalls() const { return showsNSFWCalls_; }
    const QStringList& applied() const { return applied_; }
    // indexAdded's paths, recorded when called; finished once its gate let it go.
    const QStringList& indexAdded() const { return indexAdded_; }
    const QStringList& indexAddedFinished() const { return indexAddedFinished_; }
    const QList<bool>& setShowsNSFWCalls() const { return setShowsNSFWCalls_; }
    // Every call of apply, indexAdded and setShowsNSFW as text ("apply <path>", "indexAdded
    // <path>", "setShowsNSFW true"), in order.
    const QStringList& log() const { return log_; }

    SkinBrowser::MuseumBrowserModel::FolderFunction folderFunction();
    SkinBrowser::MuseumBrowserModel::IndexAdded indexAddedFunction();
    SkinBrowser::MuseumBrowserModel::ApplySkin applySkin();
    SkinBrowser::MuseumBrowserModel::ShowsNSFW showsNSFW();
    SkinBrowser::MuseumBrowserModel::SetShowsNSFW setShowsNSFW();

private:
    static QCoro::Task<void> addToIndex(std::shared_ptr<MuseumBrowserRecorder> self, QString path);

    int folderCalls_ = 0;
    int showsNSFWCalls_ = 0;
    QStringList applied_;
    QStringList indexAdded_;
    QStringList indexAddedFinished_;
    QList<bool> setShowsNSFWCalls_;
    QStringList log_;
};

} // namespace SkinBrowserTestSupport
