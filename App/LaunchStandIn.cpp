// Stand-in for the production builder of the player model, so the application links before the
// launch wiring lands. It is replaced by the real builder.
#include "PlayerModel.h"

#include <stdexcept>

namespace Tavlen {

std::unique_ptr<PlayerModel> PlayerModel::makeStandard()
{
    throw std::logic_error("not wired yet");
}

} // namespace Tavlen
