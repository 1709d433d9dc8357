// Why a Sendspin player says goodbye to the server; written as its wire string.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace SendspinKit {

enum class SendspinGoodbyeReason { shutdown, restart, userRequest, anotherServer };

// "shutdown", "restart", "user_request", "another_server".
QString rawValue(SendspinGoodbyeReason reason);
// Exactly one of the four wire strings (case-sensitive), else none.
std::optional<SendspinGoodbyeReason> goodbyeReasonFromRawValue(QStringView text);

} // namespace SendspinKit
