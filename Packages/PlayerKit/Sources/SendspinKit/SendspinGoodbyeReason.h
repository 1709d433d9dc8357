// Why a Sendspin player says goodbye to the server.
#pragma once

namespace SendspinKit {

enum class SendspinGoodbyeReason { shutdown, restart, userRequest, anotherServer };

} // namespace SendspinKit
