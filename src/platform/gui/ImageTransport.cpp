#include "platform/gui/ImageTransport.h"

#include <QByteArray>
#include <QtGlobal>

namespace mv {

namespace {

// Read by Qt's X connection when it is made: set, it uses no shared memory.
constexpr const char* kNoSharedImages = "QT_XCB_NO_MITSHM";

} // namespace

bool MarkPicturesInRequests()
{
    if (qEnvironmentVariableIsSet(kNoSharedImages)) return false;
    return qputenv(kNoSharedImages, QByteArray("1"));
}

void SettlePicturesInRequests(bool marked)
{
    if (marked) qunsetenv(kNoSharedImages);
}

} // namespace mv
