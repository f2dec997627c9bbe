/*
 * Keeps the one installed presenter and passes alerts to it, or logs just the title when none is
 * set.
 */
#include "platform/SystemAlert.h"

#include "platform/SystemLog.h"

namespace platform {
namespace {
std::shared_ptr<AlertPresenter>& presenter() {
    static std::shared_ptr<AlertPresenter> p;
    return p;
}
}  // namespace

void setAlertPresenter(std::shared_ptr<AlertPresenter> p) { presenter() = std::move(p); }

std::shared_ptr<AlertPresenter> alertPresenter() { return presenter(); }

void showAlert(AlertRequest request) {
    // The local copy keeps the presenter alive while present() runs, even if that installs
    // another.
    if (auto p = presenter()) {
        p->present(std::move(request));
        return;
    }
    systemLog("Alert with no presenter: " + request.title);
}

}  // namespace platform
