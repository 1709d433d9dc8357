// Reading the equalizer's JSON values: a key that is missing or null gives nothing, one that
// holds another type than expected throws EQDecodeError. Numbers are clamped into the given range
// while still doubles, so narrowing them to float is always defined.
#pragma once

#include <QList>
#include <QString>
#include <optional>

class QJsonArray;
class QJsonObject;

namespace AudioCore::EQJson {

std::optional<bool> boolean(const QJsonObject& json, const QString& key);
std::optional<QString> string(const QJsonObject& json, const QString& key);
std::optional<float> number(const QJsonObject& json, const QString& key, float lower, float upper);
QJsonArray array(const QList<float>& values);

std::optional<QList<float>> numbers(const QJsonObject& json, const QString& key, float lower,
                                    float upper);

} // namespace AudioCore::EQJson
