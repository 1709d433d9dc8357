// A stand-in browser model for the library source tests: it records the backend it was built
// over, the settings, its failure hook and how often it was told that it disappeared; the
// test fires the hook as the model would report a failure.
#pragma once

#include "LibraryBrowser/LibrarySourceController.h"

#include <QObject>

#include <memory>

namespace LibrarySourceTesting {

// The browser model's two phases, in its order.
inline constexpr auto connectPhase = static_cast<LibraryBrowser::FailurePhase>(0);
inline constexpr auto browsePhase = static_cast<LibraryBrowser::FailurePhase>(1);

class StandInModel final : public QObject {
    Q_OBJECT

public:
    explicit StandInModel(std::shared_ptr<MusicBackendKit::MusicBackend> backend, qint64 pageSize)
        : backend(std::move(backend)), pageSize(pageSize)
    {
    }

    std::shared_ptr<MusicBackendKit::MusicBackend> backend;
    qint64 pageSize;
    LibraryBrowser::LibrarySourceController::ModelFailureHook hook;
    int disappearedCount = 0;

    void report(const MusicBackendKit::MusicBackendError& error, LibraryBrowser::FailurePhase phase)
    {
        if (hook)
            hook(error, phase);
    }
};

inline LibraryBrowser::LibrarySourceController::BrowserModels standInModels()
{
    using Controller = LibraryBrowser::LibrarySourceController;
    Controller::BrowserModels models;
    models.make = [](std::shared_ptr<MusicBackendKit::MusicBackend> backend, const Controller::ModelSettings& settings) {
        return std::shared_ptr<QObject>(new StandInModel(std::move(backend), settings.pageSize),
                                        [](QObject* model) { model->deleteLater(); });
    };
    models.setFailureHook = [](QObject& model, Controller::ModelFailureHook hook) {
        static_cast<StandInModel&>(model).hook = std::move(hook);
    };
    models.disappeared = [](QObject& model) { ++static_cast<StandInModel&>(model).disappearedCount; };
    return models;
}

inline StandInModel* standIn(const std::shared_ptr<QObject>& model)
{
    return static_cast<StandInModel*>(model.get());
}

} // namespace LibrarySourceTesting
