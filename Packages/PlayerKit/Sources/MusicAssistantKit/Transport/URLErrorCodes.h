// The URL-loading error codes the client reports in MusicAssistantError case transport: the
// other platform's codes, which the user-facing texts and callers know, for Qt's nearest errors.
#pragma once

#include <QtGlobal>

namespace MusicAssistantKit::URLErrorCodes {

inline constexpr qint64 unknown = -1;
inline constexpr qint64 timedOut = -1001;
inline constexpr qint64 cannotFindHost = -1003;
inline constexpr qint64 cannotConnectToHost = -1004;
inline constexpr qint64 networkConnectionLost = -1005;
inline constexpr qint64 badServerResponse = -1011;
inline constexpr qint64 appTransportSecurityRequiresSecureConnection = -1022;
inline constexpr qint64 dataLengthExceedsMaximum = -1103; // MusicAssistantError::replyTooLargeCode
inline constexpr qint64 secureConnectionFailed = -1200;

} // namespace MusicAssistantKit::URLErrorCodes
