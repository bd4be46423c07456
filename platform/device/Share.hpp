#pragma once

#include <string>
#include <vector>

namespace zeroin::platform {

// One call of the share sheet, in the order the plug-in takes its values.
struct ShareRequest {
    std::string text;
    std::string filePath;
    std::string link;
    std::string subject;
    std::string mimeType;
    bool showChooser = false;
    std::string chooserTitle;
};

// The native share plug-in: hands a file and a text to the system's share sheet.
class SharePlugin {
public:
    virtual ~SharePlugin() = default;
    virtual void Share(const ShareRequest& request) = 0;
};

// Keeps every request, for tests.
class RecordingShare : public SharePlugin {
public:
    void Share(const ShareRequest& request) override { requests.push_back(request); }
    const std::vector<ShareRequest>& Requests() const { return requests; }

private:
    std::vector<ShareRequest> requests;
};

} // namespace zeroin::platform
