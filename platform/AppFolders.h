// The application's folders, laid out as the phone gives them to every application: a home folder
// holding "Documents", "Library" and "tmp", and the read-only bundle's resource folder.
//
//   platform::applicationDocumentsPath();              // ".../obel/Documents", created when missing
//   platform::ScopedApplicationHome home(tmpDir);      // tests: everything under a temporary folder
//
// Home: `setApplicationHomePath`, else OBEL_HOME_DIR, else $XDG_DATA_HOME/obel, else
// $HOME/.local/share/obel. Bundle resources: `setBundleResourcePath`, else OBEL_BUNDLE_DIR, else the
// "bundle" folder beside the executable. The home folder and its three subfolders are created (mode 0700)
// the first time a path inside them is asked for; a failure there shows later as a failed file operation.
#pragma once

#include <string>

namespace platform {

std::string applicationHomePath();
std::string applicationDocumentsPath();  // home + "/Documents"
std::string applicationLibraryPath();    // home + "/Library"
std::string applicationTmpPath();        // home + "/tmp"
std::string bundleResourcePath();
// The user-defaults file: "<home>/Library/Preferences/defaults.plist" while a home is set (an override
// or OBEL_HOME_DIR, as tests and portable runs do), else $XDG_CONFIG_HOME/obel/defaults.plist (with
// ~/.config for an unset XDG_CONFIG_HOME). Its folder is not made here.
std::string userDefaultsPath();

// Overrides (tests, command-line options); an empty text returns to the default.
void setApplicationHomePath(const std::string& path);
void setBundleResourcePath(const std::string& path);

// Points the home folder (and optionally the bundle) somewhere else for a scope, then restores them.
class ScopedApplicationHome {
public:
    explicit ScopedApplicationHome(const std::string& home, const std::string& bundle = std::string());
    ~ScopedApplicationHome();
    ScopedApplicationHome(const ScopedApplicationHome&) = delete;
    ScopedApplicationHome& operator=(const ScopedApplicationHome&) = delete;

private:
    std::string _savedHome, _savedBundle;
    bool _bundleSet;
};

}  // namespace platform
