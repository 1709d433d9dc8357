// The JSON arrays the Sendspin records write: lists of strings and lists of records, each
// element in list order.
#pragma once

#include "MusicAssistantKit/MAJSON.h"

#include <QList>
#include <QStringList>

namespace SendspinKit::SendspinJSONValues {

inline MusicAssistantKit::MAJSON strings(const QStringList& texts)
{
    MusicAssistantKit::MAJSON::Array elements;
    elements.reserve(texts.size());
    for (const QString& text : texts)
        elements.append(text);
    return MusicAssistantKit::MAJSON(std::move(elements));
}

template <typename Record>
MusicAssistantKit::MAJSON records(const QList<Record>& list)
{
    MusicAssistantKit::MAJSON::Array elements;
    elements.reserve(list.size());
    for (const Record& record : list)
        elements.append(record.toJSON());
    return MusicAssistantKit::MAJSON(std::move(elements));
}

} // namespace SendspinKit::SendspinJSONValues
