// Skin browser models a test inspects: every call recorded in order ("next", "skinDidLoad <path>",
// "indexDidChange", "moveToTrash <relative path>"), the trash error and the trashed handler.
#pragma once

#include "Ports/SkinBrowserPort.h"

#include <QStringList>

namespace TavlenTestSupport {

class FakeSkinBrowser final : public Tavlen::SkinBrowserPort {
public:
    QStringList calls;
    bool navigable = false;
    std::optional<QString> trashError;
    std::function<void()> onTrashed;

    bool canNavigate() const override { return navigable; }
    void next() override { calls << QStringLiteral("next"); }
    void previous() override { calls << QStringLiteral("previous"); }
    void random() override { calls << QStringLiteral("random"); }
    void skinDidLoad(const QString& path) override { calls << QStringLiteral("skinDidLoad ") + path; }
    void indexDidChange() override { calls << QStringLiteral("indexDidChange"); }
    QCoro::Task<bool> moveToTrash(QString relativePath, std::optional<QString> name) override
    {
        calls << QStringLiteral("moveToTrash ") + relativePath + (name ? QStringLiteral(" ") + *name : QString());
        if (onTrashed)
            onTrashed();
        co_return true;
    }
    void setTrashError(const QString& text) override { trashError = text; }
    void setOnTrashed(std::function<void()> handler) override { onTrashed = std::move(handler); }
};

} // namespace TavlenTestSupport
