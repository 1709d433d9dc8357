// Enumerations of the Music Assistant wire that have a text raw value: the text is written into
// commands and arguments, and an enum is made from text only when it is exactly one raw value
// (case-sensitive, no trimming).
//
// Each such enum declares, beside itself:
//     QString rawValue(E value);
//     template <> std::optional<E> fromRawValue<E>(QStringView text);
// and implements both over one MARawValueTable.
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>

namespace MusicAssistantKit {

template <typename Enum>
std::optional<Enum> fromRawValue(QStringView text);

template <typename Enum, std::size_t Count>
struct MARawValueTable {
    std::array<std::pair<Enum, QStringView>, Count> entries;

    QString rawValue(Enum value) const
    {
        for (const auto& [candidate, text] : entries) {
            if (candidate == value)
                return text.toString();
        }
        return {};
    }

    std::optional<Enum> fromRawValue(QStringView text) const
    {
        for (const auto& [candidate, candidateText] : entries) {
            if (candidateText == text)
                return candidate;
        }
        return std::nullopt;
    }
};

} // namespace MusicAssistantKit
