/*
 * Reports a send's message to the installed recorder, if there is one, and does nothing else; the
 * picture is ignored.
 */
#include "meta/ShareWeibo.h"

namespace {

ShareWeibo::CallRecorder& weiboRecorder() {
    static ShareWeibo::CallRecorder recorder;
    return recorder;
}

}  // namespace

void ShareWeibo::setCallRecorder(CallRecorder recorder) { weiboRecorder() = std::move(recorder); }

void ShareWeibo::sendWeibo(UIImage* image, const std::string& msg) {
    (void)image;
    if (weiboRecorder()) weiboRecorder()("sendWeibo", msg);
}
