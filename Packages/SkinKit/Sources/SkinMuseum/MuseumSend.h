// Sends one museum request and turns a loading failure into the error a user reads: `offline`,
// or `whenTooLarge` for a body over the request's cap. The status is the caller's to judge.
#pragma once

#include "SkinMuseum/MuseumError.h"
#include "SkinMuseum/MuseumRequest.h"
#include "SkinMuseum/MuseumResponse.h"

#include "Support/CancellationToken.h"

#include <QCoroTask>

namespace SkinMuseum {

class MuseumTransport;

QCoro::Task<MuseumResponse> museumSend(MuseumTransport& transport, MuseumRequest request, MuseumError whenTooLarge,
                                       Support::CancellationToken token = {});

} // namespace SkinMuseum
