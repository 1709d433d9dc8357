/*
 * Records each request with its skin and token before answering, so a request is logged even when
 * the scripted error is thrown.
 */
#include "SkinBrowserTestSupport/FakeScreenshots.h"

namespace SkinBrowserTestSupport {

QCoro::Task<QByteArray> FakeScreenshots::screenshot(SkinMuseum::MuseumSkin skin, Support::CancellationToken token)
{
    requests_.append(Request{skin, token});
    if (error)
        std::rethrow_exception(error);
    co_return QByteArray(bytes); // a copy: co_return moves lvalues
}

} // namespace SkinBrowserTestSupport
