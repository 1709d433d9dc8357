/*
 * Serialises dragged library ids to and from a compact JSON object, and moves that payload in and
 * out of QMimeData under one format; toJson and fromJson do the encoding, and writeTo and readFrom
 * add the MIME step.
 */
#include "MusicBackendKit/MediaIDTransfer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

namespace MusicBackendKit {

QString MediaIDTransfer::mimeType()
{
    return QStringLiteral("application/x-co.quorbel.tavlen.media-id");
}

QByteArray MediaIDTransfer::toJson() const
{
    QJsonArray array;
    for (const MediaID& id : ids)
        array.append(id.toJson());
    // The ids keep their list order inside the single "ids" array.
    return QJsonDocument(QJsonObject{{QStringLiteral("ids"), array}})
        .toJson(QJsonDocument::Compact);
}

std::optional<MediaIDTransfer> MediaIDTransfer::fromJson(const QByteArray& bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue list = document.object().value(QStringLiteral("ids"));
    if (!list.isArray())
        return std::nullopt;
    MediaIDTransfer transfer;
    for (const QJsonValue& element : list.toArray()) {
        std::optional<MediaID> id = MediaID::fromJson(element);
        // One bad element rejects the whole payload, so a drop never yields part of a selection;
        // an empty array still gives a transfer with no ids.
        if (!id)
            return std::nullopt;
        transfer.ids.append(std::move(*id));
    }
    return transfer;
}

void MediaIDTransfer::writeTo(QMimeData& data) const
{
    data.setData(mimeType(), toJson());
}

std::optional<MediaIDTransfer> MediaIDTransfer::readFrom(const QMimeData& data)
{
    // Checking the format first means data without this payload is never parsed.
    if (!data.hasFormat(mimeType()))
        return std::nullopt;
    return fromJson(data.data(mimeType()));
}

} // namespace MusicBackendKit
