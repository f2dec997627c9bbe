// The system alert: a modal message with a cancel button (index 0) and further buttons (1, 2 …), whose
// answer comes back through a callback. The overlay draws it; tests install a recording presenter and
// answer it themselves.
//
//   platform::showAlert({"Title", "Message", "Cancel", {"OK"}, [](int button) { ... }});
//   auto rec = std::make_shared<platform::RecordingAlertPresenter>();
//   platform::setAlertPresenter(rec);  ...  rec->answer(0, 1);   // the first alert, button 1
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct AlertRequest {
    std::string title;
    std::string message;
    std::string cancelButtonTitle;
    std::vector<std::string> otherButtonTitles;
    std::function<void(int buttonIndex)> onClick;
};

class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual void present(AlertRequest request) = 0;
};

class RecordingAlertPresenter : public AlertPresenter {
public:
    void present(AlertRequest request) override { shown.push_back(std::move(request)); }
    // Answers the alert shown as number `index` with the button; false when there is no such alert.
    bool answer(std::size_t index, int buttonIndex) {
        if (index >= shown.size() || !shown[index].onClick) return false;
        auto onClick = shown[index].onClick;
        onClick(buttonIndex);
        return true;
    }
    std::vector<AlertRequest> shown;
};

// Installs the presenter (nullptr: none; alerts are then logged and never answered).
void setAlertPresenter(std::shared_ptr<AlertPresenter> presenter);
// The presenter installed now (nullptr: none), so that one put in for a while can give it back.
std::shared_ptr<AlertPresenter> alertPresenter();
void showAlert(AlertRequest request);

}  // namespace platform
