#pragma once

#include <filesystem>
#include <string>

namespace zeroin::platform {

// Hands a URL to the system, which opens it with the program the player chose for its kind (the browser,
// the mail program, the image viewer). Application::OpenUrl decides which links in texts get this far.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Returns whether the system took the URL.
    virtual bool Open(const std::string& url) = 0;
};

// Opens nothing: runs without a front end have no player to show a page to.
class NoUrlOpener : public UrlOpener {
public:
    bool Open(const std::string& /*url*/) override { return false; }
};

// The file: URL of an absolute path, with every byte that is not plain in a path percent-encoded.
std::string FileUrl(const std::filesystem::path& absolutePath);

} // namespace zeroin::platform
