#include "streamio/StreamErrors.h"

namespace StreamIO {

std::int32_t ErrorFromSystem(int err) {
    return ErrorFromErrno(err);
}

}  // namespace StreamIO
