#include "streamio/StreamErrors.h"

namespace StreamIO {

std::int32_t ErrorFromSystem(int err) {
    return ErrorFromWin32(static_cast<unsigned long>(err));
}

}  // namespace StreamIO
